#pragma once

// The text that identifies this machine: the systemd machine id, the same
// for every user and every run, so that data scrambled with it reads back
// only on the machine that wrote it.
//
// Read from /etc/machine-id, or /var/lib/dbus/machine-id when that cannot be
// read or is empty; $VT2_MACHINE_ID_FILE, when set, names the one file to
// read instead (tests). The key is the file's first line without its line
// end and trailing blanks; an unreadable or empty file gives no key.

#include <string>
#include <string_view>
#include <vector>

namespace vt2 {

// The machine key, or "" when there is none.
std::string ReadMachineKey();
// The same from the first of these files that gives a key.
std::string ReadMachineKey(const std::vector<std::string>& files);

} // namespace vt2
