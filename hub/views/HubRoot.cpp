/*
 * Draws the hub's root screen and reacts to the player's input. Until ShowMainScreen runs it
 * paints hub.jpg and a line on the state of the connection. ShowMainScreen builds the main screen
 * once, stacking its child gadgets in fixed places. After that HubConnection calls in here to
 * show, hide and fill panes, dialogs, combos and the sign-up banner. HandleMemo turns memos from
 * the chat input, the combos, the buttons and the options screen into session messages or local
 * actions. The state is m_mainScreen, the stack top that keeps the build order, pointers to the
 * buttons, combos and chat input, and a HubScreenMemory, either handed in or the root's own, that
 * records whether the display setting was reported.
 */
#include "hub/views/HubRoot.h"

#include "framework/Draw.h"
#include "framework/Font.h"
#include "gadgets/Button.h"
#include "gadgets/ComboBox.h"
#include "gadgets/ScrollBar.h"
#include "gadgets/StaticBitmap.h"
#include "gadgets/TextInput.h"
#include "hub/core/HubApplication.h"
#include "hub/options/OptionsScreen.h"
#include "hub/protocol/GameProto.h"
#include "hub/views/CallSignDialog.h"
#include "hub/views/CanvasInfo.h"
#include "hub/views/ChatOut.h"
#include "hub/views/ClanManage.h"
#include "hub/views/DualInfo.h"
#include "hub/views/ExitDialog.h"
#include "hub/views/Games.h"
#include "hub/views/KeyList.h"
#include "hub/views/MsgDialog.h"
#include "hub/views/Planet.h"
#include "hub/views/PowerMap.h"
#include "hub/views/SignInDialog.h"
#include "hub/views/TabDataLine.h"
#include "hub/views/TabInfo.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vt2 {

namespace {

// The side buttons: name (also the label), place and pictures.
struct SideButtonLayout {
    const char* name;
    int x, y, width, height;
    const char* up;
    const char* down;
};
// Indexed in step with m_sideButtons, so the order sets the stack order, not the order on screen
// (Help sits below News). The last entry is also where the sign-up banner is inserted.
constexpr SideButtonLayout kSideButtonLayouts[VT2HRoot::kSideButtons] = {
    {"Arena", 711, 32, 69, 30, "but1up.jpg", "but1dn.jpg"},
    {"Clans", 711, 64, 69, 30, "but2up.jpg", "but2dn.jpg"},
    {"Help", 711, 128, 69, 30, "but3up.jpg", "but3dn.jpg"},
    {"News", 711, 96, 69, 30, "but4up.jpg", "but4dn.jpg"},
    {"Map", 24, 557, 60, 30, "but5up.jpg", "but5dn.jpg"},
    {"Team", 88, 557, 60, 30, "but6up.jpg", "but6dn.jpg"},
    {"Info", 152, 557, 60, 30, "but7up.jpg", "but7dn.jpg"}};

constexpr const char kSignUpName[] = "SignUp";
constexpr const char kOptionsScreenName[] = "OptionsScreen";
constexpr const char kDownloadName[] = "download";

// What the call-sign dialog keeps from the pointer while it is open, and what
// it gives the pointer back to (the information panes among them, though they
// stay hidden until the session shows one). The exit dialog keeps the same
// panes from the pointer.
constexpr const char* kBlockedPanes[] = {"ChatOut", "GamesListBox", "ChatInput", "Planet", "HUB_Play_Button"};
// kBlockedPanes plus the three information panes. Turning the pointer back on does not show those
// panes.
constexpr const char* kReleasedAfterRegistering[] = {
    "ChatOut", "Info", "DualInfo", "TabInfo", "GamesListBox", "ChatInput", "Planet", "HUB_Play_Button"};

// Null when there is no hub application or it has no session; every caller checks for that.
HubSession* CurrentSession() {
    HubApplication* hub = HubApplication::Hub();
    return hub != nullptr ? hub->Session() : nullptr;
}

// root must not be null; the lookup goes by name and type.
ChatOut* FindChat(Gadget* root) {
    return static_cast<ChatOut*>(root->FindGadget(ChatOut::kName, ChatOut::kTypeName));
}

} // namespace

// Cuts the line at its first CR or LF, takes the command up to the first space or '=', skips any
// run of those, and keeps the rest as the argument. For "/Capture= log.txt\r\n": the line becomes
// "/Capture= log.txt", the command ends at index 8, the argument starts at 10, and the result is
// "/capture" and "log.txt". With no separator the whole line is the command and the argument is
// empty.
ChatCommand SplitChatCommand(std::string_view line) {
    line = line.substr(0, line.find_first_of("\r\n"));
    const auto separator = [](char c) { return c == ' ' || c == '='; };
    size_t end = 0;
    while (end < line.size() && !separator(line[end])) {
        ++end;
    }
    size_t argument = end;
    while (argument < line.size() && separator(line[argument])) {
        ++argument;
    }
    ChatCommand result;
    result.command = ToLowerAscii(line.substr(0, end));
    result.argument = std::string(line.substr(argument));
    return result;
}

// Null with no application, no root, or a root of another type; every HubConnection handler relies
// on this to drop messages.
VT2HRoot* CurrentHubRoot() {
    const GameApplication* app = GameApplication::Instance();
    Gadget* root = app != nullptr ? app->Root() : nullptr;
    return root != nullptr && root->IsA(VT2HRoot::kTypeName) ? static_cast<VT2HRoot*>(root) : nullptr;
}

// A null memory uses m_ownMemory, so the reported flag lasts only as long as this root; memory
// that is handed in carries the flag over to a later root.
VT2HRoot::VT2HRoot(int width, int height, HubScreenMemory* memory)
    : RootGadget(width, height), m_memory(memory != nullptr ? memory : &m_ownMemory) {}

// ---------------------------------------------------------------------------
// Building the main screen

void VT2HRoot::ShowMainScreen() {
    if (SignInDialog* signIn = FindSignInDialog()) {
        signIn->Destroy();
    }
    // m_mainScreen is set before anything is built, so ShowSignUp below does not take its early
    // return and a second call builds nothing twice.
    if (!m_mainScreen) {
        m_mainScreen = true;
        // Stack puts each gadget just before the one stacked before it, so the order of these
        // calls decides which gadget covers which.
        CreateBackground();
        CreateBottomButtons();
        CreatePlanetAndFilters();
        CreateGamesList();
        CreateChatInput();
        CreateChatOutput();
        CreateInformationPanes();
        CreateCanvases();
        CreateGameInfoAndPowerMap();
        CreateClanManage();
        CreateSideButtons();
        // Must follow CreateSideButtons: the banner is placed against the last side button in the
        // stack.
        if (const HubApplication* hub = HubApplication::Hub(); hub != nullptr && !hub->SignUpText().empty()) {
            ShowSignUp(hub->SignUpText());
        }
        // Stacked last, so the options screen ends up at the far end from the background.
        CreateOptionsScreen();
    }
    // Runs on every call, not only on the first build.
    if (CallSignDialog* callSign = FindCallSignDialog()) {
        callSign->Destroy();
    }
    CheckOptionsAtStart();
    // The setting is reported at most once per memory; ReportDisplaySetting only sets the flag
    // when a session exists, so without one it is tried again next time.
    if (!m_memory->displaySettingReported) {
        ReportDisplaySetting();
    }
    if (const HubSession* session = CurrentSession(); session != nullptr && session->IsPlaying()) {
        AddChatLine("alert", {"Waiting for Server..."});
    }
    Invalidate(false);
}

template <typename T>
T* VT2HRoot::Stack(T* gadget, int x, int y, int width, int height, bool shown) {
    // The gadget is added at the back first, then moved next to the previous top, and becomes the
    // new top for the next call.
    AddChildBack(gadget);
    if (m_stackTop != nullptr) {
        gadget->InsertBefore(m_stackTop);
    }
    gadget->MoveTo(x, y);
    gadget->SetSize(width, height);
    gadget->SetVisible(shown);
    m_stackTop = gadget;
    return gadget;
}

void VT2HRoot::CreateBackground() {
    auto* background = new StaticBitmap("HUB_Main", "hub.jpg");
    Stack(background, 0, 0, background->Width(), background->Height(), true);
}

void VT2HRoot::CreateBottomButtons() {
    // The play button gets a fixed 214 x 43; the others below take their picture's size.
    m_play =
        Stack(new Button("HUB_Play_Button", nullptr, "playup.jpg", "playdown.jpg"), 468, 543, 214, 43, true);
    auto picture = [this](Button* button, int x, int y) {
        return Stack(button, x, y, button->Width(), button->Height(), true);
    };
    m_exit = picture(new Button("HUB_Exit_Button", "EXIT", "hubexit.jpg", "hubexitdn.jpg"), 704, 543);
    m_options =
        picture(new Button("HUB_Options_Button", "OPTIONS", "optionsup.jpg", "optionsdn.jpg"), 266, 544);
    m_observe =
        picture(new Button("HUB_Observe_Button", "OBSERVE", "observe.jpg", "observedn.jpg"), 378, 543);
}

void VT2HRoot::CreatePlanetAndFilters() {
    Stack(new VT2HPlanet(), kPlanetArea.left, kPlanetArea.top, kPlanetArea.Width(), kPlanetArea.Height(),
          true);
    m_rules = Stack(new ComboBox("rules"), 142, 200, 75, 17, true);
    m_level = Stack(new ComboBox("level"), 22, 200, 75, 17, true);
}

void VT2HRoot::CreateGamesList() {
    auto* games = Stack(new VT2HGames(), 22, 237, 189, 93, true);
    // 32 is VT2HGame::kHeight, the height of one game entry.
    games->SetScrollSteps(10, 32);
}

void VT2HRoot::CreateChatInput() {
    m_chatInput = new TextInput("ChatInput", 7, kChatInputLimit);
    m_chatInput->SetHistoryLimit(kChatHistory);
    // The field is drawn over the input well of the background.
    m_chatInput->SetNoClip(true);
    Stack(m_chatInput, kChatInputArea.left, kChatInputArea.top, kChatInputArea.Width(),
          kChatInputArea.Height(), true);
    // Focus goes to the chat input, so typing on a fresh main screen goes into chat.
    m_chatInput->Focus();
}

void VT2HRoot::CreateChatOutput() {
    Stack(new ChatOut(), kChatArea.left, kChatArea.top, kChatArea.Width(), kChatArea.Height(), true);
}

void VT2HRoot::CreateInformationPanes() {
    const Rect& r = kInformationArea;
    // The three panes share kInformationArea and start hidden; ShowInformationPane shows one at a
    // time.
    Stack(new KeyList("Info"), r.left, r.top, r.Width(), r.Height(), false);
    Stack(new DualInfo(), r.left, r.top, r.Width(), r.Height(), false);
    Stack(new TabInfo(), r.left, r.top, r.Width(), r.Height(), false);
}

void VT2HRoot::CreateCanvases() {
    const Rect& r = kInformationArea;
    Stack(new CanvasInfo("CanvasInfo"), r.left, r.top, r.Width(), r.Height(), false);
    // Hidden at 0,0 and 100 x 100 until PopupPlace gives the pop-up its real place.
    Stack(new CanvasInfo("PopupInfo"), 0, 0, 100, 100, false);
}

void VT2HRoot::CreateGameInfoAndPowerMap() {
    const Rect& r = kPowerMapArea;
    Stack(new CanvasInfo("GameInfo"), r.left, r.top, r.Width(), r.Height(), false);
    Stack(new PowerMap(), r.left, r.top, r.Width(), r.Height(), false);
}

void VT2HRoot::CreateClanManage() {
    // Hidden until the server opens it; over the chat when it does.
    Stack(new ClanManage(), ClanManage::kX, ClanManage::kY, ClanManage::kWidth, ClanManage::kHeight, false);
}

void VT2HRoot::CreateSideButtons() {
    for (size_t i = 0; i < m_sideButtons.size(); ++i) {
        const SideButtonLayout& s = kSideButtonLayouts[i];
        m_sideButtons[i] = Stack(new Button(s.name, s.name, s.up, s.down), s.x, s.y, s.width, s.height, true);
    }
}

void VT2HRoot::CreateOptionsScreen() {
    // Reads "game.cfg" as it is made; every rebuilt main screen (after every
    // game) reads it again.
    m_optionsScreen = Stack(new OptionsScreen(kOptionsScreenName, "options.jpg", "help.txt"), 0, 0,
                            OptionsScreen::kWidth, OptionsScreen::kHeight, false);
}

void VT2HRoot::CheckOptionsAtStart() {
    OptionsScreen* options = FindOptionsScreen();
    if (options == nullptr) {
        return;
    }
    // A missing "game.cfg" (a first start), or one changed while it was
    // read, has the player look at the options before anything else.
    if (options->MustShowOptions()) {
        // The first start opens the plain options, not help. The notice about the control mode is
        // only shown when the options are not forced open.
        OpenOptionsScreen(false);
    } else if (options->MigrateControlMode()) {
        ShowNotice("Mouse Mode option set to Arcade style.");
    }
}

bool VT2HRoot::OptionsHighResolution() const {
    // False before the options screen is built.
    return m_optionsScreen != nullptr && m_optionsScreen->Settings().hiresTextures;
}

void VT2HRoot::OpenOptionsScreen(bool help) {
    if (OptionsScreen* options = FindOptionsScreen()) {
        // Brought to the front each time it opens, in front of whatever was added since.
        AddChildFront(options);
        options->SetVisible(true);
        // Help opens on the first help tab; without a help file the options show as they are.
        if (help) {
            options->OpenHelpTab(0);
        }
    }
}

bool VT2HRoot::HandleOptionsMemo(GadgetMemo& memo) {
    OptionsScreen* options = FindOptionsScreen();
    // Only memos whose source is the options screen itself are taken; everything else goes on
    // through HandleMemo.
    if (options == nullptr || memo.Source() != options) {
        return false;
    }
    if (memo.IsA(OptionDoneMemo::kTypeName)) {
        options->SetVisible(false);
        return true;
    }
    if (memo.IsA(OptionsSavedMemo::kTypeName)) {
        // The windowed flag is saved and the hires setting reported to the session again.
        OptionsSaved(options->Settings().hubWindowed);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Sign-in and call-sign

SignInDialog* VT2HRoot::FindSignInDialog() {
    return static_cast<SignInDialog*>(FindGadget(SignInDialog::kName, SignInDialog::kTypeName));
}

void VT2HRoot::ShowSignIn() {
    SignInDialog* dialog = FindSignInDialog();
    // An existing dialog is reopened rather than a second one added.
    if (dialog == nullptr) {
        dialog = new SignInDialog();
        AddChildFront(dialog);
    }
    dialog->Open();
}

void VT2HRoot::LoginFailed(std::string_view text) {
    if (FindSignInDialog() == nullptr) {
        ShowSignIn();
    }
    // Not null here: if no dialog was found, ShowSignIn has just added one.
    FindSignInDialog()->LoginFailed(text);
}

void VT2HRoot::LoginDone() {
    // Only a pending sign-in leads to the main screen; a LoginDone without a sign-in dialog does
    // nothing.
    if (FindSignInDialog() != nullptr) {
        ShowMainScreen();
    }
}

CallSignDialog* VT2HRoot::FindCallSignDialog() {
    return static_cast<CallSignDialog*>(FindGadget(CallSignDialog::kName, CallSignDialog::kTypeName));
}

void VT2HRoot::RegistrationNeeded() {
    // The information panes are hidden, not only blocked, while the call-sign dialog is open.
    for (const char* pane : kInformationPanes) {
        if (Gadget* gadget = FindPane(pane)) {
            gadget->SetVisible(false);
        }
    }
    for (const char* name : kBlockedPanes) {
        if (Gadget* gadget = FindPane(name)) {
            gadget->SetPointerEnabled(false);
        }
    }
    CallSignDialog* dialog = FindCallSignDialog();
    if (dialog == nullptr) {
        dialog = new CallSignDialog();
        AddChildFront(dialog);
    }
    dialog->Open();
}

void VT2HRoot::ShowRegistrationText(std::string_view text) {
    if (CallSignDialog* dialog = FindCallSignDialog()) {
        dialog->SetMessage(text);
    }
}

void VT2HRoot::RegistrationFailed() {
    if (CallSignDialog* dialog = FindCallSignDialog()) {
        dialog->RegistrationFailed();
    }
}

// The text is not shown; on success the dialog simply closes.
void VT2HRoot::RegistrationDone(std::string_view /*text*/) {
    if (CallSignDialog* dialog = FindCallSignDialog()) {
        dialog->SetVisible(false);
        // Hidden first, so it disappears now even if Destroy only marks it dead; FindPane skips
        // dead gadgets anyway.
        dialog->Destroy();
    }
    for (const char* name : kReleasedAfterRegistering) {
        if (Gadget* gadget = FindPane(name)) {
            gadget->SetPointerEnabled(true);
        }
    }
    if (m_chatInput != nullptr) {
        m_chatInput->Focus();
    }
}

// ---------------------------------------------------------------------------
// Chat

void VT2HRoot::AddChatText(std::string_view speaker, std::string_view text) {
    if (ChatOut* chat = FindChat(this)) {
        chat->AddChatText(speaker, text);
    }
}

void VT2HRoot::AddChatLine(std::string_view style, const std::vector<std::string>& fields) {
    if (ChatOut* chat = FindChat(this)) {
        // The views point into fields, which outlives the call.
        const std::vector<std::string_view> views(fields.begin(), fields.end());
        chat->AddChatLine(style, views);
    }
}

void VT2HRoot::ClearChat() {
    if (ChatOut* chat = FindChat(this)) {
        chat->ClearChat();
    }
}

std::vector<std::string> VT2HRoot::ChatLines() const {
    std::vector<std::string> lines;
    // FindChat takes a non-const root; this lookup only reads.
    const ChatOut* chat = FindChat(const_cast<VT2HRoot*>(this));
    for (int i = 0; chat != nullptr && i < chat->RowCount(); ++i) {
        std::string text;
        const Gadget* row = chat->RowAt(i);
        // Only TabDataLine rows whose ExportText succeeds become lines; any other row is skipped.
        if (row->IsA(TabDataLine::kTypeName) && static_cast<const TabDataLine*>(row)->ExportText(&text)) {
            lines.push_back(std::move(text));
        }
    }
    return lines;
}

bool VT2HRoot::CaptureChat(const std::string& fileName) {
    ChatOut* chat = FindChat(this);
    return chat != nullptr && chat->CaptureChat(fileName);
}

void VT2HRoot::ScrollChat(int pages) {
    ChatOut* chat = FindChat(this);
    if (chat == nullptr || chat->VBar() == nullptr) {
        return;
    }
    const ScrollBar* bar = chat->VBar();
    // The step is the bar's page, at least 1. For example value 40, page 12 and pages -1 scroll to
    // 28; page 0 would still move by 1.
    chat->ScrollVerticalTo(bar->Value() + pages * std::max(1, bar->Page()));
}

void VT2HRoot::ChatLineEntered(const std::string& line) {
    HubSession* session = CurrentSession();
    if (!line.empty() && line[0] == '/') {
        const ChatCommand command = SplitChatCommand(line);
        // "/capture" or "/mu" without an argument, and any other slash line, is sent to the server
        // as chat.
        if (command.command == "/capture" && !command.argument.empty()) {
            CaptureChat(command.argument);
            return;
        }
        if (command.command == "/mu" && !command.argument.empty()) {
            // Without a session the read is never tried, and the failure note is shown as well.
            if (session == nullptr || !ReadProtocolFile(*session, command.argument)) {
                AddChatText({}, "failed to read proto file");
            }
            return;
        }
    }
    if (session != nullptr) {
        session->SendChat(line);
    }
}

// ---------------------------------------------------------------------------
// Dialogs and the sign-up banner

void VT2HRoot::SetMainPanesPointerEnabled(bool enabled) {
    // The same list blocks the panes for the exit dialog and releases them after it.
    for (const char* name : kBlockedPanes) {
        if (Gadget* gadget = FindPane(name)) {
            gadget->SetPointerEnabled(enabled);
        }
    }
}

void VT2HRoot::ShowExitDialog(const std::string& message, int flag) {
    // Tests and support read from the trace how a session ended.
    Trace("Exit dialog: %s\n", message.c_str());
    if (Gadget* old = FindGadget(ExitDialog::kName, ExitDialog::kTypeName)) {
        // An earlier exit dialog is taken off the modal stack before it is destroyed, so only the
        // new one is modal.
        GameApplication::Instance()->RemoveModal(old);
        old->Destroy();
    }
    SetMainPanesPointerEnabled(false);
    // The callback holds this root, which must outlive the dialog. flag only matters as zero or
    // non-zero.
    auto* dialog = new ExitDialog(message, flag != 0, [this](bool confirmed) {
        if (confirmed) {
            HubApplication::Hub()->ConfirmExit();
        } else {
            ExitCancelled();
        }
    });
    AddChildFront(dialog);
    dialog->MoveTo(150, 150);
    dialog->SetSize(ExitDialog::kWidth, ExitDialog::kHeight);
    dialog->SetVisible(true);
    GameApplication::Instance()->PushModal(dialog);
}

void VT2HRoot::ExitCancelled() {
    // The dialog is destroyed here, whether the caller was the dialog's callback or anything else.
    if (Gadget* dialog = FindGadget(ExitDialog::kName, ExitDialog::kTypeName)) {
        dialog->Destroy();
    }
    // An open call-sign dialog keeps the panes for itself.
    if (FindCallSignDialog() == nullptr) {
        SetMainPanesPointerEnabled(true);
    }
}

void VT2HRoot::ShowNotice(const std::string& message) {
    // Each call adds a new notice; earlier ones are not replaced.
    auto* dialog = new MsgDialog("notice", message);
    AddChildFront(dialog);
    dialog->MoveTo(100, 100);
    dialog->SetSize(MsgDialog::kWidth, MsgDialog::kHeight);
    dialog->SetVisible(true);
}

Button* VT2HRoot::SignUpBanner() {
    return static_cast<Button*>(FindGadget(kSignUpName, Button::kTypeName));
}

void VT2HRoot::ShowSignUp(std::string_view text) {
    // Before the main screen the text is only taken from the hub later, in ShowMainScreen.
    if (!m_mainScreen) {
        return; // the main screen takes the hub's sign-up text when it is built
    }
    Button* banner = SignUpBanner();
    // Empty text removes the banner; new text creates it; other text relabels the existing one.
    if (text.empty()) {
        if (banner != nullptr) {
            banner->Destroy();
        }
    } else if (banner == nullptr) {
        banner = new Button(kSignUpName, std::string(text).c_str());
        banner->SetFaceColor({64, 48, 32});
        banner->SetLabelColor({255, 200, 64});
        banner->SetFont("helv17");
        // Over the chat, where the banner stands in the screen's stack: in
        // front of the side buttons, behind the options screen.
        AddChildBack(banner);
        banner->InsertBefore(m_sideButtons.back());
        banner->MoveTo(kSignUpArea.left, kSignUpArea.top);
        banner->SetSize(kSignUpArea.Width(), kSignUpArea.Height());
        banner->SetVisible(true);
        // The clan dialog's column buttons lie under the banner's strip: the
        // dialog goes in front of it, or no press could reach them.
        if (Gadget* clans = FindGadget(ClanManage::kName, ClanManage::kTypeName)) {
            clans->InsertBefore(banner);
        }
    } else {
        banner->SetLabel(std::string(text).c_str());
    }
    // Runs after every change, so the chat moves below the banner or back into its full area.
    PlaceChatOutput();
}

void VT2HRoot::PlaceChatOutput() {
    Gadget* chat = FindPane("ChatOut");
    if (chat == nullptr) {
        return;
    }
    const Rect& area = SignUpBanner() != nullptr ? kChatAreaBelowSignUp : kChatArea;
    chat->MoveTo(area.left, area.top);
    chat->SetSize(area.Width(), area.Height());
}

// ---------------------------------------------------------------------------
// Panes

Gadget* VT2HRoot::FindPane(const char* name) {
    for (Gadget* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
        // The "Info" side button has the same name as the Info key list, so for that name buttons
        // are skipped. Only direct children count.
        if (!child->IsDead() && std::strcmp(child->Name(), name) == 0 &&
            (std::strcmp(name, "Info") != 0 || !child->IsA(Button::kTypeName))) {
            return child;
        }
    }
    return nullptr;
}

void VT2HRoot::ShowInformationPane(const char* name) {
    // CanvasInfo is not just made visible: it also needs clearing and placing.
    if (std::strcmp(name, "CanvasInfo") == 0) {
        ShowCanvasInfo(false);
        return;
    }
    for (const char* pane : kInformationPanes) {
        if (Gadget* gadget = FindPane(pane)) {
            gadget->SetVisible(false);
        }
    }
    if (Gadget* pane = FindPane(name)) {
        pane->SetVisible(true);
    }
}

void VT2HRoot::ShowCanvasInfo(bool wholeScreen) {
    Gadget* canvas = FindPane("CanvasInfo");
    if (canvas == nullptr) {
        return;
    }
    for (const char* pane : kInformationPanes) {
        if (Gadget* gadget = FindPane(pane)) {
            gadget->SetVisible(false);
        }
    }
    if (canvas->IsA(CanvasInfo::kTypeName)) {
        static_cast<CanvasInfo*>(canvas)->CanvasClear();
    }
    // The canvas goes to the front, then the download pop-up in front of it, so a running download
    // stays in view.
    AddChildFront(canvas);
    if (Gadget* download = FindPane(kDownloadName)) {
        AddChildFront(download);
    }
    // Full screen covers the whole root. The normal place keeps the chat input focused so typing
    // still works.
    if (wholeScreen) {
        canvas->MoveTo(0, 0);
        canvas->SetSize(Width(), Height());
    } else {
        canvas->MoveTo(kInformationArea.left, kInformationArea.top);
        canvas->SetSize(kInformationArea.Width(), kInformationArea.Height());
        if (m_chatInput != nullptr) {
            m_chatInput->Focus();
        }
    }
    canvas->SetVisible(true);
}

void VT2HRoot::ShowGameInfo() {
    if (Gadget* gameInfo = FindPane("GameInfo")) {
        if (gameInfo->IsA(CanvasInfo::kTypeName)) {
            static_cast<CanvasInfo*>(gameInfo)->CanvasClear();
        }
        gameInfo->SetVisible(true);
    }
    if (auto* map = static_cast<PowerMap*>(FindGadget("powerMap", PowerMap::kTypeName))) {
        map->SetVisible(false);
        // Empty owners and strengths, so a later ShowPowerMap does not show the old values.
        map->SetOwners({});
        map->SetStrengths({});
    }
}

void VT2HRoot::ShowPowerMap() {
    if (Gadget* gameInfo = FindPane("GameInfo")) {
        gameInfo->SetVisible(false);
    }
    if (Gadget* map = FindGadget("powerMap", PowerMap::kTypeName)) {
        map->SetVisible(true);
    }
}

void VT2HRoot::PopupPlace(int x, int y, int width, int height) {
    Gadget* popup = FindPane("PopupInfo");
    if (popup == nullptr) {
        return;
    }
    if (popup->IsA(CanvasInfo::kTypeName)) {
        static_cast<CanvasInfo*>(popup)->CanvasClear();
    }
    // Per cent of the screen, kept on it: a place beyond an edge moves onto
    // it and a size is cut at it.
    const auto percent = [](int dimension, int value, int low, int high) {
        return static_cast<int>(std::clamp<int64_t>(int64_t{dimension} * value / 100, low, high));
    };
    const int w = Width();
    const int h = Height();
    const int left = percent(w, x, 0, w);
    const int top = percent(h, y, 0, h);
    popup->MoveTo(left, top);
    popup->SetSize(percent(w, width, 0, w - left), percent(h, height, 0, h - top));
    popup->SetVisible(true);
    // Brought to the front each time, then the options screen is put back in front of it.
    AddChildFront(popup);
    // The options screen stays above the pop-up.
    if (Gadget* options = FindPane(kOptionsScreenName)) {
        AddChildFront(options);
    }
}

void VT2HRoot::PopupHide() {
    if (Gadget* popup = FindPane("PopupInfo")) {
        if (popup->IsA(CanvasInfo::kTypeName)) {
            static_cast<CanvasInfo*>(popup)->CanvasClear();
        }
        popup->SetVisible(false);
    }
}

// ---------------------------------------------------------------------------
// Filter combos

void VT2HRoot::FilterComboClear(const char* combo) {
    if (auto* box = static_cast<ComboBox*>(FindGadget(combo, ComboBox::kTypeName))) {
        // The label is reset too, so the combo shows no stale choice.
        box->ClearItems();
        box->SetLabel(nullptr);
    }
}

void VT2HRoot::FilterComboAdd(const char* combo, std::string_view text) {
    if (auto* box = static_cast<ComboBox*>(FindGadget(combo, ComboBox::kTypeName))) {
        box->AddItem(std::string(text), std::string(text));
    }
}

void VT2HRoot::FilterComboSelect(const char* combo, std::string_view text) {
    // The server's choice is shown, not sent back.
    if (auto* box = static_cast<ComboBox*>(FindGadget(combo, ComboBox::kTypeName))) {
        // false keeps Select from raising the memo that HandleMemo would send to the server as the
        // player's filter.
        box->Select(std::string(text), false);
    }
}

// ---------------------------------------------------------------------------
// Options

void VT2HRoot::OptionsSaved(bool windowed) {
    // Saved as "1" or "0" for the hub's next start.
    HubApplication::WriteHubText("WindowHub", windowed ? "1" : "0");
    ReportDisplaySetting();
}

void VT2HRoot::ReportDisplaySetting() {
    HubSession* session = CurrentSession();
    if (session == nullptr) {
        return;
    }
    // Marked only once a session exists to hear the setting.
    m_memory->displaySettingReported = true;
    session->SetOption("hires", OptionsHighResolution());
}

// ---------------------------------------------------------------------------
// The player's actions

void VT2HRoot::PlayPressed(bool observe) {
    // Without a list or a selected game, both stay -1 and the request goes to the server as it is.
    int game = -1;
    int team = -1;
    if (auto* games = static_cast<VT2HGames*>(FindGadget(VT2HGames::kName, VT2HGames::kTypeName))) {
        if (const VT2HGame* selected = games->SelectedGame()) {
            game = selected->Number();
            team = selected->SelectedTeam();
        }
    }
    if (HubSession* session = CurrentSession()) {
        if (observe) {
            session->RequestObserve(game, team);
        } else {
            session->RequestPlay(game, team);
        }
    }
}

void VT2HRoot::SideButtonPressed(const Button* button) {
    // Help opens locally on the first help tab; every other side button sends its name to the
    // server in an IB message.
    if (std::strcmp(button->Name(), "Help") == 0) {
        OpenOptionsScreen(true);
        return;
    }
    if (HubSession* session = CurrentSession()) {
        session->SendMessage(kMsgIB, {button->Name()});
    }
}

// Checked in order: chat text, chat keys, filter combos, options memos, then clicks. Only a
// ClickMemo gets past the options check.
bool VT2HRoot::HandleMemo(GadgetMemo& memo) {
    Gadget* source = memo.Source();
    if (source == nullptr) {
        return false;
    }
    if (memo.IsA(TextChangedMemo::kTypeName) && source == m_chatInput) {
        const std::string line = static_cast<TextChangedMemo&>(memo).Text();
        ChatLineEntered(line);
        // The input is cleared after the line is handled, including a /capture or /mu.
        m_chatInput->Clear();
        return true;
    }
    if (memo.IsA(TextInputKeyMemo::kTypeName) && source == m_chatInput) {
        const int key = static_cast<TextInputKeyMemo&>(memo).Key();
        // Any key other than page up scrolls one page down.
        ScrollChat(key == TextInputKeyMemo::kPageUp ? -1 : 1);
        return true;
    }
    if (memo.IsA(ComboSelectMemo::kTypeName) && (source == m_rules || source == m_level)) {
        const auto* combo = static_cast<ComboBox*>(source);
        // The combo's key is turned back into the item text, which the server receives along with
        // the filter's name.
        const std::string text = combo->ItemText(static_cast<ComboSelectMemo&>(memo).Key());
        if (HubSession* session = CurrentSession()) {
            session->SendMessage(kMsgCbCl, {source == m_rules ? "rulesFilter" : "levelFilter", text});
        }
        return true;
    }
    if (HandleOptionsMemo(memo)) {
        return true;
    }
    if (!memo.IsA(ClickMemo::kTypeName)) {
        return false;
    }
    if (source == m_play || source == m_observe) {
        PlayPressed(source == m_observe);
        return true;
    }
    if (source == m_exit) {
        HubApplication::Hub()->RequestExit(0);
        return true;
    }
    if (source == m_options) {
        OpenOptionsScreen(false);
        return true;
    }
    if (source == SignUpBanner()) {
        if (HubSession* session = CurrentSession()) {
            // A press on the banner sends the sign-up message without arguments.
            session->SendMessage(kMsgSwCl);
        }
        return true;
    }
    for (const Button* side : m_sideButtons) {
        if (source == side) {
            SideButtonPressed(side);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Before the main screen: the background and the connection's state

std::string VT2HRoot::StatusText() const {
    const HubApplication* hub = HubApplication::Hub();
    const HubSession* session = hub != nullptr ? hub->Session() : nullptr;
    if (session == nullptr) {
        return "Not connected";
    }
    const std::string server = hub->Host() + ":" + hub->Port();
    switch (session->State()) {
    case SessionState::Created:
    case SessionState::AwaitingVersion:
        return "Connecting to " + server + "...";
    case SessionState::AwaitingLogin:
        return "Connected to " + server + " - waiting for sign-in";
    case SessionState::LoginSent:
        return "Signing in at " + server + "...";
    case SessionState::Ready:
        return "Signed in at " + server;
    case SessionState::Playing:
    case SessionState::GameReturned:
        return "In battle";
    case SessionState::Disconnected:
        return "Server has disconnected";
    }
    // Reached only for a state outside the listed cases; the status line is then empty.
    return std::string();
}

void VT2HRoot::Tick(uint32_t /*elapsedMs*/) {
    // The status is only polled before the main screen, and the area is repainted only when the
    // text changes.
    if (m_mainScreen) {
        return;
    }
    std::string status = StatusText();
    if (status != m_status) {
        m_status = std::move(status);
        InvalidateRect(kChatInputArea);
    }
}

void VT2HRoot::Draw(const Rect& clip) {
    // The main screen's background covers the root; until then the root
    // shows the same picture and the state of the connection.
    if (m_mainScreen) {
        return;
    }
    // Loaded once when first drawn. If the load fails it is tried again on the next draw, and this
    // draw falls back to a plain fill.
    if (!m_background) {
        m_background = LoadImage("hub.jpg");
    }
    if (m_background) {
        DrawImagePart(m_background.get(), clip.left, clip.top, clip.left, clip.top, clip.Width(),
                      clip.Height(), false);
    } else {
        SetColor(16, 24, 48);
        FillRect(clip.left, clip.top, clip.right, clip.bottom);
    }
    // The status is drawn in the chat input's area, the same rectangle Tick invalidates.
    if (clip.Intersects(kChatInputArea)) {
        Font(5).Use();
        SetColor(120, 200, 220);
        DrawText(kChatInputArea.left + 4, kChatInputArea.top + 2, m_status);
    }
}

} // namespace vt2
