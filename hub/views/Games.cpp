/*
 * Shows the hub's game list. Each VT2HGame draws one game's picture with a square of pods per
 * team, lit for players and dark for open places. VT2HGames is the list box that holds the entries
 * in number order beside a number-to-entry map. The free functions fix the geometry: team areas,
 * pod cells, and the team a press lands on. Server updates arrive through UpdateGame, RemoveGame
 * and SelectGame; a press on a team asks the session to join it.
 */
#include "hub/views/Games.h"

#include "framework/Draw.h"
#include "framework/Font.h"
#include "gadgets/StaticText.h"
#include "hub/core/HubApplication.h"
#include "hub/protocol/GameProto.h"
#include "hub/views/CountDown.h"
#include "platform/Trace.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

namespace vt2 {

namespace {

// The source name the internal error texts carry.
constexpr const char kSource[] = "Games";

// Each error text carries the caller's __LINE__ and the bad value, as in "Games,<line>: Invalid
// team 5". snprintf cuts anything past 79 characters.
std::string InvalidGameType(int line, int type) {
    char text[80];
    std::snprintf(text, sizeof text, "%s,%d: Invalid Game Type %d", kSource, line, type);
    return text;
}

std::string InvalidTeam(int line, int slot) {
    char text[80];
    std::snprintf(text, sizeof text, "%s,%d: Invalid team %d", kSource, line, slot);
    return text;
}

std::string InternalPodError(int line, int pod) {
    char text[80];
    std::snprintf(text, sizeof text, "%s,%d: Internal pod error %d", kSource, line, pod);
    return text;
}

// Indexed by game type. Type 1 has two teams, in slots 0 and 3. Those are the slots where SetTeams
// folds the server's four counts and where AreaOrigin puts the two diagonal halves.
constexpr GameTypeInfo kGameTypes[kGameTypeCount] = {
    {"game4.bmp", {0, 1, 2, 3}, 4, 9},
    {"game2.bmp", {0, 3, 0, 0}, 2, 15},
    {"gamec4.bmp", {0, 1, 2, 3}, 4, 9},
};

// Pod index -> (column, row) of its cell, counted from the team's corner: the
// pods fill a growing square outward from the corner.
constexpr int kPodColumn[PodGeometry::kMaxPods] = {0, 1, 0, 1, 2, 0, 2, 1, 2, 0, 3, 1, 3, 4, 0};
// Pods 0 to 8 fill a 3 x 3 block, which is all a team area's cells hold. Pods 9 to 14 step out
// past it, so only a type with more than nine pods per team reaches them.
constexpr int kPodRow[PodGeometry::kMaxPods] = {0, 0, 1, 1, 0, 2, 1, 2, 2, 3, 0, 3, 1, 0, 4};

// Counts from the server may be anything; adding two must not overflow.
int SaturatingAdd(int a, int b) {
    // Summed in 64 bits and clamped back, so INT_MAX + 1 gives INT_MAX rather than wrapping.
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int>(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
}

TeamCount AddTeams(const TeamCount& a, const TeamCount& b) {
    return {SaturatingAdd(a.players, b.players), SaturatingAdd(a.open, b.open)};
}

constexpr Colour kShade{32, 32, 32};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kBlack{0, 0, 0};

} // namespace

// Null for any type outside the table; the callers below treat that as an unknown game type.
const GameTypeInfo* FindGameType(int type) {
    return type >= 0 && type < kGameTypeCount ? &kGameTypes[type] : nullptr;
}

// The strong value goes on the slot's own channels and the weak value on the rest: slot 0 red, 1
// green, 2 blue, any other magenta. TeamColour(2, 150, 0) is (0, 0, 150).
Colour TeamColour(int slot, uint8_t strong, uint8_t weak) {
    switch (slot) {
    case 0:
        return {strong, weak, weak};
    case 1:
        return {weak, strong, weak};
    case 2:
        return {weak, weak, strong};
    default:
        return {strong, weak, strong};
    }
}

PodGeometry PodGeometry::For(int width, int height) {
    PodGeometry g;
    g.width = width;
    g.height = height;
    // Three margins across (both outer edges and the middle) leave two team areas side by side,
    // and the same holds down the picture.
    g.areaWidth = (width - 3 * kMargin) / 2;
    g.areaHeight = (height - 3 * kMargin) / 2;
    // One less than a third of the area, so three cells fit with the one-pixel step added. An
    // areaWidth of 44 gives cells 13 wide on a step of 14, 42 pixels in all.
    g.cellWidth = g.areaWidth / 3 - 1;
    g.cellHeight = g.areaHeight / 3 - 1;
    return g;
}

bool PodGeometry::AreaOrigin(int type, int slot, Point* origin, std::string* error) const {
    if (FindGameType(type) == nullptr) {
        *error = InvalidGameType(__LINE__, type);
        return false;
    }
    if (slot < 0 || slot > 3) {
        *error = InvalidTeam(__LINE__, slot);
        return false;
    }
    const Point nearCorner{kMargin, kMargin};
    const Point farCorner{width - kMargin - areaWidth, height - kMargin - areaHeight};
    if (type == 1) {
        // Two teams share the picture along its diagonal.
        *origin = slot == 0 || slot == 2 ? nearCorner : farCorner;
        return true;
    }
    const bool right = slot == 1 || slot == 3;
    const bool bottom = slot >= 2;
    *origin = {right ? farCorner.x : nearCorner.x, bottom ? farCorner.y : nearCorner.y};
    return true;
}

bool PodGeometry::PodOffset(int type, int slot, int pod, Point* offset, std::string* error) const {
    if (FindGameType(type) == nullptr) {
        *error = InvalidGameType(__LINE__, type);
        return false;
    }
    if (slot < 0 || slot > 3) {
        *error = InvalidTeam(__LINE__, slot);
        return false;
    }
    if (pod < 0 || pod >= kMaxPods) {
        *error = InternalPodError(__LINE__, pod);
        return false;
    }
    // Cells count from the team's outer corner, so each team's square grows from the picture's
    // corner toward its centre.
    const int c = kPodColumn[pod];
    const int r = kPodRow[pod];
    const int stepX = cellWidth + 1;
    const int stepY = cellHeight + 1;
    if (type == 1) {
        *offset = slot == 0 || slot == 2 ? Point{c * stepX, r * stepY}
                                         : Point{areaWidth - (c + 1) * stepX, areaHeight - (r + 1) * stepY};
        return true;
    }
    // Slots 1 and 2 swap column and row as well as mirroring. Pod 1 (column 1, row 0) sits one
    // step right of pod 0 for slot 0, but one step below it for slot 1.
    switch (slot) {
    case 0:
        *offset = {c * stepX, r * stepY};
        break;
    case 1:
        *offset = {areaWidth - (r + 1) * stepX, c * stepY};
        break;
    case 2:
        *offset = {r * stepX, areaHeight - (c + 1) * stepY};
        break;
    default:
        *offset = {areaWidth - (c + 1) * stepX, areaHeight - (r + 1) * stepY};
        break;
    }
    return true;
}

int TeamAt(int type, int width, int height, int x, int y) {
    // Returns -1 for an unknown type or a point outside the picture. Otherwise it returns an index
    // into the type's slots, which is how Draw and SetSelectedTeam use it.
    if (FindGameType(type) == nullptr || x < 0 || y < 0 || x >= width || y >= height) {
        return -1;
    }
    if (type == 1) {
        // The lower-right half, below the diagonal from the lower-left to the upper-right corner.
        const int64_t w = width, h = height;
        // This is x/w + y/h >= 1, cross-multiplied in 64 bits. On a 100 x 100 picture, (60, 50)
        // gives 11000 >= 10000, so team 1; (40, 50) gives 9000, so team 0.
        return h * x + w * y >= w * h ? 1 : 0;
    }
    return (x >= width / 2 ? 1 : 0) + (y >= height / 2 ? 2 : 0);
}

int TeamIndexForServerTeam(int type, int team) {
    // For the two-team type, server teams 0 and 2 become index 0, teams 1 and 3 become 1, and any
    // other becomes -1. Other types pass the team through unchecked.
    if (type == 1) {
        return team == 0 || team == 2 ? 0 : team == 1 || team == 3 ? 1 : -1;
    }
    return team;
}

// ---------------------------------------------------------------------------

VT2HGame::VT2HGame(int number, int type) : Gadget("game"), m_number(number), m_type(type) {
    const GameTypeInfo* info = FindGameType(type);
    if (info != nullptr) {
        // An unknown type keeps no picture. The entry then takes its geometry from its own size,
        // and Draw stops after the black fill.
        m_picture = LoadImage(info->picture);
    }
    SetSize(kWidth, kHeight);

    // The texts are part of the entry for the pointer: a press on them is a press on the entry.
    auto text = [this](StaticText* t, int x, int y, int w, int h, int font) {
        t->MoveTo(x, y);
        t->SetSize(w, h);
        t->SetFont(kStandardFonts[font]);
        t->SetPointerEnabled(false);
        AddChildBack(t);
        return t;
    };
    m_name = text(new StaticText("name", std::to_string(number).c_str()), 50, 2, 40, 16, 7);
    m_state = text(new StaticText("state", ""), 90, 1, 58, 14, 6);
    m_typeText = text(new StaticText("type", ""), 50, 15, 58, 14, 6);
    m_time = new CountDown("time");
    // The countdown stays hidden until SetTexts gets a time of 0 or more.
    text(m_time, 108, 20, 40, 16, 6);
    m_time->SetAlignment(2);
    m_name->SetVisible(true);
    m_state->SetVisible(true);
    m_typeText->SetVisible(true);
}

VT2HGame::~VT2HGame() = default;

int VT2HGame::PictureWidth() const {
    // Without a picture, the entry's own size stands in for the picture's in hit tests and
    // geometry.
    return m_picture != nullptr ? m_picture->Width() : Width();
}

int VT2HGame::PictureHeight() const {
    return m_picture != nullptr ? m_picture->Height() : Height();
}

void VT2HGame::SetTeams(const TeamCount (&teams)[4]) {
    // Two-team games keep their sums in slots 0 and 3, the only slots that type draws. Slots 1 and
    // 2 keep whatever they held.
    if (m_type == 1) {
        m_teams[0] = AddTeams(teams[0], teams[2]);
        m_teams[3] = AddTeams(teams[1], teams[3]);
    } else {
        for (int slot = 0; slot < 4; ++slot) {
            m_teams[slot] = teams[slot];
        }
    }
    Invalidate();
}

void VT2HGame::SetTexts(std::string_view stateText, std::string_view typeText, int seconds) {
    const std::string state(stateText), type(typeText);
    if (state != m_state->Text()) {
        m_state->SetText(state.c_str());
    }
    if (type != m_typeText->Text()) {
        m_typeText->SetText(type.c_str());
    }
    // A negative time hides the countdown and clears it to kNoTime.
    if (seconds < 0) {
        m_time->SetVisible(false);
        m_time->Set(CountDown::kNoTime);
    } else {
        m_time->Set(seconds);
        m_time->SetVisible(true);
    }
}

void VT2HGame::SetSelectedTeam(int index) {
    if (index != m_selectedTeam) {
        m_selectedTeam = index;
        Invalidate();
    }
}

bool VT2HGame::HandleMemo(GadgetMemo& memo) {
    // The list box's select and unselect memos only switch the selection look; any other memo goes
    // to the parent.
    if (memo.IsA(ListItemSelectMemo::kTypeName)) {
        m_selected = true;
        Invalidate();
        return true;
    }
    if (memo.IsA(ListItemUnSelectMemo::kTypeName)) {
        m_selected = false;
        Invalidate();
        return true;
    }
    return ReportToParent(memo);
}

void VT2HGame::MouseDown(int x, int y, int buttons) {
    const int team = TeamAt(m_type, PictureWidth(), PictureHeight(), x, y);
    // A press beside the picture (on the texts) chooses the game but no team.
    if (team >= 0) {
        SetSelectedTeam(team);
        // The join goes through the nearest VT2HGames ancestor's session. With no such ancestor or
        // no session, the team is still marked but nothing is asked.
        for (Gadget* g = Parent(); g != nullptr; g = g->Parent()) {
            if (g->IsA(VT2HGames::kTypeName)) {
                if (HubSession* session = static_cast<VT2HGames*>(g)->Session()) {
                    session->RequestJoin(m_number, team);
                }
                break;
            }
        }
    }
    // Passed up after any join, whether a team was hit or not, so the list sees every press on the
    // entry.
    ClickMemo memo(this, buttons);
    ReportToParent(memo);
}

void VT2HGame::Draw(const Rect& clip) {
    const GameTypeInfo* info = FindGameType(m_type);
    SetColor(kBlack);
    FillRect(clip.left, clip.top, clip.right, clip.bottom);
    if (m_picture != nullptr) {
        DrawImage(m_picture.get(), 0, 0, false);
    }
    if (info == nullptr) {
        return;
    }
    const PodGeometry geometry = PodGeometry::For(PictureWidth(), PictureHeight());
    // The highlight goes under the pods. It is drawn only while the entry is selected and the team
    // index is one of the type's slots.
    if (m_selected && m_selectedTeam >= 0 && m_selectedTeam < info->slotCount) {
        DrawHighlight(geometry, info->slots[m_selectedTeam]);
    }
    for (int i = 0; i < info->slotCount; ++i) {
        DrawTeam(geometry, info->slots[i], info->podsPerTeam);
    }
    // The selection ring comes last, over everything: a white outline at the picture's edge and a
    // shade one pixel inside it.
    if (m_selected) {
        SetColor(kShade);
        FrameRect(1, 1, geometry.width - 1, geometry.height - 1);
        SetColor(kWhite);
        FrameRect(0, 0, geometry.width, geometry.height);
    }
}

void VT2HGame::DrawHighlight(const PodGeometry& g, int slot) {
    Point o;
    std::string error;
    if (!g.AreaOrigin(m_type, slot, &o, &error)) {
        Trace("%s\n", error.c_str());
        return;
    }
    if (m_type != 1) {
        // Two rings in the margin around the team's area.
        SetColor(kShade);
        FrameRect(o.x - 1, o.y - 1, o.x + g.areaWidth + 1, o.y + g.areaHeight + 1);
        SetColor(kWhite);
        FrameRect(o.x - 2, o.y - 2, o.x + g.areaWidth + 2, o.y + g.areaHeight + 2);
        return;
    }
    // The team's half of the picture: the upper-left triangle for slot 0, the
    // same mirrored through the picture's centre for slot 3; a dark copy just
    // inside it first.
    const Point near{PodGeometry::kMargin, PodGeometry::kMargin};
    const int across = 2 * g.areaWidth + 1, down = 2 * g.areaHeight + 1;
    Point outer[3] = {{near.x, near.y}, {near.x + across, near.y}, {near.x, near.y + down}};
    Point inner[3] = {
        {near.x + 1, near.y + 1}, {near.x + across - 2, near.y + 1}, {near.x + 1, near.y + down - 2}};
    if (slot == 3) {
        // Each point is mirrored through the centre, x becoming width - 1 - x; on a 200-pixel-wide
        // picture, x 10 becomes 189.
        for (Point* p : {&outer[0], &outer[1], &outer[2], &inner[0], &inner[1], &inner[2]}) {
            *p = {g.width - 1 - p->x, g.height - 1 - p->y};
        }
    }
    SetColor(kShade);
    Triangle(inner[0].x, inner[0].y, inner[1].x, inner[1].y, inner[2].x, inner[2].y);
    SetColor(kWhite);
    Triangle(outer[0].x, outer[0].y, outer[1].x, outer[1].y, outer[2].x, outer[2].y);
}

void VT2HGame::DrawTeam(const PodGeometry& g, int slot, int pods) {
    Point o;
    std::string error;
    if (!g.AreaOrigin(m_type, slot, &o, &error)) {
        Trace("%s\n", error.c_str());
        return;
    }
    // With no picture, the team's area itself is filled with 150 on the team's channels.
    if (m_picture == nullptr) {
        SetColor(TeamColour(slot, 150, 0));
        FillRect(o.x, o.y, o.x + g.areaWidth, o.y + g.areaHeight);
    }
    const TeamCount& team = m_teams[slot];
    // With more players than pods, the lit pods are drawn dimmer and the count is written over the
    // area.
    const bool crowded = team.players > pods;
    const Colour litBody = crowded ? TeamColour(slot, 200, 100) : TeamColour(slot, 255, 100);
    const Colour litRim = crowded ? TeamColour(slot, 225, 150) : TeamColour(slot, 255, 200);
    const Colour darkBody = TeamColour(slot, 100, 25);
    const Colour darkRim = TeamColour(slot, 50, 0);
    // Never more than the pods there are, whatever the server counts.
    const int lit = std::clamp(team.players, 0, pods);
    // Places run from the lit count up to players plus open, at most the pods there are. 3 players
    // and 4 open in 9 pods give 7 places, 3 lit and 4 dark; 12 players give 9, all lit.
    const int places =
        static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(team.players) + team.open, lit, pods));
    for (int i = 0; i < places; ++i) {
        Point d;
        // A pod the geometry rejects is traced and skipped; the rest still draw.
        if (!g.PodOffset(m_type, slot, i, &d, &error)) {
            Trace("%s\n", error.c_str());
            continue;
        }
        const int x = o.x + d.x, y = o.y + d.y;
        SetColor(i < lit ? litBody : darkBody);
        FillRect(x + 1, y + 1, x + g.cellWidth - 1, y + g.cellHeight - 1);
        SetColor(i < lit ? litRim : darkRim);
        FrameRect(x, y, x + g.cellWidth, y + g.cellHeight);
    }
    if (crowded) {
        // The count itself, outlined, over the pods of the team's area.
        Font(1).Use();
        const std::string count = std::to_string(team.players);
        // Centred in the team's area by the text's width and the font's height.
        const int x = o.x + (g.areaWidth - TextWidth(count)) / 2;
        const int y = o.y + (g.areaHeight - FontHeight()) / 2;
        DrawOutlinedText(x, y, count, kWhite, kBlack);
    }
}

// ---------------------------------------------------------------------------

int CompareGames(const Gadget* row, const Gadget* existing) {
    // Rows that are not game entries compare equal to each other and sort before any game entry;
    // game entries sort by number.
    const bool rowIsGame = row != nullptr && row->IsA(VT2HGame::kTypeName);
    const bool existingIsGame = existing != nullptr && existing->IsA(VT2HGame::kTypeName);
    if (!rowIsGame || !existingIsGame) {
        return rowIsGame == existingIsGame ? 0 : rowIsGame ? 1 : -1;
    }
    // Compared, not subtracted: numbers far apart must not overflow.
    const int a = static_cast<const VT2HGame*>(row)->Number();
    const int b = static_cast<const VT2HGame*>(existing)->Number();
    return a < b ? -1 : a > b ? 1 : 0;
}

VT2HGames::VT2HGames() : ListBox(kName) {
    SetBarColors({32, 32, 200}, {128, 128, 255});
}

// An assigned session wins; otherwise the hub application's session is used, or null when there is
// neither.
HubSession* VT2HGames::Session() const {
    if (m_session != nullptr) {
        return m_session;
    }
    HubApplication* hub = HubApplication::Hub();
    return hub != nullptr ? hub->Session() : nullptr;
}

VT2HGame* VT2HGames::FindGame(int number) const {
    const auto it = m_games.find(number);
    return it != m_games.end() ? it->second : nullptr;
}

VT2HGame* VT2HGames::SelectedGame() const {
    Gadget* row = RowAt(SelectedIndex());
    return row != nullptr && row->IsA(VT2HGame::kTypeName) ? static_cast<VT2HGame*>(row) : nullptr;
}

void VT2HGames::ClearGames() {
    // Empties the list and the map together, so FindGame never returns a row the list no longer
    // has.
    RemoveAll();
    m_games.clear();
}

void VT2HGames::UpdateGame(int number, int type, const TeamCount (&teams)[4], std::string_view stateText,
                           std::string_view typeText, int seconds) {
    VT2HGame* game = FindGame(number);
    if (game == nullptr) {
        // The type is checked only for new entries; an unknown type is reported to the session and
        // the game skipped.
        if (FindGameType(type) == nullptr) {
            // No picture, no teams: nothing to show for it.
            if (HubSession* session = Session()) {
                session->ReportError(InvalidGameType(__LINE__, type));
            }
            return;
        }
        game = new VT2HGame(number, type);
        game->SetVisible(true);
        // rbegin is the map's highest number. A higher number goes straight to the end; any other
        // is placed by AddRow using CompareGames.
        if (m_games.empty() || number > m_games.rbegin()->first) {
            // The usual case, games arriving in order: straight to the end.
            InsertRowBefore(game, nullptr);
        } else {
            AddRow(game, CompareGames);
        }
        m_games[number] = game;
    }
    // An existing entry keeps the type it was made with. The change is reported, but the texts and
    // counts are still applied under the old type.
    if (game->Type() != type) {
        if (HubSession* session = Session()) {
            session->ReportError("can't change game type");
        }
    }
    game->SetTexts(stateText, typeText, seconds);
    game->SetTeams(teams);
}

void VT2HGames::RemoveGame(int number) {
    const auto it = m_games.find(number);
    if (it == m_games.end()) {
        return;
    }
    VT2HGame* game = it->second;
    m_games.erase(it);
    RemoveRow(IndexOf(game), true);
}

void VT2HGames::SelectGame(int number, int team) {
    // -1 clears the list's selection; an unknown number leaves the selection as it is.
    if (number == -1) {
        SelectRow(-1);
        return;
    }
    VT2HGame* game = FindGame(number);
    if (game == nullptr) {
        return;
    }
    // A server team the type lacks becomes -1 or an index past the slots, and Draw then shows no
    // highlight.
    game->SetSelectedTeam(TeamIndexForServerTeam(game->Type(), team));
    SelectRow(IndexOf(game));
}

} // namespace vt2
