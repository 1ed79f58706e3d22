// The clan leader's dialog in the hub, against a loopback server the test
// plays: the server opens it and sends applicants; the leader clicks names
// (each asks the server about the player) and sorts them with the column
// buttons; Okay sends the decisions and "KD", Cancel only "KD".

#include "gadgets/ListBox.h"
#include "gadgets/StaticText.h"
#include "hub/views/ClanManage.h"
#include "tests/hub/protocol/LoopbackServer.h"
#include "tests/hub/views/HubScreenFixture.h"

namespace vt2 {
namespace {

using Lines = std::vector<std::string>;
using Names = std::vector<std::string>;

// The player information request a selected name sends (its tag is three words).
std::string Info(const std::string& name) {
    return "I\tR\tU\t" + name;
}

class ClanManageTest : public test::HubScreenFixture {
protected:
    // Signs in with a key; the server opens the dialog with three applicants.
    void SetUp() override {
        HubScreenFixture::SetUp();
        const std::string endpoint = m_server.Endpoint();
        StartHub(endpoint.substr(endpoint.rfind(':') + 1), "leader");
        ASSERT_TRUE(m_server.Accept());
        m_server.Send("V\t1\n");
        ASSERT_TRUE(PumpUntil([&] { return Session()->State() == SessionState::LoginSent; }));
        EXPECT_EQ(m_server.Lines(), (Lines{"V\t47", "Vb\tnone", "Opt\t", "A\tleader"}));
        m_server.Send("L\tD\nR\tD\tWelcome\n");
        ASSERT_TRUE(PumpUntil([&] { return Session()->State() == SessionState::Ready; }));
        ASSERT_NE(Dialog(), nullptr);
        EXPECT_FALSE(Dialog()->IsShown()) << "hidden until the server opens it";
        Open({"Vexa", "Ortolan", "Mirelle"});
        EXPECT_EQ(Sent(), (Lines{Info("Vexa")})) << "the first applicant is selected";
    }

    ClanManage* Dialog() const {
        return static_cast<ClanManage*>(Root()->FindGadget(ClanManage::kName, ClanManage::kTypeName));
    }
    void Open(const Names& names) {
        std::string lines = "KM\n";
        for (const std::string& name : names) {
            lines += "KC\t" + name + "\n";
        }
        m_server.Send(lines);
        ASSERT_TRUE(PumpUntil([&] { return Dialog()->IsShown() && Dialog()->RequestNames() == names; }));
    }
    void Press(const char* button) { Click(Dialog()->FindGadget(button)); }
    // Clicks a name where it is shown.
    void Pick(const std::string& name) {
        for (ListBox* list : {Dialog()->DeclineList(), Dialog()->RequestList(), Dialog()->AcceptList()}) {
            for (int i = 0; i < list->RowCount(); ++i) {
                auto* entry = static_cast<StaticText*>(list->RowAt(i));
                if (entry->Text() == name) {
                    Click(entry);
                    return;
                }
            }
        }
        ADD_FAILURE() << name << " is in no column";
    }
    // What the hub sent since the last look. A look ends with the line that
    // the last action surely sent, so nothing sent before it is missed.
    Lines Sent(const std::string& last = {}) {
        Lines lines;
        for (int i = 0; i < 5; ++i) {
            Pass();
            const Lines more = m_server.Lines(last.empty() ? 200 : 100);
            lines.insert(lines.end(), more.begin(), more.end());
            if (last.empty() ? i > 0 : !lines.empty() && lines.back() == last) {
                break;
            }
        }
        return lines;
    }
    void ExpectColumns(const Names& decline, const Names& request, const Names& accept,
                       const std::string& selected) {
        EXPECT_EQ(Dialog()->DeclineNames(), decline);
        EXPECT_EQ(Dialog()->RequestNames(), request);
        EXPECT_EQ(Dialog()->AcceptNames(), accept);
        EXPECT_EQ(Dialog()->SelectedName(), selected);
    }

    test::LoopbackServer m_server;
};

TEST_F(ClanManageTest, LayoutAndTheSelectedNameHighlighted) {
    ClanManage* dialog = Dialog();
    EXPECT_EQ(dialog->ScreenRect(), (Rect{255, 186, 753, 436}));
    const struct {
        const char* name;
        Rect place;
    } parts[] = {
        {"decline", {0, 0, 166, 24}},       {"request", {166, 0, 332, 24}},
        {"accept", {332, 0, 498, 24}},      {"declinelb", {0, 24, 166, 228}},
        {"requestlb", {166, 24, 332, 228}}, {"acceptlb", {332, 24, 498, 228}},
        {"cancel", {0, 230, 80, 250}},      {"okay", {418, 230, 498, 250}},
    };
    for (const auto& part : parts) {
        Gadget* gadget = dialog->FindGadget(part.name);
        ASSERT_NE(gadget, nullptr) << part.name;
        EXPECT_EQ(gadget->ScreenRect(), part.place.Offset(255, 186)) << part.name;
    }
    const auto colour = [&](int row) {
        return static_cast<StaticText*>(dialog->RequestList()->RowAt(row))->TextColor();
    };
    const Colour normal = colour(1);
    EXPECT_NE(colour(0), normal) << "Vexa is highlighted";
    Pick("Mirelle");
    EXPECT_EQ(Sent(), (Lines{Info("Mirelle")}));
    EXPECT_EQ(colour(0), normal) << "Vexa is back to normal";
    EXPECT_NE(colour(2), normal);
}

TEST_F(ClanManageTest, OkayWithNothingDecidedSendsOnlyKD) {
    Press("okay");
    EXPECT_EQ(Sent("KD"), (Lines{"KD"}));
    EXPECT_FALSE(Dialog()->IsShown());
    ExpectColumns({}, {}, {}, "");
}

TEST_F(ClanManageTest, OkaySendsDeclinesThenAcceptsFromTheTopThenKD) {
    Open({"Vexa", "Ortolan", "Mirelle", "Quill"});
    Sent();
    Press("decline"); // Vexa; then Ortolan is the first request
    Press("accept");  // Ortolan; then Mirelle
    Press("decline"); // Mirelle; then Quill
    Press("accept");  // Quill; the request column is empty, Quill stays selected
    ExpectColumns({"Vexa", "Mirelle"}, {}, {"Ortolan", "Quill"}, "Quill");
    EXPECT_EQ(Sent(Info("Quill")), (Lines{Info("Ortolan"), Info("Mirelle"), Info("Quill")}));
    Press("okay");
    EXPECT_EQ(Sent("KD"), (Lines{"KR\tVexa", "KR\tMirelle", "KA\tOrtolan", "KA\tQuill", "KD"}));
    EXPECT_FALSE(Dialog()->IsShown());
    ExpectColumns({}, {}, {}, "");
}

TEST_F(ClanManageTest, MovesPickTheNextSelectionByTheirRules) {
    // Accept from the request column selects the first name left there.
    Pick("Ortolan");
    Press("accept");
    ExpectColumns({}, {"Vexa", "Mirelle"}, {"Ortolan"}, "Vexa");
    // Accept on a name already accepted changes nothing.
    Pick("Ortolan");
    Press("accept");
    ExpectColumns({}, {"Vexa", "Mirelle"}, {"Ortolan"}, "Ortolan");
    // Declining the last accepted name selects the first request.
    Press("decline");
    ExpectColumns({"Ortolan"}, {"Vexa", "Mirelle"}, {}, "Vexa");
    // Back to Request from a column with names left selects the first of them.
    Press("decline");
    Pick("Ortolan");
    Press("request");
    ExpectColumns({"Vexa"}, {"Mirelle", "Ortolan"}, {}, "Vexa");
    // ... and from one left empty, the first request.
    Press("request");
    ExpectColumns({}, {"Mirelle", "Ortolan", "Vexa"}, {}, "Mirelle");
    EXPECT_EQ(Sent(Info("Mirelle")),
              (Lines{Info("Ortolan"), Info("Vexa"), Info("Ortolan"), Info("Vexa"), Info("Mirelle"),
                     Info("Ortolan"), Info("Vexa"), Info("Mirelle")}));
}

// The sign-up banner stands over the top of the chat, where the dialog has
// its column buttons: the open dialog stays in front of it, whichever came
// first, so a press on its buttons reaches them.
TEST_F(ClanManageTest, TheColumnButtonsStayInFrontOfTheSignUpBanner) {
    m_server.Send("Sw\tSign up for the campaign\n");
    ASSERT_TRUE(PumpUntil([&] { return Root()->SignUpBanner() != nullptr; }));
    Press("accept"); // Vexa
    ExpectColumns({}, {"Ortolan", "Mirelle"}, {"Vexa"}, "Ortolan");
    Press("decline"); // Ortolan
    Press("okay");
    EXPECT_EQ(Sent("KD"), (Lines{Info("Ortolan"), Info("Mirelle"), "KR\tOrtolan", "KA\tVexa", "KD"}))
        << "no SwCl";
    // Opened again while the banner stands.
    Open({"Quill"});
    Press("accept");
    ExpectColumns({}, {}, {"Quill"}, "Quill");
}

TEST_F(ClanManageTest, ANewApplicantKeepsTheSelection) {
    Pick("Ortolan");
    m_server.Send("KC\tZed\n");
    ASSERT_TRUE(PumpUntil([&] { return Dialog()->RequestNames().size() == 4; }));
    ExpectColumns({}, {"Vexa", "Ortolan", "Mirelle", "Zed"}, {}, "Ortolan");
    Press("cancel");
    EXPECT_EQ(Sent("KD"), (Lines{Info("Ortolan"), "KD"})) << "nothing asked about Zed";
}

TEST_F(ClanManageTest, CancelDropsTheDecisionsAndSendsOnlyKD) {
    Press("accept");
    Press("decline");
    Sent(Info("Mirelle"));
    Press("cancel");
    EXPECT_EQ(Sent("KD"), (Lines{"KD"}));
    EXPECT_FALSE(Dialog()->IsShown());
    ExpectColumns({}, {}, {}, "");

    // Opened again, the dialog starts empty with the new names.
    Open({"Pell"});
    ExpectColumns({}, {"Pell"}, {}, "Pell");
}

} // namespace
} // namespace vt2
