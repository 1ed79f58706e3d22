// Arbitrary bytes as a world file, a scenario script and a hub line: the
// server's readers of hand-written files and of client lines.

#include "tools/hubd/server/Script.h"
#include "tools/hubd/server/Wire.h"
#include "tools/hubd/server/World.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The same bytes go to every reader in turn, so one input is tried as a world, as a scenario
// script and as a hub line; results are mostly discarded, and only crashes, traps and sanitizer
// findings count.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    vt2::hubd::World world;
    std::string error;
    if (world.Parse(text, &error)) {
        // "arg" maps to "$me", a value that itself names a variable, so Substitute also meets a
        // reference inside a substituted value.
        vt2::hubd::WorldVars vars = {{"me", "Ann"}, {"arg", "$me"}};
        for (const char* kind : {"lobby", "welcome", "button", "tab", "player", "arenas"}) {
            // Each kind is looked up under the name "x"; a kind with no such section is skipped.
            if (const auto* section = world.Find(kind, "x")) {
                for (const auto& item : *section) {
                    for (const auto& field : item.fields) {
                        vt2::hubd::Substitute(field, vars);
                    }
                }
            }
        }
        for (const auto& arena : world.Arenas()) {
            for (const auto& team : arena.teams) {
                // A world that parses must never hold a negative player or open count for a team.
                if (team.players < 0 || team.open < 0) {
                    __builtin_trap();
                }
            }
        }
    }

    std::vector<vt2::hubd::ScriptStep> steps;
    if (vt2::hubd::ParseScript(text, &steps, &error)) {
        for (const auto& step : steps) {
            // Each step's pattern is matched against the first 64 bytes split as a line; substr
            // keeps shorter inputs whole.
            vt2::hubd::MatchesPattern(step.fields, vt2::hubd::SplitFields(text.substr(0, 64)));
        }
    }

    const std::vector<std::string> fields = vt2::hubd::SplitFields(text);
    for (const auto& field : fields) {
        vt2::hubd::ParseNumber(field);
        uint64_t value = 0;
        vt2::hubd::ParseUnsigned(field, &value);
        vt2::hubd::IsSafeFileName(field);
        vt2::hubd::TeamIndex(field);
    }
    vt2::hubd::EscapeForLog(text);
    vt2::hubd::Base64Encode(data, size);
    return 0;
}
