#pragma once

// Where an installed hub keeps its files.
//
// Run from a build tree the hub works in the directory it was started in, as
// it always has: the archives and text data lie there, and whatever it writes
// goes beside them. An installed hub cannot write beside its shipped data (that
// belongs to the package), so it works in a directory of the player's own, the
// game directory, $XDG_DATA_HOME/corvane/vt2 (~/.local/share/corvane/vt2 when
// that is not set), created on the first start and reused after. Everything the
// hub writes lands there (hubproc.dat, downloads and DL/, game.cfg,
// gamesout.cfg, captured chat, server archives), and its own files there win
// over the shipped ones, so an update or a download of the same name replaces
// a shipped file without touching it.
//
// The hub counts as installed when the shipped data directory is where the
// install puts it relative to the program (platform/InstallLayout.h):
// <program dir>/../share/vt2 for the usual layout (/usr/games/vt2h and
// /usr/share/vt2). A build tree has no such directory beside its bin/.

#include <string>

namespace vt2 {

// The player's game directory: $XDG_DATA_HOME/corvane/vt2 when XDG_DATA_HOME
// is an absolute path, else $HOME/.local/share/corvane/vt2 (the home from the
// password database when HOME is not set); empty when neither is known.
std::string GameDirectoryPath();

// Creates the directory and its missing parents (for this user only) and makes
// it the working directory. False with a reason when it cannot.
bool EnterGameDirectory(const std::string& path, std::string* error);

// The file to open for name, a file of the game directory (the working
// directory): the game directory's own file when there is one, else the
// shipped one in sharedDirectory when that exists, else name itself (which
// then fails to open as it always did).
std::string GameFilePath(const std::string& name, const std::string& sharedDirectory);

} // namespace vt2
