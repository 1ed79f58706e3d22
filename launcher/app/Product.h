#pragma once

// Where the launcher and the product live, and how the product is started.

#include "launcher/app/LaunchFile.h"

#include <string>
#include <string_view>
#include <vector>

namespace vt2 {

// The launcher's own directory, from the path of its program file: the folder
// the file is in, or that folder's parent when the folder is a build folder
// named "Debug" or "Release" (in any letter case). No trailing '/' except for
// the root.
std::string ProgramDirectory(std::string_view programPath);

// A name that stays inside the directory it is put in: not empty, at most 255
// bytes, not "." or "..", and without '/', '\' or control characters. Names
// from the update server and the product's program name from the launch file
// must be such names.
bool IsPlainFileName(std::string_view name);

// The product's install directory from the settings store: key
// "SOFTWARE\Corvane\<product code>", string value "Directory". False when the
// key, the value or a usable text is missing.
bool FindInstallDirectory(const std::string& productCode, std::string* directory);

// The product's command line, built from the launch values by product code
// (compared without regard to case). The line keeps the form the products
// have always been given; it is started without a shell, the program path as
// one word and the rest of the line split at blanks into the other words.
struct ProductCommand {
    std::string line;                   // for messages and traces
    std::string program;                // install directory + "/" + program file
    std::vector<std::string> arguments; // the words after the program
};
ProductCommand BuildProductCommand(const LaunchValues& values, const std::string& installDirectory);

} // namespace vt2
