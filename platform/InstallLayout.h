#pragma once

// Where an installed program finds the data shipped with it.
//
// The install puts the programs and the shipped data in fixed places relative
// to each other (/usr/games/vt2h and /usr/share/vt2 in the usual layout), so a
// program finds its data from its own location and a package unpacked anywhere
// still works. A program run from a build tree has no such directory beside
// its bin/ folder, and that is how it knows it is not installed.

#include <string>

namespace vt2 {

// The shipped data directory (without a trailing '/'), found from the running
// program's location; empty when the program is not installed.
std::string InstalledDataDirectory();
// The same for a program file at programPath.
std::string InstalledDataDirectoryFor(const std::string& programPath);

} // namespace vt2
