#pragma once

// The games list: the arenas open on the hub server, one entry a game, kept
// in ascending order of their numbers. An entry shows the arena's picture
// with a coloured pod for every place of every team (lit for players, dark
// for open places), the game's number, two texts from the server and a
// count-down. A press on a team's part of the picture asks the server to put
// the player into that game and team.
//
// The session drives the list through ClearGames, UpdateGame, RemoveGame and
// SelectGame; the list sends the player's choice and its complaints about
// what the server sent back through the session.

#include "device/Colour.h"
#include "device/Geometry.h"
#include "framework/Image.h"
#include "gadgets/ListBox.h"
#include "hub/protocol/HubListener.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace vt2 {

class CountDown;
class HubSession;
class StaticText;

// Game types: four teams, two teams, four-team campaign.
inline constexpr int kGameTypeCount = 3;

struct GameTypeInfo {
    const char* picture;
    // The team slots shown, in order; a selected or clicked team is an index into it.
    int slots[4];
    int slotCount;
    // Pods drawn per team before its number is shown instead.
    int podsPerTeam;
};

// The type's description, or null for a type outside 0..2.
const GameTypeInfo* FindGameType(int type);

// The colour of team slot 0..3 from a strong and a weak intensity: red,
// green, blue and magenta.
Colour TeamColour(int slot, uint8_t strong, uint8_t weak);

// Where the pods of an entry go, for a picture of width x height: each team
// has an area in its corner of the picture, split into cells.
struct PodGeometry {
    static constexpr int kMargin = 2;
    static constexpr int kMaxPods = 15;

    int width = 0;
    int height = 0;
    int areaWidth = 0; // of a team's area
    int areaHeight = 0;
    int cellWidth = 0; // of a pod
    int cellHeight = 0;

    static PodGeometry For(int width, int height);

    // The top-left corner of a team slot's area. False with *error set (the
    // internal error text) for a type or slot out of range.
    bool AreaOrigin(int type, int slot, Point* origin, std::string* error) const;
    // Where pod 0..14 of a team slot sits inside its area, so that every team
    // fills outward from its own corner. False with *error set for a type,
    // slot or pod out of range.
    bool PodOffset(int type, int slot, int pod, Point* offset, std::string* error) const;
};

// The team slot index (into the type's slots) a press at (x, y) of a
// width x height picture picks: quadrants for four teams, the diagonal from
// the lower-left to the upper-right corner for two. -1 outside the picture
// or for an unknown type.
int TeamAt(int type, int width, int height, int x, int y);

// The team slot index that the server's team value (0 red .. 3 black) selects
// in a game of this type; -1 for none.
int TeamIndexForServerTeam(int type, int team);

// One game of the list (gadget name "game").
class VT2HGame : public Gadget {
public:
    static constexpr const char kTypeName[] = "VT2HGame";
    static constexpr int kWidth = 150;
    static constexpr int kHeight = 32;

    // type must be one FindGameType knows; it never changes.
    VT2HGame(int number, int type);
    ~VT2HGame() override;

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    bool HandleMemo(GadgetMemo& memo) override;
    void Draw(const Rect& clip) override;
    void MouseDown(int x, int y, int buttons) override;

    int Number() const { return m_number; }
    int Type() const { return m_type; }
    // A team as stored by slot 0..3 (two-team games use slots 0 and 3).
    const TeamCount& Team(int slot) const { return m_teams[slot & 3]; }
    // The server's four teams, stored by the entry's type.
    void SetTeams(const TeamCount (&teams)[4]);
    // The two texts and the count-down (negative seconds: none, hidden).
    void SetTexts(std::string_view stateText, std::string_view typeText, int seconds);

    bool IsSelected() const { return m_selected; }
    // An index into the type's slots, -1 for none.
    int SelectedTeam() const { return m_selectedTeam; }
    void SetSelectedTeam(int index);

    // The picture's size, or the entry's own when the picture is missing.
    int PictureWidth() const;
    int PictureHeight() const;
    bool HasPicture() const { return m_picture != nullptr; }

    StaticText* NameText() const { return m_name; }
    StaticText* StateText() const { return m_state; }
    StaticText* TypeText() const { return m_typeText; }
    CountDown* Time() const { return m_time; }

private:
    void DrawHighlight(const PodGeometry& geometry, int slot);
    void DrawTeam(const PodGeometry& geometry, int slot, int pods);

    int m_number;
    int m_type;
    TeamCount m_teams[4];
    bool m_selected = false;
    int m_selectedTeam = -1;
    std::unique_ptr<Image> m_picture;
    StaticText* m_name = nullptr;
    StaticText* m_state = nullptr;
    StaticText* m_typeText = nullptr;
    CountDown* m_time = nullptr;
};

// Orders rows for the list: game entries by ascending number, after any row
// that is not a game entry; two other rows are equal.
int CompareGames(const Gadget* row, const Gadget* existing);

// The list box of games (gadget name "GamesListBox").
class VT2HGames : public ListBox {
public:
    static constexpr const char kTypeName[] = "VT2HGames";
    static constexpr const char kName[] = "GamesListBox";

    VT2HGames();

    bool IsA(const char* typeName) const override { return typeName == kTypeName || ListBox::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }

    // The session's operations.
    void ClearGames();
    // Builds the entry at its place when the number is new (a type outside
    // 0..2 builds nothing and is reported); a type other than the entry's is
    // reported and otherwise ignored.
    void UpdateGame(int number, int type, const TeamCount (&teams)[4], std::string_view stateText,
                    std::string_view typeText, int seconds);
    // An unknown number is ignored.
    void RemoveGame(int number);
    // Number -1 clears the selection; an unknown number is ignored.
    void SelectGame(int number, int team);

    VT2HGame* FindGame(int number) const;
    // The selected entry, or null.
    VT2HGame* SelectedGame() const;
    int GameCount() const { return static_cast<int>(m_games.size()); }

    // The session that hears the player's choices and the list's reports. By
    // default the hub's; a test may give its own (null: the hub's again).
    void SetSession(HubSession* session) { m_session = session; }
    HubSession* Session() const;

private:
    // Every entry by number: a list of thousands of games finds one at once.
    std::map<int, VT2HGame*> m_games;
    HubSession* m_session = nullptr;
};

} // namespace vt2
