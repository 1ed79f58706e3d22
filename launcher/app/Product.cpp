/*
 * Finds where the launcher and the product live and builds the product's start command.
 * ProgramDirectory works out the launcher's directory from its program path, and
 * FindInstallDirectory reads the product's directory from the settings store. BuildProductCommand
 * joins the install directory with the program file, asks ArgumentText for the argument form that
 * matches the product code, and splits that text into words with Words. Product codes are compared
 * without regard to case.
 */
#include "launcher/app/Product.h"

#include "platform/Registry.h"
#include "platform/Text.h"

#include <initializer_list>

namespace vt2 {

namespace {

bool IsAnyOf(std::string_view code, std::initializer_list<const char*> codes) {
    for (const char* c : codes) {
        if (EqualsNoCase(code, c)) {
            return true;
        }
    }
    return false;
}

// printf's "%2s": right-aligned in at least two columns.
std::string Width2(const std::string& text) {
    // "7" becomes " 7", and "123" stays as it is.
    return text.size() >= 2 ? text : std::string(2 - text.size(), ' ') + text;
}

// What follows the program on the product's command line.
std::string ArgumentText(const LaunchValues& v) {
    const std::string code = v.ProductCode();
    const std::string hostPort = "/H" + v.gameHost + "/P" + v.gamePort;
    if (IsAnyOf(code, {"YEW32", "YEW16", "LARCH32", "LARCH16"})) {
        // For game code "5", host "h", port "80" and key "k", this gives "/G 5/Hh/P80/Kk". Words
        // then splits it at the space into "/G" and "5/Hh/P80/Kk".
        return "/G" + Width2(v.gameCode) + hostPort + "/K" + v.key;
    }
    if (IsAnyOf(code, {"ROWAN32", "ROWAN16"})) {
        return hostPort + "/GQJ/K" + v.key;
    }
    if (IsAnyOf(code, {"QK32", "QK16"})) {
        return hostPort + "/GQK/K" + v.key;
    }
    if (IsAnyOf(code, {"QD32", "QD16"})) {
        return hostPort + "/GQD/K" + v.key;
    }
    if (IsAnyOf(code, {"QM32", "QM16"})) {
        return hostPort + "/GQM/K" + v.key;
    }
    if (IsAnyOf(code, {"VTII32"})) {
        // This form puts '=' after each letter: "/H=h/P=80/K=k".
        return "/H=" + v.gameHost + "/P=" + v.gamePort + "/K=" + v.key;
    }
    if (IsAnyOf(code, {"ELM32"})) {
        return "site=" + v.webSite;
    }
    if (IsAnyOf(code, {"OAK32"})) {
        // With no arguments, the command line is the program path alone and the word list is
        // empty.
        return {};
    }
    if (IsAnyOf(code, {"TEAK32"})) {
        return hostPort + "/K" + v.key + "/B" + v.bbsToUse;
    }
    // "VT32" and every product without a form of its own.
    return hostPort + "/K" + v.key;
}

// Splits only at spaces and tabs. Runs of blanks collapse, quotes have no meaning, and empty text
// gives no words.
std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
            ++pos;
        }
        const size_t start = pos;
        while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t') {
            ++pos;
        }
        if (pos > start) {
            words.emplace_back(text.substr(start, pos - start));
        }
    }
    return words;
}

} // namespace

// "/opt/l/Release/launcher" has the parent "/opt/l/Release". Its last part is "Release", so the
// result is "/opt/l". A bare "launcher" gives ".", and "/launcher" gives "/".
std::string ProgramDirectory(std::string_view programPath) {
    auto parent = [](std::string_view path) -> std::string_view {
        const size_t slash = path.find_last_of('/');
        if (slash == std::string_view::npos) {
            return ".";
        }
        // A slash at index 0 means the root, which keeps its "/" rather than becoming empty.
        return slash == 0 ? std::string_view("/") : path.substr(0, slash);
    };
    std::string_view dir = parent(programPath);
    const size_t slash = dir.find_last_of('/');
    const std::string_view last = slash == std::string_view::npos ? dir : dir.substr(slash + 1);
    // Only one build-folder level is removed.
    if (EqualsNoCase(last, "Debug") || EqualsNoCase(last, "Release")) {
        dir = parent(dir);
    }
    return std::string(dir);
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name.size() > 255 || name == "." || name == "..") {
        return false;
    }
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Both slash kinds, bytes below 32 and 127 are refused, while bytes of 128 and above pass.
        if (c == '/' || c == '\\' || byte < 32 || byte == 127) {
            return false;
        }
    }
    return true;
}

bool FindInstallDirectory(const std::string& productCode, std::string* directory) {
    const std::string path = "SOFTWARE\\Corvane\\" + productCode;
    // The product code goes into the key path, so the whole path is checked before it is opened.
    if (!IsValidRegistryKeyPath(path)) {
        return false;
    }
    RegistryKey key;
    if (RegistryKey::Open(path, &key) != RegistryStatus::Ok) {
        return false;
    }
    const std::optional<RegistryValue> value = key.GetValue("Directory");
    if (!value || value->type != RegistryType::String) {
        return false;
    }
    std::string text(value->data.begin(), value->data.end());
    // A string value is text: it ends at a zero byte, as it always did.
    if (const size_t zero = text.find('\0'); zero != std::string::npos) {
        // Everything from the first zero byte on is dropped. Data that starts with a zero
        // therefore counts as empty and is refused.
        text.resize(zero);
    }
    if (text.empty()) {
        return false;
    }
    *directory = text;
    return true;
}

ProductCommand BuildProductCommand(const LaunchValues& values, const std::string& installDirectory) {
    ProductCommand command;
    command.program = installDirectory + "/" + values.gameFile;
    const std::string arguments = ArgumentText(values);
    // The line is only the program and the arguments joined by one space. The program and the word
    // list are what start the product.
    command.line = arguments.empty() ? command.program : command.program + " " + arguments;
    command.arguments = Words(arguments);
    return command;
}

} // namespace vt2
