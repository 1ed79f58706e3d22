// mkassets: makes the hub's default data.
//
//   mkassets --fonts DIR --out DIR [--contact-sheet FILE.png] [--mock DIR] [--loose DIR]
//   mkassets --icons DIR
//
// Draws every picture the hub loads by name, synthesises its sounds, takes the
// fonts mkfont rendered into DIR, and writes the archives vt2h.slb (main
// screen, dialogs, planet, sounds), fonts.slb and vtopt.slb (options screen)
// into the output directory. The output is the same, byte for byte, on every
// run.
//
//   --contact-sheet  a PNG with every picture (name, size, archive), every
//                    font with a specimen line and every sound
//   --mock           PNGs of the screens with their pieces in place
//   --loose          every archive member as a separate file as well
//   --icons          the desktop icon, vt2-hub-SIZE.png for every size the
//                    icon theme gets (alone it needs no fonts)

#include "device/Codec.h"
#include "device/Surface.h"
#include "framework/Archive.h"
#include "tools/mkassets/Art.h"
#include "tools/mkassets/Encoders.h"
#include "tools/mkassets/Icon.h"
#include "tools/mkassets/Sheet.h"
#include "tools/mkassets/Sounds.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace vt2;
using namespace vt2::assets;

constexpr int kJpegQuality = 92;

int Fail(const std::string& message) {
    std::fprintf(stderr, "mkassets: %s\n", message.c_str());
    return 1;
}

int Usage() {
    std::fprintf(stderr, "usage: mkassets --fonts DIR --out DIR [--contact-sheet FILE.png] [--mock DIR] "
                         "[--loose DIR]\n       mkassets --icons DIR\n");
    return 2;
}

struct Member {
    std::string name;
    std::string archive;
    std::vector<uint8_t> bytes;
};

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Decodes an encoded picture again, as the hub will.
std::unique_ptr<Surface> Decode(const Member& m) {
    ImageInfo info;
    const bool bmp = IsBmpName(m.name);
    if (!(bmp ? ReadBmpInfo(m.bytes, &info) : ReadJpegInfo(m.bytes, &info))) {
        return nullptr;
    }
    auto surface = Surface::Create(info.width, info.height, PixelFormat::Rgb565);
    if (!surface ||
        !(bmp ? DecodeBmp(m.bytes, *surface, 0, 0, false) : DecodeJpeg(m.bytes, *surface, 0, 0))) {
        return nullptr;
    }
    return surface;
}

} // namespace

int main(int argc, char** argv) {
    std::string fontDir, outDir, sheetPath, mockDir, looseDir, iconDir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            return Usage();
        }
        const std::string value = argv[++i];
        if (arg == "--fonts") {
            fontDir = value;
        } else if (arg == "--out") {
            outDir = value;
        } else if (arg == "--contact-sheet") {
            sheetPath = value;
        } else if (arg == "--mock") {
            mockDir = value;
        } else if (arg == "--loose") {
            looseDir = value;
        } else if (arg == "--icons") {
            iconDir = value;
        } else {
            return Usage();
        }
    }
    if (!iconDir.empty()) {
        for (const int size : kIconSizes) {
            const std::string path = iconDir + "/vt2-hub-" + std::to_string(size) + ".png";
            const std::vector<uint8_t> png = EncodeRgbaPng(DrawIcon(size), size, size);
            if (png.empty() || !WriteBytes(path, png)) {
                return Fail("cannot write " + path);
            }
        }
        if (fontDir.empty() && outDir.empty() && sheetPath.empty() && mockDir.empty() && looseDir.empty()) {
            return 0;
        }
    }
    if (fontDir.empty() || (outDir.empty() && sheetPath.empty() && mockDir.empty() && looseDir.empty())) {
        return Usage();
    }

    FontSet fonts;
    std::string error;
    if (!fonts.Load(fontDir, &error)) {
        return Fail(error);
    }

    // The music takes longest and touches no drawing state: make it meanwhile.
    auto music = std::async(std::launch::async, MakeMusic);

    std::vector<Picture> pictures;
    MakeHubArt(fonts, pictures);
    MakeDialogArt(fonts, pictures);
    MakeOptionsArt(fonts, pictures);
    MakePlanetArt(pictures);

    std::vector<Member> members;
    for (const auto& p : pictures) {
        std::vector<uint8_t> bytes;
        if (IsBmpName(p.name)) {
            bytes = EncodeBmp(p.canvas->Pixels());
        } else {
            bytes = EncodeJpeg(p.canvas->Pixels(), kJpegQuality, &error);
            if (bytes.empty()) {
                return Fail(p.name + ": " + error);
            }
        }
        members.push_back({p.name, p.archive, std::move(bytes)});
    }
    const size_t pictureCount = members.size();
    for (const auto& [name, bytes] : fonts.Files()) {
        members.push_back({name + ".fnt", "fonts.slb", bytes});
    }
    std::vector<Sound> sounds = MakeEffects();
    for (auto& track : music.get()) {
        sounds.push_back(std::move(track));
    }
    for (const auto& s : sounds) {
        members.push_back({s.name, "vt2h.slb", EncodeWav(s.samples)});
    }

    if (!outDir.empty()) {
        std::map<std::string, std::vector<ArchiveInput>> archives;
        for (const auto& m : members) {
            archives[m.archive].push_back({m.name, "", m.bytes});
        }
        for (auto& [archive, inputs] : archives) {
            if (!WriteArchive(outDir + "/" + archive, std::move(inputs), &error)) {
                return Fail(archive + ": " + error);
            }
        }
    }
    if (!looseDir.empty()) {
        for (const auto& m : members) {
            if (!WriteBytes(looseDir + "/" + m.name, m.bytes)) {
                return Fail("cannot write " + looseDir + "/" + m.name);
            }
        }
    }
    if (!sheetPath.empty() || !mockDir.empty()) {
        std::vector<std::unique_ptr<Surface>> decoded;
        std::vector<SheetPicture> sheet;
        std::map<std::string, const Surface*> byName;
        for (size_t i = 0; i < pictureCount; ++i) {
            decoded.push_back(Decode(members[i]));
            if (!decoded.back()) {
                return Fail(members[i].name + " does not decode");
            }
            sheet.push_back(
                {members[i].name, members[i].archive, decoded.back().get(), members[i].bytes.size()});
            byName[members[i].name] = decoded.back().get();
        }
        std::vector<SheetSound> sheetSounds;
        for (const auto& s : sounds) {
            sheetSounds.push_back(
                {s.name, static_cast<double>(s.samples.size()) / kSampleRate, s.samples.size() * 2 + 44});
        }
        if (!sheetPath.empty() && !WriteContactSheet(sheetPath, sheet, sheetSounds, fonts)) {
            return Fail("cannot write " + sheetPath);
        }
        if (!mockDir.empty() && !WriteMocks(mockDir, byName, &fonts.Get("helv22b"))) {
            return Fail("cannot write the mock-ups into " + mockDir);
        }
    }
    return 0;
}
