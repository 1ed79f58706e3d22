#pragma once

// The lobby's content: what the server sends when a pilot enters, presses a
// side button, picks a tab, asks about a player or a clan, and the arenas.
// It is read from a text file that people hosting a lobby edit (the built-in
// default is tools/hubd/demo.world; its header explains the format).

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vt2::hubd {

// One line of a section: a message to send, or a directive ("@arenas") that
// the server expands.
struct WorldItem {
    bool directive = false;
    std::string name;                // directive name, lower case
    std::vector<std::string> fields; // message fields, or the directive's arguments
    int line = 0;
};

struct TeamSlots {
    int players = 0;
    int open = 0;
};

struct Arena {
    int number = 0;
    char type = 'n'; // 'n' four teams, 't' two teams, 'm' four-team campaign
    std::string name;
    TeamSlots teams[4];
    std::string state;
    std::string typeText;
    int countdown = -1; // seconds, repeating; -1 none
    int city = 0;
    std::string rules;
    std::string level;
};

class World {
public:
    // Replaces the content. On error nothing is kept and *error names the line.
    bool Parse(std::string_view text, std::string* error);

    // The section "[kind name]", else "[kind *]", else "[kind]"; null when none.
    const std::vector<WorldItem>* Find(std::string_view kind, std::string_view name = {}) const;
    const std::vector<Arena>& Arenas() const { return m_arenas; }

private:
    std::map<std::string, std::vector<WorldItem>> m_sections;
    std::vector<Arena> m_arenas;
};

// The built-in demo world.
std::string_view DefaultWorldText();

// Values for $-placeholders in world lines: "$me", "$arg" and so on. "$$" is
// a dollar sign; an unknown name stays as written.
using WorldVars = std::map<std::string, std::string, std::less<>>;
std::string Substitute(std::string_view field, const WorldVars& vars);

} // namespace vt2::hubd
