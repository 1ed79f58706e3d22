// A stand-in for the programs the launcher starts (the product, the updater):
// it writes where it ran and what it was given to "<its name>.args" in its
// working directory, one item a line, and ends. The file appears whole (it is
// written under another name first), so a test may read it once it exists.

#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    std::string name = argc > 0 ? argv[0] : "recorder";
    if (const size_t slash = name.rfind('/'); slash != std::string::npos) {
        name = name.substr(slash + 1);
    }
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) {
        return 2;
    }
    const std::string path = std::string(cwd) + "/" + name + ".args";
    const std::string temp = path + ".tmp";
    std::FILE* out = std::fopen(temp.c_str(), "w");
    if (out == nullptr) {
        return 2;
    }
    std::fprintf(out, "cwd=%s\n", cwd);
    for (int i = 1; i < argc; ++i) {
        std::fprintf(out, "%s\n", argv[i]);
    }
    if (std::fclose(out) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
        return 2;
    }
    return 0;
}
