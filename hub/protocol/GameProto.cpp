/*
 * Carries the hub's line protocol: each line is a tag of one or more TAB-separated words followed
 * by TAB-separated fields, ended by LF. Incoming lines are split by SplitFields, matched by
 * DispatchFields against the routing table, and handed to a handler that checks the field count,
 * decodes numbers, levels, colours or base64, and calls the matching HubSession callback.
 * HubSession keeps the connection state: Connect sends the version lines, and the server's "V"
 * reply moves it to awaiting login. That reply also replays the protocol definition file and then
 * logs in with the session key or shows the sign-in. Reading is bounded per frame by bytes and
 * time, with unfinished lines kept in m_buffer, and every outgoing message is built in one shared
 * buffer.
 */
#include "hub/protocol/GameProto.h"

#include "framework/Fatal.h"
#include "framework/Resource.h"
#include "hub/protocol/Directives.h"
#include "net/Net.h"
#include "net/NetConnection.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/socket.h>

namespace vt2 {

// Indexed by the kMsg constants; a tag may hold several words joined by TAB. Some texts appear at
// two indices, so one tag text can serve both an outgoing and an incoming message; only the routed
// tags are checked for repeats.
const char* const kMessageNames[kMessageNameCount] = {
    "47",    "M",     "?",     "A",     "LOGIN", "C\tA",    "C\tR",    "DoA",     "G",     "Av",    "hi",
    "zig",   "zag",   "P",     "PO",    "R\tN",  "Rx",      "I\tR\tC", "I\tR\tU", "V",     "Vb",    "L\tI",
    "L\tK",  "L\tA",  "STC",   "VTC",   "A\tA",  "A\tA\tC", "A\tD",    "C\tA",    "C\tG",  "C\tI",  "C\tP",
    "C\tS",  "AMv",   "AMv",   "G\tA",  "G\tC",  "G\tD",    "G\tL",    "G\tR",    "L\tD",  "L\tF",  "R\tD",
    "R\tF",  "R\tN",  "U\tA",  "V",     "FS",    "IA",      "ID",      "IC",      "DA",    "DD",    "DC",
    "DCP",   "SA",    "SD",    "SC",    "SCP",   "ST",      "VC",      "VPA",     "VPD",   "VPC",   "VA",
    "VD",    "VT",    "VTA",   "VTD",   "VLA",   "VLD",     "VPE",     "Cbg",     "Csm",   "MVC",   "MVPA",
    "MVPD",  "MVPC",  "MVA",   "MVD",   "MVT",   "MVTA",    "MVTD",    "MVLA",    "MVLD",  "MVPE",  "CF",
    "KM",    "KC",    "KA",    "KR",    "KD",    "OB",      "IB",      "FCHK",    "FOK",   "FR",    "FO",
    "F",     "FC",    "GS",    "GS",    "CbC",   "CbA",     "CbR",     "CbCl",    "EdCl",  "die",   "web",
    "Rcc",   "Rca",   "Rcs",   "Lcc",   "Lca",   "Lcs",     "Exd",     "Mbm",     "MgS",   "MgR",   "MC",
    "MPC",   "MPA",   "MPD",   "MPX",   "IO",    "DlF",     "DlN",     "DlS",     "DlD",   "Dl?",   "Coff",
    "L+",    "L-",    "L-*",   "PuSz",  "PuX",   "PuVC",    "PuVPA",   "PuMVPD",  "PuVPC", "PuVA",  "PuVD",
    "PuVT",  "PuVTA", "PuVTD", "PuVLA", "PuVLD", "PuVPE",   "?Gem",    "Gem",     "Opt",   "UStoC", "UScRes",
    "Uaddr", "Sw",    "SwCl",
};

namespace {

// ---------------------------------------------------------------------------
// Number and field reading

bool IsSpace(char c) {
    // Fixed to the six ASCII white-space characters, so number reading does not depend on the
    // locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads an optional sign and the leading digits from position *at; the
// magnitude stops growing at limit. Returns false when there were no digits.
bool ReadMagnitude(std::string_view text, size_t* at, bool* negative, uint64_t* magnitude, uint64_t limit) {
    size_t i = *at;
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    *negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        *negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !IsDigit(text[i])) {
        return false;
    }
    uint64_t value = 0;
    while (i < text.size() && IsDigit(text[i])) {
        // The value is clamped at each digit, so it can never overflow. For example, with limit
        // 2147483648, "99999999999" stops growing at 2147483648 and the remaining digits are still
        // consumed.
        value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(text[i] - '0'), limit);
        ++i;
    }
    *magnitude = value;
    *at = i;
    return true;
}

// sscanf-style "%d" from *at: advances past the number, false when none.
bool ScanInt(std::string_view text, size_t* at, int* out) {
    bool negative = false;
    uint64_t magnitude = 0;
    // The limit is one above INT_MAX so that "-2147483648" can still reach INT_MIN exactly.
    if (!ReadMagnitude(text, at, &negative, &magnitude, static_cast<uint64_t>(INT_MAX) + 1)) {
        return false;
    }
    // A negative magnitude above INT_MAX gives INT_MIN and a positive one gives INT_MAX. For
    // example, "-5000000000" reads as INT_MIN and "5000000000" as INT_MAX.
    if (negative) {
        *out = magnitude > static_cast<uint64_t>(INT_MAX) ? INT_MIN : -static_cast<int>(magnitude);
    } else {
        *out = static_cast<int>(std::min<uint64_t>(magnitude, INT_MAX));
    }
    return true;
}

// Only used to trace rejected commands, as " [tag] [field]..."; for example, fields "G" and "A"
// give " [G] [A]".
std::string FieldsText(Fields fields) {
    std::string text;
    for (const auto& f : fields) {
        text += " [";
        text.append(f);
        text += "]";
    }
    return text;
}

// ---------------------------------------------------------------------------
// Handlers. Each gets the fields after the tag; 0 = handled, -1 = wrong form.

using Handler = int (*)(HubSession&, Fields);

int OnLoginFailed(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    // The state goes back to awaiting login before the callback, so a login tried again from
    // LoginFailed passes the state check of LoginWithKey or LoginWithAccount.
    s.SetState(SessionState::AwaitingLogin);
    s.LoginFailed(f[0]);
    return 0;
}

int OnLoginDone(HubSession& s, Fields f) {
    if (!f.empty()) {
        return -1;
    }
    s.LoginDone();
    return 0;
}

int OnRegistrationNeeded(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    s.RegistrationNeeded();
    s.ShowRegistrationText(f[0]);
    return 0;
}

int OnRegistrationFailed(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    s.ShowRegistrationText(f[0]);
    s.RegistrationFailed();
    return 0;
}

int OnRegistrationDone(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    // Ready is set before the callback, so chat and game requests made from RegistrationDone are
    // already allowed.
    s.SetState(SessionState::Ready);
    s.RegistrationDone(f[0]);
    return 0;
}

int OnClearCities(HubSession& s, Fields f) {
    if (!f.empty()) {
        return -1;
    }
    s.ClearCities();
    return 0;
}

int OnUpdateCity(HubSession& s, Fields f) {
    // The short form carries no position: longitude and polar angle are derived from the city id
    // alone by CityPosition, so every client places the same city in the same spot.
    if (f.size() == 4) {
        const int id = ReadNumber(f[0]);
        int longitude = 0;
        int polar = 0;
        // CityPosition reseeds the shared generator from the id, so the same id always gives the
        // same position whatever was drawn before.
        CityPosition(id, &longitude, &polar);
        s.UpdateCity(id, f[1], ReadNumber(f[2]), ReadNumber(f[3]), longitude, polar);
        return 0;
    }
    if (f.size() == 6) {
        s.UpdateCity(ReadNumber(f[0]), f[1], ReadNumber(f[2]), ReadNumber(f[3]), ReadNumber(f[4]),
                     ReadNumber(f[5]));
        return 0;
    }
    return -1;
}

int OnRemoveCity(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    s.RemoveCity(ReadNumber(f[0]));
    return 0;
}

int OnSetHomeCity(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    s.SetHomeCity(ReadNumber(f[0]));
    return 0;
}

int OnClearGames(HubSession& s, Fields f) {
    if (!f.empty()) {
        return -1;
    }
    s.ClearGames();
    return 0;
}

int OnUpdateGame(HubSession& s, Fields f) {
    // The second field, f[1], is not read in either form.
    if (f.size() != 6 && f.size() != 9) {
        return -1;
    }
    int number = 0;
    int type = 0;
    DecodeGameNumber(f[0], &number, &type);
    const TeamCount teams[4] = {DecodeTeamCount(f[2]), DecodeTeamCount(f[3]), DecodeTeamCount(f[4]),
                                DecodeTeamCount(f[5])};
    if (f.size() == 9) {
        s.UpdateGame(number, type, teams, f[6], f[7], ReadNumber(f[8]));
    } else {
        // The six-field form stands for a game that is open and being played, with -1 as its last
        // number.
        s.UpdateGame(number, type, teams, "Open", "Playing", -1);
    }
    return 0;
}

int OnRemoveGame(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    s.RemoveGame(ReadNumber(f[0]));
    return 0;
}

int OnLaunchGame(HubSession& s, Fields f) {
    if (f.size() != 3 && f.size() != 4) {
        return -1;
    }
    // The fourth field is an optional city number; without it the game is launched with -1.
    const int city = f.size() == 4 ? ReadNumber(f[3]) : -1;
    // The session only counts as playing when a game client was really
    // started; otherwise it would never return to the ready state.
    if (s.LaunchGame(f[0], f[1], f[2], city)) {
        s.SetState(SessionState::Playing);
    }
    return 0;
}

int OnGameReturned(HubSession& s, Fields f) {
    if (!f.empty()) {
        return -1;
    }
    s.SetState(SessionState::GameReturned);
    return 0;
}

int OnChatText(HubSession& s, Fields f) {
    if (f.size() != 2) {
        return -1;
    }
    s.AddChatText(f[0], f[1]);
    return 0;
}

int OnChatNotice(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    s.AddChatText(f[0]);
    return 0;
}

int OnChatLine(HubSession& s, Fields f) {
    if (f.empty()) {
        return -1;
    }
    // The first field is passed alone and all the fields after it are passed as a span, which may
    // be empty.
    s.AddChatLine(f[0], f.subspan(1));
    return 0;
}

int OnSelectCity(HubSession& s, Fields f) {
    if (f.size() != 1 && f.size() != 2) {
        return -1;
    }
    // The map number is optional; -1 stands for none.
    s.SelectCityAndMap(ReadNumber(f[0]), f.size() == 2 ? ReadNumber(f[1]) : -1);
    return 0;
}

int OnInfoClear(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    const int level = DecodeLevel(f[0]);
    // A level other than "V", "V+" or "H..." makes the command the wrong form, so nothing is
    // cleared.
    if (level == -1) {
        return -1;
    }
    s.InfoClear(level);
    return 0;
}

int OnInfoAdd(HubSession& s, Fields f) {
    if (f.size() < 2) {
        return -1;
    }
    s.InfoAdd(f[0], f[1], f.subspan(2));
    return 0;
}

int OnInfoDelete(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    s.InfoDelete(f[0]);
    return 0;
}

// "DC"/"SC": a column count of at least one and two valid levels.
bool DecodeColumnsClear(Fields f, int* count, int* level1, int* level2) {
    if (f.size() != 3) {
        return false;
    }
    *count = ReadNumber(f[0]);
    *level1 = DecodeLevel(f[1]);
    *level2 = DecodeLevel(f[2]);
    // For example, "3", "V", "H20" passes with levels 0 and 20, while a count of "0" or an unknown
    // level fails the whole command.
    return *count >= 1 && *level1 != -1 && *level2 != -1;
}

int OnDualClear(HubSession& s, Fields f) {
    int count = 0, level1 = 0, level2 = 0;
    if (!DecodeColumnsClear(f, &count, &level1, &level2)) {
        return -1;
    }
    s.DualClear(count, level1, level2);
    return 0;
}

int OnDualColumn(HubSession& s, Fields f) {
    if (f.size() != 2) {
        return -1;
    }
    // This handler does not check the level, so an unknown one reaches DualColumn as -1, unlike
    // the checked clear commands.
    s.DualColumn(ReadNumber(f[0]), DecodeLevel(f[1]));
    return 0;
}

int OnDualAdd(HubSession& s, Fields f) {
    if (f.size() < 3) {
        return -1;
    }
    s.DualAdd(ReadNumber(f[0]), f[1], f[2], f.subspan(3));
    return 0;
}

int OnDualDelete(HubSession& s, Fields f) {
    if (f.size() != 2) {
        return -1;
    }
    s.DualDelete(ReadNumber(f[0]), f[1]);
    return 0;
}

int OnTabClear(HubSession& s, Fields f) {
    int count = 0, level1 = 0, level2 = 0;
    if (!DecodeColumnsClear(f, &count, &level1, &level2)) {
        return -1;
    }
    s.TabClear(count, level1, level2);
    return 0;
}

int OnTabAdd(HubSession& s, Fields f) {
    if (f.size() < 3) {
        return -1;
    }
    s.TabAdd(ReadNumber(f[0]), f[1], f[2], f.subspan(3));
    return 0;
}

int OnTabDelete(HubSession& s, Fields f) {
    if (f.size() != 2) {
        return -1;
    }
    s.TabDelete(ReadNumber(f[0]), f[1]);
    return 0;
}

int OnTabColumn(HubSession& s, Fields f) {
    if (f.size() != 2) {
        return -1;
    }
    s.TabColumn(ReadNumber(f[0]), DecodeLevel(f[1]));
    return 0;
}

int OnTabChoice(HubSession& s, Fields f) {
    if (f.empty()) {
        return -1;
    }
    // A single field is enough here: the list then has only its name, and no selection or choices
    // are filled in.
    const ChoiceList list = DecodeChoiceList(f);
    s.TabChoice(list.name, list.selected, list.choices);
    return 0;
}

// The canvas families: the same twelve operations for each of the three panes.
template <CanvasPane P>
int OnCanvasClear(HubSession& s, Fields f) {
    if (!f.empty()) {
        return -1;
    }
    s.CanvasClear(P);
    return 0;
}

// The pane is a template argument, so each of the three route families gets its own instance of
// every operation; the same holds for each template below.
template <CanvasPane P>
int OnCanvasAddP(HubSession& s, Fields f) {
    if (f.size() != 6) {
        return -1;
    }
    s.CanvasAddP(P, f[0], ReadNumber(f[1]), ReadNumber(f[2]), ReadNumber(f[3]), ReadNumber(f[4]),
                 DecodeLevel(f[5]));
    return 0;
}

template <CanvasPane P>
int OnCanvasRemoveP(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    s.CanvasRemoveP(P, f[0]);
    return 0;
}

template <CanvasPane P>
int OnCanvasPC(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    s.CanvasPC(P, f[0]);
    return 0;
}

template <CanvasPane P>
int OnCanvasPE(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    s.CanvasPE(P, f[0]);
    return 0;
}

template <CanvasPane P>
int OnCanvasAdd(HubSession& s, Fields f) {
    if (f.size() < 3) {
        return -1;
    }
    // The whole field span, including the first three, is passed on for the session to interpret.
    s.CanvasAdd(P, f);
    return 0;
}

template <CanvasPane P>
int OnCanvasRemove(HubSession& s, Fields f) {
    if (f.size() != 2) {
        return -1;
    }
    s.CanvasRemove(P, f[0], f[1]);
    return 0;
}

template <CanvasPane P>
int OnCanvasChoice(HubSession& s, Fields f) {
    if (f.size() < 2) {
        return -1;
    }
    const ChoiceList list = DecodeChoiceList(f);
    s.CanvasChoice(P, list.name, list.selected, list.choices);
    return 0;
}

template <CanvasPane P>
int OnCanvasAddT(HubSession& s, Fields f) {
    if (f.size() != 5) {
        return -1;
    }
    s.CanvasAddT(P, f[0], ReadNumber(f[1]), ReadNumber(f[2]), ReadNumber(f[3]), ReadNumber(f[4]));
    return 0;
}

template <CanvasPane P>
int OnCanvasRemoveT(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    s.CanvasRemoveT(P, f[0]);
    return 0;
}

template <CanvasPane P>
int OnCanvasAddL(HubSession& s, Fields f) {
    if (f.size() != 4) {
        return -1;
    }
    s.CanvasAddL(P, ReadNumber(f[0]), ReadNumber(f[1]), ReadNumber(f[2]), ReadNumber(f[3]));
    return 0;
}

template <CanvasPane P>
int OnCanvasRemoveL(HubSession& s, Fields f) {
    if (f.size() != 4) {
        return -1;
    }
    s.CanvasRemoveL(P, ReadNumber(f[0]), ReadNumber(f[1]), ReadNumber(f[2]), ReadNumber(f[3]));
    return 0;
}

int OnShowClanManage(HubSession& s, Fields f) {
    if (!f.empty()) {
        return -1;
    }
    s.ShowClanManage();
    return 0;
}

int OnAddApplicant(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    s.AddApplicant(f[0]);
    return 0;
}

int OnDefineTabStyle(HubSession& s, Fields f) {
    if (f.empty()) {
        return -1;
    }
    s.DefineTabStyle(f[0], f.subspan(1));
    return 0;
}

int OnCheckAndReport(HubSession& s, Fields f) {
    if (f.size() != 3) {
        return -1;
    }
    s.CheckAndReport(f[0], ReadUnsigned(f[1]), ReadUnsigned(f[2]));
    return 0;
}

int OnOpenForWrite(HubSession& s, Fields f) {
    if (f.size() != 3) {
        return -1;
    }
    // The second field is passed first and the first field second; the third is required but not
    // read.
    s.OpenForWrite(f[1], f[0]);
    return 0;
}

int OnWriteData(HubSession& s, Fields f) {
    if (f.size() != 2) {
        return -1;
    }
    std::vector<uint8_t> bytes;
    // Data that would decode to more than 1024 bytes makes the command the wrong form, and nothing
    // is written.
    if (!DecodeBase64(f[1], bytes, 1024)) {
        return -1;
    }
    s.WriteData(f[0], bytes);
    return 0;
}

int OnCloseFile(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    s.CloseFile(f[0]);
    return 0;
}

int OnSelectGame(HubSession& s, Fields f) {
    if (f.size() != 2) {
        return -1;
    }
    s.SelectGame(ReadNumber(f[0]), DecodeTeamColour(f[1]));
    return 0;
}

int OnComboListAdd(HubSession& s, Fields f) {
    if (f.size() < 2) {
        return -1;
    }
    s.ComboListAdd(f[0], f[1]);
    return 0;
}

int OnComboListRemove(HubSession& s, Fields f) {
    if (f.size() < 2) {
        return -1;
    }
    s.ComboListRemove(f[0], f[1]);
    return 0;
}

int OnComboListClear(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    s.ComboListClear(f[0]);
    return 0;
}

int OnServerKilled(HubSession& s, Fields f) {
    if (f.size() > 1) {
        return -1;
    }
    // An empty "die" gets a default text. The connection is closed and the state set before
    // ServerKilled, so nothing sent from the callback goes out.
    const std::string message = f.empty() ? std::string("Server has killed you.") : std::string(f[0]);
    s.Close();
    s.SetState(SessionState::Disconnected);
    s.ServerKilled(message);
    return 0;
}

int OnOpenPage(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    s.OpenPageAndQuit(f[0]);
    return 0;
}

int OnRcc(HubSession& s, Fields f) {
    if (!f.empty()) {
        return -1;
    }
    s.Rcc();
    return 0;
}

int OnRca(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    s.Rca(f[0]);
    return 0;
}

int OnRcs(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    s.Rcs(f[0]);
    return 0;
}

int OnLcc(HubSession& s, Fields f) {
    if (!f.empty()) {
        return -1;
    }
    s.Lcc();
    return 0;
}

int OnLca(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    s.Lca(f[0]);
    return 0;
}

int OnLcs(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    s.Lcs(f[0]);
    return 0;
}

int OnExitMessage(HubSession& s, Fields f) {
    if (f.size() > 1) {
        return -1;
    }
    // Without a field the exit message is set to an empty text rather than left as it was.
    s.SetExitMessage(f.empty() ? std::string_view() : f[0]);
    return 0;
}

int OnMapBitmap(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    s.Mbm(f[0]);
    return 0;
}

int OnMgS(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    // Each character becomes one value from 0 to 15; pairs are not combined into bytes.
    s.SetMgS(DecodeHexString(f[0]));
    return 0;
}

int OnMgR(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    s.SetMgR(DecodeHexString(f[0]));
    return 0;
}

int OnMPC(HubSession& s, Fields f) {
    if (!f.empty()) {
        return -1;
    }
    s.MPC();
    return 0;
}

int OnMPA(HubSession& s, Fields f) {
    if (f.size() != 4) {
        return -1;
    }
    s.MPA(ReadNumber(f[0]), ReadNumber(f[1]), ReadNumber(f[2]), DecodeTeamColour(f[3]));
    return 0;
}

int OnMPD(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    s.MPD(ReadNumber(f[0]));
    return 0;
}

int OnMPX(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    s.MPX(ReadNumber(f[0]));
    return 0;
}

int OnPing(HubSession& s, Fields f) {
    // Exactly one field is echoed back: "zig\t42" gets "zag\t42\n". Any other count, including two
    // or more fields, gets a bare "zag", so a ping never fails as the wrong form.
    if (f.size() == 1) {
        std::string reply = "zag\t";
        reply.append(f[0]);
        reply += '\n';
        // Sent raw, so unlike SendMessage this reply does not clear the IO flag.
        s.SendRaw(reply);
    } else {
        s.SendRaw("zag\n");
    }
    return 0;
}

int OnChatBig(HubSession& s, Fields f) {
    if (!f.empty()) {
        return -1;
    }
    s.SetChatSize(true);
    return 0;
}

int OnChatSmall(HubSession& s, Fields f) {
    if (!f.empty()) {
        return -1;
    }
    s.SetChatSize(false);
    return 0;
}

int OnIoFlag(HubSession& s, Fields f) {
    if (!f.empty()) {
        return -1;
    }
    // Sets the same flag that ReportOutFile and GameEnded set and that every SendMessage clears.
    s.SetIoFlag(true);
    return 0;
}

int OnDownloadFile(HubSession& s, Fields f) {
    if (f.size() != 3) {
        return -1;
    }
    // Both numbers go through ReadUnsigned, so a negative value wraps around instead of failing.
    s.DownloadFile(f[0], ReadUnsigned(f[1]), ReadUnsigned(f[2]));
    return 0;
}

int OnDownloadServer(HubSession& s, Fields f) {
    if (f.size() != 2) {
        return -1;
    }
    s.DownloadServer(f[0], f[1]);
    return 0;
}

int OnMountArchive(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    s.MountArchive(f[0]);
    return 0;
}

int OnUnmountArchive(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    s.UnmountArchive(f[0]);
    return 0;
}

int OnUnmountAll(HubSession& s, Fields f) {
    if (!f.empty()) {
        return -1;
    }
    s.UnmountAllArchives();
    return 0;
}

int OnPopupPlace(HubSession& s, Fields f) {
    if (f.size() != 4) {
        return -1;
    }
    s.PopupPlace(ReadNumber(f[0]), ReadNumber(f[1]), ReadNumber(f[2]), ReadNumber(f[3]));
    return 0;
}

int OnPopupHide(HubSession& s, Fields f) {
    if (!f.empty()) {
        return -1;
    }
    s.PopupHide();
    return 0;
}

int OnReportOutFile(HubSession& s, Fields f) {
    if (!f.empty()) {
        return -1;
    }
    ReportOutFile(s);
    return 0;
}

int OnSetTarget(HubSession& s, Fields f) {
    if (f.size() != 1) {
        return -1;
    }
    s.SetTarget(f[0]);
    return 0;
}

int OnProbeRequest(HubSession& s, Fields f) {
    if (f.size() != 4) {
        return -1;
    }
    s.Request(f[0], ReadNumber(f[1]), ReadNumber(f[2]), ReadNumber(f[3]));
    return 0;
}

int OnSignUp(HubSession& s, Fields f) {
    if (f.size() > 1) {
        return -1;
    }
    // An empty "Sw" shows the sign-up with the label "Sign up".
    s.ShowSignUp(f.empty() ? std::string_view("Sign up") : f[0]);
    return 0;
}

// A route pairs an index into kMessageNames, not a text, with its handler; the tag's words are
// taken from that table at dispatch time.
struct Route {
    int name;
    Handler handler;
};

// Short names for the three panes, so each canvas route reads as one line in the table below.
constexpr CanvasPane kCanvas = CanvasPane::CanvasInfo;
constexpr CanvasPane kGame = CanvasPane::GameInfo;
constexpr CanvasPane kPopup = CanvasPane::PopupInfo;

// Incoming routing, first match wins: "A A C" must stay before "A A".
const Route kRoutes[] = {
    {kMsgL_F, OnLoginFailed},
    {kMsgL_D, OnLoginDone},
    {kMsgR_N_In, OnRegistrationNeeded},
    {kMsgR_F, OnRegistrationFailed},
    {kMsgR_D, OnRegistrationDone},
    {kMsgA_A_C, OnClearCities},
    {kMsgA_A, OnUpdateCity},
    {kMsgA_D, OnRemoveCity},
    {kMsgAMv_In, OnSetHomeCity},
    {kMsgG_C, OnClearGames},
    {kMsgG_A, OnUpdateGame},
    {kMsgG_D, OnRemoveGame},
    {kMsgG_L, OnLaunchGame},
    {kMsgG_R, OnGameReturned},
    {kMsgC_A_In, OnChatText},
    {kMsgC_G, OnChatText},
    {kMsgC_P, OnChatText},
    {kMsgC_S, OnChatNotice},
    {kMsgC_I, OnChatNotice},
    {kMsgCF, OnChatLine},
    {kMsgU_A, OnSelectCity},
    {kMsgIC, OnInfoClear},
    {kMsgIA, OnInfoAdd},
    {kMsgID, OnInfoDelete},
    {kMsgDC, OnDualClear},
    {kMsgDCP, OnDualColumn},
    {kMsgDA, OnDualAdd},
    {kMsgDD, OnDualDelete},
    {kMsgSC, OnTabClear},
    {kMsgSA, OnTabAdd},
    {kMsgSD, OnTabDelete},
    {kMsgSCP, OnTabColumn},
    {kMsgST, OnTabChoice},
    {kMsgVC, OnCanvasClear<kCanvas>},
    {kMsgVPA, OnCanvasAddP<kCanvas>},
    {kMsgVPD, OnCanvasRemoveP<kCanvas>},
    {kMsgVPC, OnCanvasPC<kCanvas>},
    {kMsgVPE, OnCanvasPE<kCanvas>},
    {kMsgVA, OnCanvasAdd<kCanvas>},
    {kMsgVD, OnCanvasRemove<kCanvas>},
    {kMsgVT, OnCanvasChoice<kCanvas>},
    {kMsgVTA, OnCanvasAddT<kCanvas>},
    {kMsgVTD, OnCanvasRemoveT<kCanvas>},
    {kMsgVLA, OnCanvasAddL<kCanvas>},
    {kMsgVLD, OnCanvasRemoveL<kCanvas>},
    {kMsgMVC, OnCanvasClear<kGame>},
    {kMsgMVPA, OnCanvasAddP<kGame>},
    {kMsgMVPD, OnCanvasRemoveP<kGame>},
    {kMsgMVPC, OnCanvasPC<kGame>},
    {kMsgMVPE, OnCanvasPE<kGame>},
    {kMsgMVA, OnCanvasAdd<kGame>},
    {kMsgMVD, OnCanvasRemove<kGame>},
    {kMsgMVT, OnCanvasChoice<kGame>},
    {kMsgMVTA, OnCanvasAddT<kGame>},
    {kMsgMVTD, OnCanvasRemoveT<kGame>},
    {kMsgMVLA, OnCanvasAddL<kGame>},
    {kMsgMVLD, OnCanvasRemoveL<kGame>},
    {kMsgKM, OnShowClanManage},
    {kMsgKC, OnAddApplicant},
    {kMsgFS, OnDefineTabStyle},
    {kMsgFCHK, OnCheckAndReport},
    {kMsgFO, OnOpenForWrite},
    {kMsgF, OnWriteData},
    {kMsgFC, OnCloseFile},
    {kMsgGS_In, OnSelectGame},
    {kMsgCbA, OnComboListAdd},
    {kMsgCbR, OnComboListRemove},
    {kMsgCbC, OnComboListClear},
    {kMsgdie, OnServerKilled},
    {kMsgweb, OnOpenPage},
    {kMsgRcc, OnRcc},
    {kMsgRca, OnRca},
    {kMsgRcs, OnRcs},
    {kMsgLcc, OnLcc},
    {kMsgLca, OnLca},
    {kMsgLcs, OnLcs},
    {kMsgExd, OnExitMessage},
    {kMsgMbm, OnMapBitmap},
    {kMsgMgS, OnMgS},
    {kMsgMgR, OnMgR},
    {kMsgMPC, OnMPC},
    {kMsgMPA, OnMPA},
    {kMsgMPD, OnMPD},
    {kMsgMPX, OnMPX},
    {kMsgzig, OnPing},
    {kMsgCbg, OnChatBig},
    {kMsgCsm, OnChatSmall},
    {kMsgIO, OnIoFlag},
    {kMsgDlF, OnDownloadFile},
    {kMsgDlS, OnDownloadServer},
    {kMsgLPlus, OnMountArchive},
    {kMsgLMinus, OnUnmountArchive},
    {kMsgLMinusAll, OnUnmountAll},
    {kMsgPuSz, OnPopupPlace},
    {kMsgPuX, OnPopupHide},
    {kMsgPuVC, OnCanvasClear<kPopup>},
    {kMsgPuVPA, OnCanvasAddP<kPopup>},
    {kMsgPuMVPD, OnCanvasRemoveP<kPopup>},
    {kMsgPuVPC, OnCanvasPC<kPopup>},
    {kMsgPuVA, OnCanvasAdd<kPopup>},
    {kMsgPuVD, OnCanvasRemove<kPopup>},
    {kMsgPuVT, OnCanvasChoice<kPopup>},
    {kMsgPuVTA, OnCanvasAddT<kPopup>},
    {kMsgPuVTD, OnCanvasRemoveT<kPopup>},
    {kMsgPuVLA, OnCanvasAddL<kPopup>},
    {kMsgPuVLD, OnCanvasRemoveL<kPopup>},
    {kMsgPuVPE, OnCanvasPE<kPopup>},
    {kMsgQueryGem, OnReportOutFile},
    {kMsgUaddr, OnSetTarget},
    {kMsgUStoC, OnProbeRequest},
    {kMsgSw, OnSignUp},
};
// Adding or removing a route must change this count too; it keeps the table's size in step with
// the number of handled messages.
static_assert(std::size(kRoutes) == 111);

// Number of leading fields a tag matches (0 = no match).
size_t MatchTag(std::string_view tag, std::span<const std::string_view> fields) {
    // Tag words are matched against successive fields in turn. For example, tag "A\tA\tC" against
    // fields "a", "a", "c", "x" matches 3, and the handler gets only "x".
    size_t word = 0;
    size_t start = 0;
    while (true) {
        const size_t end = tag.find('\t', start);
        const std::string_view part =
            tag.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Comparison ignores case, and a tag with more words than there are fields never matches.
        if (word >= fields.size() || !EqualsNoCase(part, fields[word])) {
            return 0;
        }
        ++word;
        if (end == std::string_view::npos) {
            return word;
        }
        start = end + 1;
    }
}

// The city generator's running state, seeded with 1 until SeedCityGenerator is called; it is
// shared by every session and by CityPosition.
uint32_t g_cityState = 1;

// The build buffer for outgoing lines grows to the longest line sent and stays.
std::string& SendBuffer() {
    // A function-local static, so all sessions share one buffer; SendMessage rebuilds it from the
    // start for each line.
    static std::string buffer;
    return buffer;
}

} // namespace

// ---------------------------------------------------------------------------
// Decoders

int SplitFields(std::string_view line, std::array<std::string_view, kMaxFields>& fields, int maxFields) {
    // Out-of-range limits are clamped, so at least one field slot and at most kMaxFields are ever
    // written.
    maxFields = std::clamp(maxFields, 1, kMaxFields);
    int count = 0;
    size_t start = 0;
    while (true) {
        // For example, with maxFields 3, "a\tb\tc\td" gives "a", "b" and an empty third field, and
        // "c\td" is lost; with maxFields 1 the only field is empty.
        if (count == maxFields - 1) {
            // Splitting stops where the last allowed field begins: it is left
            // empty and the rest of the line is dropped.
            fields[count++] = std::string_view();
            return count;
        }
        const size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields[count++] = line.substr(start);
            return count;
        }
        fields[count++] = line.substr(start, tab - start);
        start = tab + 1;
    }
}

int ReadNumber(std::string_view field) {
    size_t at = 0;
    int value = 0;
    // A field without a leading number reads as 0, and the text after the number is ignored; for
    // example, "12abc" reads as 12.
    return ScanInt(field, &at, &value) ? value : 0;
}

uint32_t ReadUnsigned(std::string_view field) {
    size_t at = 0;
    bool negative = false;
    uint64_t magnitude = 0;
    // Saturates at UINT32_MAX, so "99999999999" reads as 4294967295.
    if (!ReadMagnitude(field, &at, &negative, &magnitude, UINT32_MAX)) {
        return 0;
    }
    const auto value = static_cast<uint32_t>(magnitude);
    // A minus sign wraps modulo 2^32, so "-1" reads as 4294967295.
    return negative ? static_cast<uint32_t>(0u - value) : value;
}

// "V" gives 0 and "V+" gives 999, both in any case; every other text except one starting with "H"
// or "h" gives -1.
int DecodeLevel(std::string_view field) {
    if (EqualsNoCase(field, "V")) {
        return 0;
    }
    if (EqualsNoCase(field, "V+")) {
        return 999;
    }
    if (!field.empty() && (field[0] == 'H' || field[0] == 'h')) {
        const int value = ReadNumber(field.substr(1));
        // "H" with a number below 1, or with none, gives 100. For example, "H40" gives 40, while
        // "H" and "H0" give 100.
        return value < 1 ? 100 : value;
    }
    return -1;
}

std::vector<uint8_t> DecodeHexString(std::string_view field) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::vector<uint8_t> values;
    values.reserve(field.size());
    for (char c : field) {
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        // The NUL check is needed because strchr would otherwise find the table's own terminator.
        // Characters outside 0-9 and A-F, in either case, become 0: "1aZ" gives 1, 10 and 0.
        const char* at = upper != '\0' ? std::strchr(kDigits, upper) : nullptr;
        values.push_back(at != nullptr ? static_cast<uint8_t>(at - kDigits) : 0);
    }
    return values;
}

// Characters outside the alphabet, "=" included, are skipped, and trailing bits that make less
// than a byte are dropped. For example, "QUJD" gives 65, 66, 67.
bool DecodeBase64(std::string_view text, std::vector<uint8_t>& out, size_t maxBytes) {
    out.clear();
    uint32_t bits = 0;
    int held = 0;
    for (char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z') {
            value = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            value = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            value = c - '0' + 52;
        } else if (c == '+') {
            value = 62;
        } else if (c == '/') {
            value = 63;
        } else {
            // Skipping instead of failing lets line breaks or padding inside the text pass without
            // changing the result.
            continue;
        }
        bits = (bits << 6) | static_cast<uint32_t>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            // Fails as soon as one byte more than maxBytes would be written; out then holds the
            // bytes decoded so far.
            if (out.size() >= maxBytes) {
                return false;
            }
            out.push_back(static_cast<uint8_t>(bits >> held));
        }
    }
    return true;
}

// No "=" padding is written. For example, the one byte 0x41 becomes "QQ", and three bytes always
// become four characters.
std::string EncodeBase64(std::span<const uint8_t> bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    uint32_t bits = 0;
    int held = 0;
    for (uint8_t b : bytes) {
        bits = (bits << 8) | b;
        held += 8;
        while (held >= 6) {
            held -= 6;
            text.push_back(kAlphabet[(bits >> held) & 63]);
        }
    }
    // The last group is filled out with zero bits up to six.
    if (held > 0) {
        text.push_back(kAlphabet[(bits << (6 - held)) & 63]);
    }
    return text;
}

// Matches red, green, blue and black in any case, as 0 to 3; TeamColourName below maps them back.
int DecodeTeamColour(std::string_view field) {
    static const char* const kNames[] = {"red", "green", "blue", "black"};
    for (int i = 0; i < 4; ++i) {
        if (EqualsNoCase(field, kNames[i])) {
            return i;
        }
    }
    return -1;
}

const char* TeamColourName(int team) {
    static const char* const kNames[] = {"red", "green", "blue", "black"};
    return team >= 0 && team < 4 ? kNames[team] : "none";
}

TeamCount DecodeTeamCount(std::string_view field) {
    TeamCount count;
    size_t at = 0;
    // A field without a leading number yields a default TeamCount; "5/3" gives 5 players and 3
    // open.
    if (!ScanInt(field, &at, &count.players)) {
        return TeamCount{};
    }
    // The open count is only read when a slash follows directly; a slash with no number after it
    // sets open to 0.
    if (at < field.size() && field[at] == '/') {
        ++at;
        if (!ScanInt(field, &at, &count.open)) {
            count.open = 0;
        }
    }
    return count;
}

void DecodeGameNumber(std::string_view field, int* number, int* type) {
    size_t at = 0;
    *number = 0;
    char letter = 'n';
    // The character directly after the number picks the type: "12m" gives 12 and type 2, "12t"
    // type 1, and "12" or any other letter type 0. A field without a number gives 0 and type 0.
    if (ScanInt(field, &at, number) && at < field.size()) {
        letter = field[at];
    }
    *type = letter == 'm' ? 2 : letter == 't' ? 1 : 0;
}

ChoiceList DecodeChoiceList(Fields fields) {
    ChoiceList list;
    if (fields.empty()) {
        return list;
    }
    list.name = fields[0];
    if (fields.size() < 2) {
        return list;
    }
    list.choices = fields.subspan(2);
    for (size_t i = 0; i < list.choices.size(); ++i) {
        // The second field names the selected choice by its text, compared ignoring case; the
        // first match wins, and with no match the selection keeps its initial value.
        if (EqualsNoCase(list.choices[i], fields[1])) {
            list.selected = static_cast<int>(i);
            break;
        }
    }
    return list;
}

void SeedCityGenerator(uint32_t seed) {
    g_cityState = seed;
}

// A linear congruential step; bits 16 to 30 of the new state are returned, so the result lies in 0
// to 32767.
int NextCityRandom() {
    g_cityState = g_cityState * 214013u + 2531011u;
    return static_cast<int>((g_cityState >> 16) & 0x7fff);
}

void CityPosition(int id, int* longitude, int* polar) {
    // One value is drawn from the running sequence first, so later draws still move on after a
    // position is computed.
    const int carryOn = NextCityRandom();
    SeedCityGenerator(static_cast<uint32_t>(id) * 98213u);
    *longitude = NextCityRandom() % 360;
    *polar = NextCityRandom() % 100 + 40;
    // The sequence then carries on from the value drawn before, so a city's position never depends
    // on earlier calls and only the id decides it: longitude 0 to 359, polar 40 to 139.
    SeedCityGenerator(static_cast<uint32_t>(carryOn));
}

void TeamScreenColour(int team, uint8_t* red, uint8_t* green, uint8_t* blue) {
    static const uint8_t kColours[5][3] = {
        {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 0, 255}, {255, 255, 255}};
    // Teams 0 to 3 get their own colours; any other number gets the last row.
    const int index = team >= 0 && team < 4 ? team : 4;
    *red = kColours[index][0];
    *green = kColours[index][1];
    *blue = kColours[index][2];
}

// Red, green, blue and black map to the bits 2, 4, 8 and 1; any other team gives 0.
int TeamBit(int team) {
    static const int kBits[] = {2, 4, 8, 1};
    return team >= 0 && team < 4 ? kBits[team] : 0;
}

// ---------------------------------------------------------------------------
// Routing

int DispatchFields(HubSession& session, int count, std::span<const std::string_view> fields) {
    // The count is clamped to the span, so a count from SplitFields above the array size or below
    // zero cannot read past it.
    fields = fields.first(static_cast<size_t>(std::clamp<int>(count, 0, static_cast<int>(fields.size()))));
    for (const Route& route : kRoutes) {
        const size_t words = MatchTag(kMessageNames[route.name], fields);
        if (words == 0) {
            continue;
        }
        if (route.handler(session, fields.subspan(words)) == 0) {
            return 0;
        }
        // Only the first route that matches is tried: if its handler rejects the fields, no later
        // route with a shorter tag gets the line.
        break;
    }
    if (TraceEnabled()) {
        Trace("Error in command[%d]:%s\n", static_cast<int>(fields.size()), FieldsText(fields).c_str());
    }
    // Both an unknown tag and a rejected form end up here and are traced the same way.
    return -1;
}

// Each repeat counts once more: a tag present three times counts two conflicts.
int CountProtocolConflicts(std::span<const char* const> tags) {
    std::set<std::string> seen;
    int conflicts = 0;
    for (const char* tag : tags) {
        if (!seen.insert(tag).second) {
            Trace("There is a protocol conflict with the name %s\n", tag);
            ++conflicts;
        }
    }
    return conflicts;
}

void CheckProtocolTable() {
    std::vector<const char*> tags;
    for (const Route& route : kRoutes) {
        tags.push_back(kMessageNames[route.name]);
    }
    // Two routes with one tag would leave the later one unreachable, since the first match always
    // wins; such a table stops the program.
    if (CountProtocolConflicts(tags) > 0) {
        FatalError("%s,%d: Protocol conflict!", "GameProto.cpp", 222);
    }
}

std::vector<std::string> RoutingTags() {
    std::vector<std::string> tags;
    for (const Route& route : kRoutes) {
        tags.emplace_back(kMessageNames[route.name]);
    }
    return tags;
}

bool ReadProtocolFile(HubSession& session, std::string_view path) {
    auto bytes = LoadResource(path);
    if (!bytes) {
        return false;
    }
    // Read like a line reader with an 8192-byte buffer: a longer line comes in
    // pieces of 8191 bytes; each piece ends at its first CR or LF.
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    size_t at = 0;
    while (at < text.size()) {
        // With kReceiveBufferSize 8192, a piece holds at most 8191 bytes.
        const size_t limit = std::min(text.size(), at + kReceiveBufferSize - 1);
        size_t end = at;
        while (end < limit && text[end] != '\n') {
            ++end;
        }
        // The LF is skipped only when it was found; a piece cut at the limit goes on from the next
        // byte, which starts a new line.
        const size_t next = end < limit ? end + 1 : end;
        std::string_view line = text.substr(at, end - at);
        const size_t cut = line.find_first_of("\r\n");
        if (cut != std::string_view::npos) {
            line = line.substr(0, cut);
        }
        // The file's lines go through the same handling as the server's, so they can change any
        // state a server line can, including ending the session.
        session.HandleLine(line);
        at = next;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Session

HubSession::HubSession(std::string endpoint, std::string brand)
    : m_endpoint(std::move(endpoint)), m_lastKeepAlive(GetTickCount()), m_brand(std::move(brand)) {
    // The table is checked only once per process, at the first session built; later sessions skip
    // it.
    static bool checked = false;
    if (!checked) {
        checked = true;
        CheckProtocolTable();
    }
}

HubSession::~HubSession() = default;

bool HubSession::Connect() {
    if (!Open(m_endpoint)) {
        m_state = SessionState::Disconnected;
        return false;
    }
    // The state must allow sending before the first lines go out.
    m_state = SessionState::AwaitingVersion;
    // The version line carries the protocol's version tag as its field, and the brand follows on
    // its own line; the reply to it is handled in HandleLine.
    SendMessage(kMsgV, {kMessageNames[kMsg_47]});
    SendMessage(kMsgVb, {m_brand});
    return true;
}

void HubSession::Disconnect() {
    // The state is set before Close so that nothing sent from the disconnect handling goes out;
    // held bytes are dropped so nothing left over is handled later.
    m_state = SessionState::Disconnected;
    Close();
    m_held = 0;
    ServerDisconnected();
}

void HubSession::OnClose() {
    Disconnect();
}

void HubSession::SendRaw(std::string_view text) {
    if (m_state == SessionState::Disconnected || Handle() < 0) {
        return;
    }
    // A send may take only part of the text, so it is repeated until everything is written; a send
    // that fails or writes nothing ends the session.
    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = NetSend(Handle(), text.data() + sent, text.size() - sent);
        if (n <= 0) {
            NetReportError("send");
            Disconnect();
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

void HubSession::SendMessage(int name, std::initializer_list<std::string_view> fields) {
    SendMessage(name, std::span<const std::string_view>(fields.begin(), fields.size()));
}

void HubSession::SendMessage(int name, std::span<const std::string_view> fields) {
    if (name < 0 || name >= kMessageNameCount) {
        return;
    }
    std::string& buffer = SendBuffer();
    // The size needed is the tag, one TAB or LF per field, and the final LF.
    size_t needed = std::strlen(kMessageNames[name]) + 1;
    for (const auto& f : fields) {
        needed += f.size() + 1;
    }
    // The buffer only grows, with 64 bytes to spare, so repeated lines of similar length do not
    // reallocate.
    if (buffer.capacity() < needed) {
        buffer.reserve(needed + 64);
    }
    buffer.assign(kMessageNames[name]);
    // Fields are not escaped: a TAB or LF inside a field becomes a field or line boundary at the
    // server.
    for (const auto& f : fields) {
        buffer += '\t';
        buffer.append(f);
    }
    buffer += '\n';
    // Every message sent this way clears the IO flag; raw sends such as the keep-alive and the
    // ping reply leave it as it is.
    SetIoFlag(false);
    SendRaw(buffer);
}

bool HubSession::ReceiveOnce(bool first, size_t* taken, uint32_t started) {
    // One byte is kept free for the NUL written after the data.
    const size_t room = kReceiveBufferSize - 1 - m_held;
    // Only the first receive of a frame may wait; the later ones return at once when the socket
    // holds nothing more.
    const ssize_t n = recv(Handle(), m_buffer.data() + m_held, room, first ? 0 : MSG_DONTWAIT);
    if (n == 0) {
        Disconnect();
        return false;
    }
    if (n < 0) {
        // No data on a later receive simply ends this frame's reading.
        if (!first && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return false;
        }
        // An interrupted receive has read nothing, so true lets OnRead try again without counting
        // any bytes.
        if (errno == EINTR) {
            return true;
        }
        NetReportError("recv");
        Disconnect();
        return false;
    }
    m_held += static_cast<size_t>(n);
    *taken += static_cast<size_t>(n);
    // The NUL keeps the held text terminated after every receive.
    m_buffer[m_held] = '\0';
    return HandleHeld(started);
}

// Handles the complete lines in the buffer while the frame's time lasts (the
// first always) and keeps the rest. False when the session ended or the time
// ran out with lines left.
bool HubSession::HandleHeld(uint32_t started) {
    size_t start = 0;
    bool inTime = true;
    // Lines are taken in order; a trailing part without LF is kept for the next receive.
    while (start < m_held) {
        const void* lf = std::memchr(m_buffer.data() + start, '\n', m_held - start);
        if (lf == nullptr) {
            break;
        }
        // The time limit is only checked after the first line, so every call handles at least one
        // line.
        if (start > 0 && GetTickCount() - started >= kHandlePerPollMs) {
            inTime = false;
            break;
        }
        const size_t end = static_cast<size_t>(static_cast<const char*>(lf) - m_buffer.data());
        // Copy the line out: handling it may close the connection and empty the buffer.
        const std::string line(m_buffer.data() + start, end - start);
        start = end + 1;
        HandleLine(line);
        if (m_state == SessionState::Disconnected || Handle() < 0) {
            m_held = 0;
            return false;
        }
    }
    // The unhandled rest moves to the start of the buffer, so new data is always appended after
    // it.
    std::memmove(m_buffer.data(), m_buffer.data() + start, m_held - start);
    m_held -= start;
    m_buffer[m_held] = '\0';
    // A buffer full of bytes with no LF can never become a line, so the session ends; when time
    // ran out first, the check waits for the next call.
    if (inTime && m_held >= kReceiveBufferSize - 1) {
        Trace("%d %s: Line too long!\n", __LINE__, "GameProto");
        Disconnect();
        return false;
    }
    return inTime;
}

bool HubSession::HasHeldLines() const {
    return m_held > 0 && std::memchr(m_buffer.data(), '\n', m_held) != nullptr;
}

void HubSession::HandleHeldLines() {
    // Not in the frame whose OnRead has just spent the time.
    const uint32_t now = GetTickCount();
    // Runs only with an open connection, a complete held line, and at least kHandlePerPollMs since
    // OnRead started, so leftovers from a busy frame are handled in a later one.
    if (Handle() >= 0 && HasHeldLines() && now - m_readStarted >= kHandlePerPollMs) {
        HandleHeld(now);
    }
}

void HubSession::OnRead() {
    // Take what the socket holds, so a burst of lines is handled in one frame,
    // but no more than kReadPerPoll and for no longer than kHandlePerPollMs: a
    // server that never pauses must not keep the loop from painting and from
    // the keep-alive. What is left waits in the socket, which stays readable,
    // or in the buffer (the lines left from the last frame go first).
    const uint32_t started = GetTickCount();
    m_readStarted = started;
    // Held lines go first so they stay before newer data; if they use up the time or end the
    // session, the socket is not read this frame.
    if (HasHeldLines() && !HandleHeld(started)) {
        return;
    }
    bool first = true;
    size_t taken = 0;
    // The loop stops when kReadPerPoll bytes have been taken, when the connection closes, when the
    // socket is empty, or when handling runs out of time.
    while (Handle() >= 0 && taken < kReadPerPoll && ReceiveOnce(first, &taken, started)) {
        first = false;
    }
}

void HubSession::HandleLine(std::string_view line) {
    if (TraceEnabled()) {
        Trace("ServerSentLine: %.*s\n", static_cast<int>(line.size()), line.data());
    }
    std::array<std::string_view, kMaxFields> fields;
    const int count = SplitFields(line, fields);
    if (m_state == SessionState::AwaitingVersion) {
        // The version reply must be exactly two fields with tag "V" in any case; its value is not
        // compared. Anything else ends the session.
        if (count != 2 || !EqualsNoCase(fields[0], "V")) {
            Trace("Server sent invalid version command.");
            Trace("Bad version string recieved (%.*s)\n", static_cast<int>(line.size()), line.data());
            Disconnect();
            return;
        }
        m_state = SessionState::AwaitingLogin;
        // The state is already awaiting login, so each line of the definition file is dispatched
        // like a server line and not treated as a second version reply.
        ReadProtocolFile(*this, m_protocolFile);
        if (Handle() < 0) {
            return; // the definition file ended the session ("die"); the hub was told
        }
        // Sign-in goes on whatever state the file's lines left behind: from
        // any other state than awaiting login, the login ends the session
        // with "Invalid state?" rather than leaving it waiting for nothing.
        const std::string key = GetSessionKey();
        if (!key.empty()) {
            LoginWithKey(key);
        } else {
            ShowSignIn();
        }
        return;
    }
    // An empty line splits into one empty field and is ignored without a trace.
    if (count >= 1 && !(count == 1 && fields[0].empty())) {
        DispatchFields(*this, count, fields);
    }
}

void HubSession::LoginWithKey(std::string_view key) {
    if (m_state != SessionState::AwaitingLogin) {
        Trace("Invalid state? (%d)\n", static_cast<int>(m_state));
        Disconnect();
        return;
    }
    // A key without the '~' prefix, including an empty one, is sent as the single field of an "A"
    // message.
    if (key.empty() || key[0] != '~') {
        SendMessage(kMsgA, {key});
        m_state = SessionState::LoginSent;
        return;
    }
    const std::string_view rest = key.substr(1);
    const size_t colon = rest.find(':');
    const std::string_view kind = rest.substr(0, colon);
    // "~kind:credential" splits at the first colon; without a colon the credential is "VT2". For
    // example, "~abc" sends LOGIN with "abc" and "VT2".
    const std::string credential =
        colon == std::string_view::npos ? std::string("VT2") : std::string(rest.substr(colon + 1));
    // When the kind equals the text of the kMsgM tag, the credential names a ticket service, and
    // the ticket is sent in its place.
    if (kind == kMessageNames[kMsgM]) {
        std::vector<uint8_t> ticket;
        if (!GetZoneTicket(credential, ticket)) {
            Close();
            m_state = SessionState::Disconnected;
            ServerKilled(ZoneErrorText());
            return;
        }
        std::string text = EncodeBase64(ticket);
        // The encoded ticket is cut to what the server's receive buffer can hold on one line.
        if (text.size() > kReceiveBufferSize - 1) {
            text.resize(kReceiveBufferSize - 1);
        }
        SendMessage(kMsgLOGIN, {kMessageNames[kMsgM], text});
    } else {
        SendMessage(kMsgLOGIN, {kind, credential});
    }
    m_state = SessionState::LoginSent;
}

void HubSession::LoginWithAccount(std::string_view account, std::string_view password) {
    if (m_state != SessionState::AwaitingLogin) {
        Trace("Invalid state? (%d)\n", static_cast<int>(m_state));
        Disconnect();
        return;
    }
    SendMessage(kMsgA, {account, password});
    m_state = SessionState::LoginSent;
}

void HubSession::RegisterCallSign(std::string_view callSign) {
    // A wrong state is only traced; the call sign is sent anyway, and CancelRegistration below
    // does the same.
    if (m_state != SessionState::LoginSent) {
        Trace("Invalid state to be registering?");
    }
    SendMessage(kMsgR_N, {callSign});
}

void HubSession::CancelRegistration() {
    if (m_state != SessionState::LoginSent) {
        Trace("Invalid state to be registering?");
    }
    SendMessage(kMsgRx);
}

void HubSession::SendChat(std::string_view text) {
    // Chat is only sent while ready; in any other state it is dropped with a trace.
    if (m_state != SessionState::Ready) {
        Trace("Cannot send chat message.");
        return;
    }
    SendMessage(kMsgC_A, {text});
}

void HubSession::RequestGame(int name, int game, int team) {
    // Only the ready state sends the request, as the game number and the team's colour name (or
    // "none"); every other state sends nothing.
    switch (m_state) {
    case SessionState::Ready: {
        const std::string number = std::to_string(game);
        SendMessage(name, {number, TeamColourName(team)});
        return;
    }
    case SessionState::Disconnected:
        Trace("Server has disconnected");
        return;
    case SessionState::AwaitingVersion:
    case SessionState::AwaitingLogin:
        Trace("Please wait.. connecting");
        return;
    case SessionState::LoginSent:
        Trace("Processing Registration..");
        return;
    case SessionState::Playing:
    case SessionState::GameReturned:
        return;
    case SessionState::Created:
        Trace("Cannot send Play Message to Server.  Invalid State.");
        return;
    }
}

void HubSession::RequestPlay(int game, int team) {
    RequestGame(kMsgP, game, team);
}

void HubSession::RequestObserve(int game, int team) {
    RequestGame(kMsgPO, game, team);
}

// Unlike RequestPlay and RequestObserve, a join is sent in any state the connection allows.
void HubSession::RequestJoin(long game, int team) {
    const std::string number = std::to_string(game);
    SendMessage(kMsgGS, {number, TeamColourName(team)});
}

void HubSession::SetOption(const std::string& word, bool on) {
    if (on) {
        m_options.insert(word);
    } else {
        m_options.erase(word);
    }
    // The full current option list is sent on every change, not just the word that changed.
    std::vector<std::string_view> fields(m_options.begin(), m_options.end());
    // An empty list still sends one empty field, so the line is "Opt\t\n" and the server sees that
    // no options are set.
    if (fields.empty()) {
        fields.emplace_back();
    }
    SendMessage(kMsgOpt, fields);
}

void HubSession::ReportError(std::string_view text) {
    SendMessage(kMsgQuery, {text});
}

void HubSession::ReportErrorAt(std::string_view file, int line, std::string_view text) {
    // The file name is cut to 128 characters; for example, "Foo.cpp" and 42 give "Foo.cpp,42". The
    // session ends right after the report.
    const std::string place = std::string(file.substr(0, 128)) + "," + std::to_string(line);
    SendMessage(kMsgQuery, {place, text});
    Disconnect();
}

void HubSession::KeepAlive() {
    const uint32_t now = GetTickCount();
    // The unsigned difference stays correct when the tick count wraps around.
    if (now - m_lastKeepAlive >= kKeepAliveInterval) {
        m_lastKeepAlive = now;
        // Sent raw, so the keep-alive does not clear the IO flag.
        SendRaw("hi\n");
    }
}

void HubSession::AfterGame() {
    // Only a session whose game has returned goes back to ready; in any other state this does
    // nothing.
    if (m_state != SessionState::GameReturned) {
        return;
    }
    SendMessage(kMsgC_R);
    m_state = SessionState::Ready;
    ClearChat();
    Trace("Chat Cleared\n");
}

void HubSession::ReportProbeResult(const std::string& name, int received, long firstDelay, long lastDelay) {
    const std::string count = std::to_string(received);
    const std::string first = std::to_string(firstDelay);
    const std::string last = std::to_string(lastDelay);
    // All three numbers are sent as decimal text after the name.
    SendMessage(kMsgUScRes, {name, count, first, last});
}

void HubSession::GameEnded() {
    // The flag is set after the send, because SendMessage clears it.
    SendMessage(kMsgDoA);
    SetIoFlag(true);
}

} // namespace vt2
