#pragma once

// The hub server's line protocol: message names, the routing of incoming lines
// to the hub, field decoders, the session that owns the connection, and the
// outgoing message builder.
//
// A line is bytes up to a line feed. Fields are separated by TAB; there is no
// quoting. The first one, two or three fields name the message (a tag); tags
// match without regard to case.

#include "hub/protocol/HubListener.h"
#include "net/DatagramProbe.h"
#include "net/NetConnection.h"

#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vt2 {

// Message names, numbered as in the name table. Multi-word tags are stored with
// TAB between their words, exactly as they go on the wire. Some names occur
// twice (one entry for each direction); both entries hold the same text.
enum MessageName : int {
    kMsg_47,       // 0 "47"
    kMsgM,         // 1 "M"
    kMsgQuery,     // 2 "?"
    kMsgA,         // 3 "A"
    kMsgLOGIN,     // 4 "LOGIN"
    kMsgC_A,       // 5 "C A"
    kMsgC_R,       // 6 "C R"
    kMsgDoA,       // 7 "DoA"
    kMsgG,         // 8 "G"
    kMsgAv,        // 9 "Av"
    kMsghi,        // 10 "hi"
    kMsgzig,       // 11 "zig"
    kMsgzag,       // 12 "zag"
    kMsgP,         // 13 "P"
    kMsgPO,        // 14 "PO"
    kMsgR_N,       // 15 "R N"
    kMsgRx,        // 16 "Rx"
    kMsgI_R_C,     // 17 "I R C"
    kMsgI_R_U,     // 18 "I R U"
    kMsgV,         // 19 "V"
    kMsgVb,        // 20 "Vb"
    kMsgL_I,       // 21 "L I"
    kMsgL_K,       // 22 "L K"
    kMsgL_A,       // 23 "L A"
    kMsgSTC,       // 24 "STC"
    kMsgVTC,       // 25 "VTC"
    kMsgA_A,       // 26 "A A"
    kMsgA_A_C,     // 27 "A A C"
    kMsgA_D,       // 28 "A D"
    kMsgC_A_In,    // 29 "C A"
    kMsgC_G,       // 30 "C G"
    kMsgC_I,       // 31 "C I"
    kMsgC_P,       // 32 "C P"
    kMsgC_S,       // 33 "C S"
    kMsgAMv,       // 34 "AMv"
    kMsgAMv_In,    // 35 "AMv"
    kMsgG_A,       // 36 "G A"
    kMsgG_C,       // 37 "G C"
    kMsgG_D,       // 38 "G D"
    kMsgG_L,       // 39 "G L"
    kMsgG_R,       // 40 "G R"
    kMsgL_D,       // 41 "L D"
    kMsgL_F,       // 42 "L F"
    kMsgR_D,       // 43 "R D"
    kMsgR_F,       // 44 "R F"
    kMsgR_N_In,    // 45 "R N"
    kMsgU_A,       // 46 "U A"
    kMsgV_In,      // 47 "V"
    kMsgFS,        // 48 "FS"
    kMsgIA,        // 49 "IA"
    kMsgID,        // 50 "ID"
    kMsgIC,        // 51 "IC"
    kMsgDA,        // 52 "DA"
    kMsgDD,        // 53 "DD"
    kMsgDC,        // 54 "DC"
    kMsgDCP,       // 55 "DCP"
    kMsgSA,        // 56 "SA"
    kMsgSD,        // 57 "SD"
    kMsgSC,        // 58 "SC"
    kMsgSCP,       // 59 "SCP"
    kMsgST,        // 60 "ST"
    kMsgVC,        // 61 "VC"
    kMsgVPA,       // 62 "VPA"
    kMsgVPD,       // 63 "VPD"
    kMsgVPC,       // 64 "VPC"
    kMsgVA,        // 65 "VA"
    kMsgVD,        // 66 "VD"
    kMsgVT,        // 67 "VT"
    kMsgVTA,       // 68 "VTA"
    kMsgVTD,       // 69 "VTD"
    kMsgVLA,       // 70 "VLA"
    kMsgVLD,       // 71 "VLD"
    kMsgVPE,       // 72 "VPE"
    kMsgCbg,       // 73 "Cbg"
    kMsgCsm,       // 74 "Csm"
    kMsgMVC,       // 75 "MVC"
    kMsgMVPA,      // 76 "MVPA"
    kMsgMVPD,      // 77 "MVPD"
    kMsgMVPC,      // 78 "MVPC"
    kMsgMVA,       // 79 "MVA"
    kMsgMVD,       // 80 "MVD"
    kMsgMVT,       // 81 "MVT"
    kMsgMVTA,      // 82 "MVTA"
    kMsgMVTD,      // 83 "MVTD"
    kMsgMVLA,      // 84 "MVLA"
    kMsgMVLD,      // 85 "MVLD"
    kMsgMVPE,      // 86 "MVPE"
    kMsgCF,        // 87 "CF"
    kMsgKM,        // 88 "KM"
    kMsgKC,        // 89 "KC"
    kMsgKA,        // 90 "KA"
    kMsgKR,        // 91 "KR"
    kMsgKD,        // 92 "KD"
    kMsgOB,        // 93 "OB"
    kMsgIB,        // 94 "IB"
    kMsgFCHK,      // 95 "FCHK"
    kMsgFOK,       // 96 "FOK"
    kMsgFR,        // 97 "FR"
    kMsgFO,        // 98 "FO"
    kMsgF,         // 99 "F"
    kMsgFC,        // 100 "FC"
    kMsgGS,        // 101 "GS"
    kMsgGS_In,     // 102 "GS"
    kMsgCbC,       // 103 "CbC"
    kMsgCbA,       // 104 "CbA"
    kMsgCbR,       // 105 "CbR"
    kMsgCbCl,      // 106 "CbCl"
    kMsgEdCl,      // 107 "EdCl"
    kMsgdie,       // 108 "die"
    kMsgweb,       // 109 "web"
    kMsgRcc,       // 110 "Rcc"
    kMsgRca,       // 111 "Rca"
    kMsgRcs,       // 112 "Rcs"
    kMsgLcc,       // 113 "Lcc"
    kMsgLca,       // 114 "Lca"
    kMsgLcs,       // 115 "Lcs"
    kMsgExd,       // 116 "Exd"
    kMsgMbm,       // 117 "Mbm"
    kMsgMgS,       // 118 "MgS"
    kMsgMgR,       // 119 "MgR"
    kMsgMC,        // 120 "MC"
    kMsgMPC,       // 121 "MPC"
    kMsgMPA,       // 122 "MPA"
    kMsgMPD,       // 123 "MPD"
    kMsgMPX,       // 124 "MPX"
    kMsgIO,        // 125 "IO"
    kMsgDlF,       // 126 "DlF"
    kMsgDlN,       // 127 "DlN"
    kMsgDlS,       // 128 "DlS"
    kMsgDlD,       // 129 "DlD"
    kMsgDlQuery,   // 130 "Dl?"
    kMsgCoff,      // 131 "Coff"
    kMsgLPlus,     // 132 "L+"
    kMsgLMinus,    // 133 "L-"
    kMsgLMinusAll, // 134 "L-*"
    kMsgPuSz,      // 135 "PuSz"
    kMsgPuX,       // 136 "PuX"
    kMsgPuVC,      // 137 "PuVC"
    kMsgPuVPA,     // 138 "PuVPA"
    kMsgPuMVPD,    // 139 "PuMVPD"
    kMsgPuVPC,     // 140 "PuVPC"
    kMsgPuVA,      // 141 "PuVA"
    kMsgPuVD,      // 142 "PuVD"
    kMsgPuVT,      // 143 "PuVT"
    kMsgPuVTA,     // 144 "PuVTA"
    kMsgPuVTD,     // 145 "PuVTD"
    kMsgPuVLA,     // 146 "PuVLA"
    kMsgPuVLD,     // 147 "PuVLD"
    kMsgPuVPE,     // 148 "PuVPE"
    kMsgQueryGem,  // 149 "?Gem"
    kMsgGem,       // 150 "Gem"
    kMsgOpt,       // 151 "Opt"
    kMsgUStoC,     // 152 "UStoC"
    kMsgUScRes,    // 153 "UScRes"
    kMsgUaddr,     // 154 "Uaddr"
    kMsgSw,        // 155 "Sw"
    kMsgSwCl,      // 156 "SwCl"
    kMessageNameCount
};
static_assert(kMessageNameCount == 157);

extern const char* const kMessageNames[kMessageNameCount];

inline constexpr int kMaxFields = 32;
inline constexpr size_t kReceiveBufferSize = 8192;
inline constexpr uint32_t kKeepAliveInterval = 60001;
// The most one OnRead takes from the socket (a whole receive buffer more at
// most); the rest is read in the frames after.
inline constexpr size_t kReadPerPoll = 64 * 1024;
// The longest one OnRead (or HandleHeldLines) spends handling lines: on a
// machine too slow for what the server sends, the frames keep coming and the
// lines wait, complete ones in the receive buffer (HasHeldLines), the rest in
// the socket.
inline constexpr uint32_t kHandlePerPollMs = 20;

// Cuts a line at every TAB into at most maxFields fields. When the last allowed
// field would begin, it is left empty and the rest of the line is dropped.
int SplitFields(std::string_view line, std::array<std::string_view, kMaxFields>& fields,
                int maxFields = kMaxFields);

// Number fields: optional white space and sign, then the leading digits; no
// digits reads as 0. Values beyond the type's range stop at its limit.
int ReadNumber(std::string_view field);
uint32_t ReadUnsigned(std::string_view field);

// "V" -> 0, "V+" -> 999, 'H'/'h' followed by a number -> that number (100 when
// below 1), anything else -> -1.
int DecodeLevel(std::string_view field);
// One value 0..15 per character; characters that are not hex digits give 0.
std::vector<uint8_t> DecodeHexString(std::string_view field);
// RFC 4648 alphabet; other characters (padding included) are skipped. Returns
// false when more than maxBytes bytes would result.
bool DecodeBase64(std::string_view text, std::vector<uint8_t>& out, size_t maxBytes = 1024);
// RFC 4648 without "=" padding.
std::string EncodeBase64(std::span<const uint8_t> bytes);
// "red" 0, "green" 1, "blue" 2, "black" 3 (any case); -1 otherwise.
int DecodeTeamColour(std::string_view field);
// The name for a team index, "none" for anything else.
const char* TeamColourName(int team);
// "%d/%d": players and open places.
TeamCount DecodeTeamCount(std::string_view field);
// "%d%c": 'm' -> type 2, 't' -> type 1, anything else (or no letter) -> type 0.
void DecodeGameNumber(std::string_view field, int* number, int* type);
// Choice list: field 0 a name, field 1 the selected text, then the choices.
struct ChoiceList {
    std::string_view name;
    int selected = -1;
    Fields choices;
};
ChoiceList DecodeChoiceList(Fields fields);

// The process-wide pseudo-random generator behind city positions.
void SeedCityGenerator(uint32_t seed);
int NextCityRandom();
// Longitude and polar angle for a city the server placed without them. The
// same id always gives the same place; the generator continues from a value
// drawn before, so other users of it see a fresh sequence.
void CityPosition(int id, int* longitude, int* polar);

// Team colours on screen and as bit values.
void TeamScreenColour(int team, uint8_t* red, uint8_t* green, uint8_t* blue);
int TeamBit(int team);

class HubSession;

// Routes an incoming line (already split) to its handler. Returns 0 when a
// handler took it, -1 when no tag matched or the fields did not fit (the line
// is then ignored; the diagnostic trace shows it).
int DispatchFields(HubSession& session, int count, std::span<const std::string_view> fields);

// Checks the routing table for tags that occur twice; ends the program when one does.
void CheckProtocolTable();
// The same check over any list of tags; returns the number of conflicts.
int CountProtocolConflicts(std::span<const char* const> tags);
// The routing table's tags in order (for tests and tools).
std::vector<std::string> RoutingTags();

// Reads a protocol definition file through the resource lookup and feeds its
// lines to the session's line handler. False when it cannot be opened.
bool ReadProtocolFile(HubSession& session, std::string_view path);

enum class SessionState : int {
    Created = 0,
    Disconnected = 1,
    AwaitingVersion = 2,
    AwaitingLogin = 3,
    LoginSent = 4,
    Ready = 5,
    Playing = 6,
    GameReturned = 7,
};

// The hub's one connection to the hub server. The hub derives from it and
// implements the HubListener operations.
class HubSession : public NetConnection, public HubListener, public ProbeReporter {
public:
    HubSession(std::string endpoint, std::string brand);
    ~HubSession() override;

    bool Connect();
    void Disconnect();
    void SendRaw(std::string_view text);
    void SendMessage(int name, std::initializer_list<std::string_view> fields = {});
    void SendMessage(int name, std::span<const std::string_view> fields);

    void LoginWithKey(std::string_view key);
    void LoginWithAccount(std::string_view account, std::string_view password);
    void RegisterCallSign(std::string_view callSign);
    void CancelRegistration();
    void SendChat(std::string_view text);
    void RequestPlay(int game, int team);
    void RequestObserve(int game, int team);
    // The player chose a game and a team in the games list: "GS" with the
    // game number and the team's colour name ("none" outside 0..3).
    void RequestJoin(long game, int team);
    void SetOption(const std::string& word, bool on);
    void ReportError(std::string_view text);
    void ReportErrorAt(std::string_view file, int line, std::string_view text);
    void KeepAlive();
    // When KeepAlive sends its next "hi" (a tick count).
    uint32_t NextKeepAlive() const { return m_lastKeepAlive + kKeepAliveInterval; }
    void AfterGame();
    void GameEnded();
    bool IsPlaying() const { return m_state == SessionState::Playing; }

    // A complete line from the server or from the protocol definition file.
    void HandleLine(std::string_view line);

    SessionState State() const { return m_state; }
    void SetState(SessionState state) { m_state = state; }
    const std::string& Endpoint() const { return m_endpoint; }
    const std::set<std::string>& Options() const { return m_options; }
    // The protocol definition file read when the server's version line arrives.
    void SetProtocolFile(std::string path) { m_protocolFile = std::move(path); }

    void OnRead() override;
    void OnClose() override;
    // Complete lines left in the receive buffer when a frame's time for them
    // ran out; the application hands them over in the next frame even when
    // the socket has nothing new.
    bool HasHeldLines() const;
    void HandleHeldLines();

    // The datagram probe's results go to the server as "UScRes".
    void ReportProbeResult(const std::string& name, int received, long firstDelay, long lastDelay) override;

private:
    void RequestGame(int name, int game, int team);
    bool ReceiveOnce(bool first, size_t* taken, uint32_t started);
    bool HandleHeld(uint32_t started);

    SessionState m_state = SessionState::Created;
    std::array<char, kReceiveBufferSize> m_buffer{};
    size_t m_held = 0;
    uint32_t m_readStarted = 0; // when the last OnRead began handling lines
    std::string m_endpoint;
    uint32_t m_lastKeepAlive = 0;
    std::string m_brand;
    std::set<std::string> m_options;
    std::string m_protocolFile = "dfltproto.txt";
};

} // namespace vt2
