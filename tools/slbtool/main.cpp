// slbtool: create, list, extract and verify SLB2 resource archives.

#include "framework/Archive.h"
#include "platform/Text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using vt2::ArchiveMember;

// Printed to stderr on misuse and to stdout for help.
const char kUsage[] = "usage: slbtool create OUT.slb FILE...\n"
                      "       slbtool list ARCHIVE\n"
                      "       slbtool extract ARCHIVE [NAME...] [-C DIR]\n"
                      "       slbtool verify ARCHIVE\n"
                      "\n"
                      "create   packs the files under their base names (the names must differ\n"
                      "         without regard to case)\n"
                      "list     prints long name, short name, data offset and size of each member\n"
                      "extract  writes every member, or the named ones, into DIR (default: .)\n"
                      "verify   checks that every member lies inside the file and can be read\n";

// Exit code 2 marks a usage error, kept apart from 1 for failures while working.
int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// Maps the nonzero codes from `ReadArchiveDirectory` to messages; any code not listed gets the
// generic text.
const char* ArchiveErrorText(int code) {
    switch (code) {
    case -2:
        return "truncated or damaged archive (short read)";
    case -11:
        return "not an SLB2 archive, or its directory is damaged";
    case -12:
        return "out of memory reading the directory";
    default:
        return "cannot read the archive";
    }
}

// Opens an archive and reads its directory; prints the reason and returns null on failure.
std::FILE* OpenDirectory(const std::string& path, std::vector<ArchiveMember>& members, uint64_t* fileSize) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    struct stat st {};
    // Only regular files pass, so directories and pipes are refused before the directory is read.
    // The `fstat` size becomes the bound against which every member's extent is later checked.
    if (file == nullptr || fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "slbtool: cannot open '%s': %s\n", path.c_str(),
                     file == nullptr ? std::strerror(errno) : "not a regular file");
        if (file != nullptr) {
            std::fclose(file);
        }
        return nullptr;
    }
    *fileSize = static_cast<uint64_t>(st.st_size);
    // On success the caller owns the open file and must close it; on every failure path it is
    // closed here.
    int rc = vt2::ReadArchiveDirectory(file, *fileSize, members);
    if (rc != 0) {
        std::fprintf(stderr, "slbtool: '%s': %s\n", path.c_str(), ArchiveErrorText(rc));
        std::fclose(file);
        return nullptr;
    }
    return file;
}

// Member names come from a file that may have come from anywhere: only plain
// names are written, never paths.
bool IsPlainName(const std::string& name) {
    // A name that passes can be joined to the output directory with "/" and still stay inside it:
    // "../x", "a/b" and "a\b" are all refused.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

bool CopyMember(std::FILE* archive, const ArchiveMember& m, uint64_t fileSize, const std::string& outPath) {
    // Casting the offset to 64 bits first makes the sum 64-bit too, so a large offset plus a size
    // cannot wrap around to a small value that passes the check.
    if (static_cast<uint64_t>(m.offset) + m.size > fileSize) {
        std::fprintf(stderr, "slbtool: member '%s' runs past the end of the archive\n", m.longName.c_str());
        return false;
    }
    if (fseeko(archive, m.offset, SEEK_SET) != 0) {
        std::fprintf(stderr, "slbtool: cannot seek to member '%s'\n", m.longName.c_str());
        return false;
    }
    // The data goes to a ".part" file that is renamed into place only once it is complete, so
    // outPath never holds half a member; on any failure the part file is removed.
    const std::string temporary = outPath + ".part";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "slbtool: cannot create '%s': %s\n", outPath.c_str(), std::strerror(errno));
        return false;
    }
    std::vector<char> buffer(1 << 16);
    uint64_t left = m.size;
    bool ok = true;
    while (ok && left > 0) {
        size_t chunk = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
        // Because of short-circuiting, a short read writes nothing.
        ok = std::fread(buffer.data(), 1, chunk, archive) == chunk &&
             std::fwrite(buffer.data(), 1, chunk, out) == chunk;
        // This still runs after a failed chunk; the loop ends through `ok`, not through `left`.
        left -= chunk;
    }
    // The output is closed even after a failure, and an error while closing, such as a failed
    // final flush, also counts as failure.
    ok = std::fclose(out) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), outPath.c_str()) != 0) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "slbtool: cannot extract '%s'\n", m.longName.c_str());
        return false;
    }
    return true;
}

int Create(const std::vector<std::string>& args) {
    if (args.size() < 2) {
        return Usage();
    }
    std::vector<vt2::ArchiveInput> inputs;
    for (size_t i = 1; i < args.size(); ++i) {
        vt2::ArchiveInput input;
        // Only the base name is stored, so "dir/a.bmp" becomes member "a.bmp". Whatever error
        // `WriteArchive` reports is printed and gives exit code 1.
        input.longName = std::filesystem::path(args[i]).filename().string();
        input.sourcePath = args[i];
        inputs.push_back(std::move(input));
    }
    std::string error;
    if (!vt2::WriteArchive(args[0], std::move(inputs), &error)) {
        std::fprintf(stderr, "slbtool: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int List(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return Usage();
    }
    std::vector<ArchiveMember> members;
    uint64_t fileSize = 0;
    std::FILE* file = OpenDirectory(args[0], members, &fileSize);
    if (file == nullptr) {
        return 1;
    }
    for (const auto& m : members) {
        // One tab-separated line per member, in directory order.
        std::printf("%s\t%s\t%u\t%u\n", m.longName.c_str(), m.shortName.c_str(), m.offset, m.size);
    }
    std::fclose(file);
    return 0;
}

int Extract(const std::vector<std::string>& args) {
    std::string archivePath;
    std::string directory = ".";
    std::vector<std::string> names;
    // "-C" may appear anywhere and the last one wins. The first other argument is the archive and
    // the rest are member names, so "a.slb -C out x.bmp" extracts x.bmp from a.slb into out.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-C") {
            if (i + 1 >= args.size()) {
                return Usage();
            }
            directory = args[++i];
        } else if (archivePath.empty()) {
            archivePath = args[i];
        } else {
            names.push_back(args[i]);
        }
    }
    if (archivePath.empty()) {
        return Usage();
    }
    std::vector<ArchiveMember> members;
    uint64_t fileSize = 0;
    std::FILE* file = OpenDirectory(archivePath, members, &fileSize);
    if (file == nullptr) {
        return 1;
    }
    // These point into `members`, which must not change while they are in use.
    std::vector<const ArchiveMember*> chosen;
    int status = 0;
    if (names.empty()) {
        for (const auto& m : members) {
            chosen.push_back(&m);
        }
    } else {
        for (const auto& name : names) {
            const ArchiveMember* found = nullptr;
            for (const auto& m : members) {
                // Names match without regard to case and the first match wins. A missing name sets
                // status 1, but the other names are still extracted.
                if (vt2::EqualsNoCase(m.longName, name)) {
                    found = &m;
                    break;
                }
            }
            if (found == nullptr) {
                std::fprintf(stderr, "slbtool: no member '%s' in '%s'\n", name.c_str(), archivePath.c_str());
                status = 1;
            } else {
                chosen.push_back(found);
            }
        }
    }
    // One bad member does not stop the rest; status ends up 1 if any member was refused or failed.
    for (const ArchiveMember* m : chosen) {
        if (!IsPlainName(m->longName)) {
            std::fprintf(stderr, "slbtool: refusing member name '%s' (not a plain file name)\n",
                         m->longName.c_str());
            status = 1;
            continue;
        }
        if (!CopyMember(file, *m, fileSize, directory + "/" + m->longName)) {
            status = 1;
        }
    }
    std::fclose(file);
    return status;
}

int Verify(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return Usage();
    }
    std::vector<ArchiveMember> members;
    uint64_t fileSize = 0;
    std::FILE* file = OpenDirectory(args[0], members, &fileSize);
    if (file == nullptr) {
        return 1;
    }
    int problems = 0;
    std::vector<char> buffer(1 << 16);
    // A member past the end is counted and skipped, while a member with a bad name is counted and
    // still read, so one member can add two problems.
    for (const auto& m : members) {
        if (static_cast<uint64_t>(m.offset) + m.size > fileSize) {
            std::fprintf(
                stderr,
                "slbtool: member '%s' (offset %u, size %u) runs past the end of the file (%llu bytes)\n",
                m.longName.c_str(), m.offset, m.size, static_cast<unsigned long long>(fileSize));
            ++problems;
            continue;
        }
        if (!IsPlainName(m.longName)) {
            std::fprintf(stderr, "slbtool: member name '%s' is not a plain file name\n", m.longName.c_str());
            ++problems;
        }
        uint64_t left = m.size;
        bool ok = fseeko(file, m.offset, SEEK_SET) == 0;
        // Reads each member in 64 KiB chunks only to prove the bytes can be read; the data itself
        // is discarded.
        while (ok && left > 0) {
            size_t chunk = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
            ok = std::fread(buffer.data(), 1, chunk, file) == chunk;
            left -= chunk;
        }
        if (!ok) {
            std::fprintf(stderr, "slbtool: member '%s' cannot be read\n", m.longName.c_str());
            ++problems;
        }
    }
    std::fclose(file);
    if (problems > 0) {
        std::fprintf(stderr, "slbtool: %s: %d problem(s) in %zu member(s)\n", args[0].c_str(), problems,
                     members.size());
        return 1;
    }
    std::printf("%s: %zu member(s), all readable\n", args[0].c_str(), members.size());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Usage();
    }
    const std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "create") {
        return Create(args);
    }
    if (command == "list") {
        return List(args);
    }
    if (command == "extract") {
        return Extract(args);
    }
    if (command == "verify") {
        return Verify(args);
    }
    // Help goes to stdout with exit code 0; an unknown command prints the usage to stderr and
    // exits with 2.
    if (command == "-h" || command == "--help" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::fprintf(stderr, "slbtool: unknown command '%s'\n", command.c_str());
    return Usage();
}
