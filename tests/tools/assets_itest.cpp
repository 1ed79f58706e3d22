// The default data the build makes: every picture, font and sound the hub
// loads by name is in the archive it is looked for in, with the size its
// screen needs, and decodes with our own loaders; the text data files follow
// their formats; mkassets makes the same bytes every time.

#include "device/AudioMixer.h"
#include "device/Codec.h"
#include "device/DeviceFont.h"
#include "device/Surface.h"
#include "framework/Archive.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vt2 {
namespace {

using test::ReadLines;

std::string DataDir() {
    return test::BuildDir() + "/data";
}

// Every member of an archive by lower-case name (lookups ignore case).
std::map<std::string, std::vector<uint8_t>> ReadArchive(const std::string& path) {
    std::map<std::string, std::vector<uint8_t>> out;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        ADD_FAILURE() << "cannot open " << path;
        return out;
    }
    std::vector<ArchiveMember> members;
    EXPECT_EQ(ReadArchiveDirectory(file.get(), std::filesystem::file_size(path), members), 0) << path;
    for (const auto& m : members) {
        std::vector<uint8_t> bytes(m.size);
        EXPECT_EQ(std::fseek(file.get(), static_cast<long>(m.offset), SEEK_SET), 0);
        EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file.get()), bytes.size()) << m.longName;
        std::string key = m.longName;
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
        out[key] = std::move(bytes);
    }
    return out;
}

class DefaultData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const char* name : {"vt2h.slb", "fonts.slb", "vtopt.slb"}) {
            s_archives[name] = ReadArchive(DataDir() + "/" + name);
        }
    }
    static const std::vector<uint8_t>* Member(const std::string& archive, std::string name) {
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        const auto& members = s_archives[archive];
        const auto it = members.find(name);
        return it == members.end() ? nullptr : &it->second;
    }
    static std::unique_ptr<Surface> Decode(const std::string& name, const std::vector<uint8_t>& bytes) {
        const bool bmp = name.ends_with(".bmp");
        ImageInfo info;
        if (!(bmp ? ReadBmpInfo(bytes, &info) : ReadJpegInfo(bytes, &info))) {
            return nullptr;
        }
        auto surface = Surface::Create(info.width, info.height, PixelFormat::Rgb565);
        if (!surface ||
            !(bmp ? DecodeBmp(bytes, *surface, 0, 0, false) : DecodeJpeg(bytes, *surface, 0, 0))) {
            return nullptr;
        }
        return surface;
    }

    static inline std::map<std::string, std::map<std::string, std::vector<uint8_t>>> s_archives;
};

struct PictureCase {
    std::string name;
    const char* archive;
    int minW, maxW, minH, maxH; // exact when min == max
};

std::vector<PictureCase> Pictures() {
    std::vector<PictureCase> cases = {
        {"hub.jpg", "vt2h.slb", 800, 800, 600, 600},
        {"playup.jpg", "vt2h.slb", 214, 214, 43, 43},
        {"playdown.jpg", "vt2h.slb", 214, 214, 43, 43},
        // Buttons whose right neighbour or the screen edge limits their size.
        {"hubexit.jpg", "vt2h.slb", 40, 84, 20, 43},
        {"hubexitdn.jpg", "vt2h.slb", 40, 84, 20, 43},
        {"optionsup.jpg", "vt2h.slb", 40, 104, 20, 43},
        {"optionsdn.jpg", "vt2h.slb", 40, 104, 20, 43},
        {"observe.jpg", "vt2h.slb", 40, 84, 20, 43},
        {"observedn.jpg", "vt2h.slb", 40, 84, 20, 43},
        {"podexp.bmp", "vt2h.slb", 5, 15, 5, 15},
        {"game4.bmp", "vt2h.slb", 48, 48, 32, 32},
        {"game2.bmp", "vt2h.slb", 48, 48, 32, 32},
        {"gamec4.bmp", "vt2h.slb", 48, 48, 32, 32},
        {"planetglobe.bmp", "vt2h.slb", 16, 16, 16, 16},
        {"planetlist.bmp", "vt2h.slb", 16, 16, 16, 16},
        {"signin.jpg", "vt2h.slb", 496, 496, 277, 277},
        {"callsign.jpg", "vt2h.slb", 495, 495, 279, 279},
        {"dialog.jpg", "vt2h.slb", 365, 365, 240, 240},
        {"dismissn.jpg", "vt2h.slb", 60, 60, 26, 26},
        {"dismissp.jpg", "vt2h.slb", 60, 60, 26, 26},
        {"options.jpg", "vtopt.slb", 800, 800, 600, 600},
        {"optexit_up.jpg", "vtopt.slb", 40, 96, 20, 40},
        {"optexit_dn.jpg", "vtopt.slb", 40, 96, 20, 40},
        {"joy4.jpg", "vtopt.slb", 240, 360, 200, 320},
    };
    for (int i = 1; i <= 7; ++i) {
        const int w = i <= 4 ? 69 : 60;
        for (const char* state : {"up", "dn"}) {
            cases.push_back({"but" + std::to_string(i) + state + ".jpg", "vt2h.slb", w, w, 30, 30});
        }
    }
    for (const char* name : {"siok", "siokdn", "siexit", "siexitdn", "sinew", "sinewdn", "csok", "csokdn",
                             "cscancel", "cscanceldn"}) {
        cases.push_back({std::string(name) + ".jpg", "vt2h.slb", 80, 80, 28, 28});
    }
    for (int i = 0; i < 30; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "PLANET%04d.jpg", i);
        cases.push_back({name, "vt2h.slb", 190, 190, 190, 190});
    }
    return cases;
}

TEST_F(DefaultData, EveryPictureIsThereAtItsSizeAndDecodes) {
    for (const auto& c : Pictures()) {
        SCOPED_TRACE(c.name);
        const auto* bytes = Member(c.archive, c.name);
        ASSERT_NE(bytes, nullptr) << "missing from " << c.archive;
        const auto picture = Decode(c.name, *bytes);
        ASSERT_NE(picture, nullptr) << "does not decode";
        EXPECT_GE(picture->Width(), c.minW);
        EXPECT_LE(picture->Width(), c.maxW);
        EXPECT_GE(picture->Height(), c.minH);
        EXPECT_LE(picture->Height(), c.maxH);
    }
}

TEST_F(DefaultData, PressedButtonsDifferAndAreDarker) {
    const std::pair<const char*, const char*> pairs[] = {
        {"playup.jpg", "playdown.jpg"},   {"hubexit.jpg", "hubexitdn.jpg"},
        {"but3up.jpg", "but3dn.jpg"},     {"siok.jpg", "siokdn.jpg"},
        {"dismissn.jpg", "dismissp.jpg"}, {"optexit_up.jpg", "optexit_dn.jpg"}};
    for (const auto& [up, down] : pairs) {
        SCOPED_TRACE(up);
        const char* archive = std::string(up).starts_with("optexit") ? "vtopt.slb" : "vt2h.slb";
        ASSERT_NE(Member(archive, up), nullptr);
        ASSERT_NE(Member(archive, down), nullptr);
        const auto a = Decode(up, *Member(archive, up));
        const auto b = Decode(down, *Member(archive, down));
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->Width(), b->Width());
        long brightA = 0, brightB = 0;
        for (int y = 0; y < a->Height(); ++y) {
            for (int x = 0; x < a->Width(); ++x) {
                const Colour ca = a->GetColour(x, y), cb = b->GetColour(x, y);
                brightA += ca.r + ca.g + ca.b;
                brightB += cb.r + cb.g + cb.b;
            }
        }
        EXPECT_LT(brightB * 100, brightA * 90) << "the pressed look should be clearly darker";
    }
}

TEST_F(DefaultData, PodMarkerIsKeyedAroundItsShape) {
    const auto* bytes = Member("vt2h.slb", "podexp.bmp");
    ASSERT_NE(bytes, nullptr);
    const auto pod = Decode("podexp.bmp", *bytes);
    ASSERT_NE(pod, nullptr);
    const int w = pod->Width(), h = pod->Height();
    const uint32_t key = pod->GetPixel(0, 0);
    EXPECT_EQ(pod->GetPixel(w - 1, 0), key);
    EXPECT_EQ(pod->GetPixel(0, h - 1), key);
    EXPECT_EQ(pod->GetPixel(w - 1, h - 1), key);
    EXPECT_NE(pod->GetPixel(w / 2, h / 2), key);
}

// Compares picture b of the globe with picture a turned by `degrees`: for
// every point of b's disc (away from the rim) the point of a's surface that
// comes there after such a turn, as the planet view projects its cities
// (centre 94, radius 87, a place at angle theta from the centre line seen at
// x = 87 sin(polar angle) sin(theta)). The mean colour difference.
double TurnedDifference(const Surface& a, const Surface& b, double degrees) {
    constexpr double kCentre = 94, kRadius = 87, kPi = 3.14159265358979;
    double sum = 0;
    int count = 0;
    for (int py = 0; py < 190; ++py) {
        for (int px = 0; px < 190; ++px) {
            const double nx = (px + 0.5 - kCentre) / kRadius, ny = (py + 0.5 - kCentre) / kRadius;
            if (nx * nx + ny * ny > 0.8) {
                continue;
            }
            const double theta = std::atan2(nx, std::sqrt(1 - nx * nx - ny * ny)) - degrees * kPi / 180;
            if (std::fabs(theta) > 1.3) {
                continue;
            }
            const double sx = kCentre + std::sqrt(1 - ny * ny) * std::sin(theta) * kRadius;
            const Colour ca = a.GetColour(static_cast<int>(sx), py), cb = b.GetColour(px, py);
            sum += std::abs(ca.r - cb.r) + std::abs(ca.g - cb.g) + std::abs(ca.b - cb.b);
            ++count;
        }
    }
    return sum / std::max(1, count);
}

TEST_F(DefaultData, PlanetTurnsSixDegreesAPictureAndRepeatsEveryHalfTurn) {
    std::vector<std::unique_ptr<Surface>> frames;
    for (int i = 0; i < 30; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "PLANET%04d.jpg", i);
        const auto* bytes = Member("vt2h.slb", name);
        ASSERT_NE(bytes, nullptr) << name;
        frames.push_back(Decode(name, *bytes));
        ASSERT_NE(frames.back(), nullptr) << name;
    }
    // Each picture matches the one before turned by 6 degrees (the way the
    // view moves its city markers) better than turned by 5 or 7, and far
    // better than turned the other way; the last leads into the first, as the
    // surface repeats after half a turn.
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        const Surface& a = *frames[static_cast<size_t>(i)];
        const Surface& b = *frames[static_cast<size_t>((i + 1) % 30)];
        const double turned = TurnedDifference(a, b, 6);
        EXPECT_LT(turned, TurnedDifference(a, b, 5));
        EXPECT_LT(turned, TurnedDifference(a, b, 7));
        EXPECT_LT(turned * 2, TurnedDifference(a, b, -6));
    }
}

TEST_F(DefaultData, EveryFontIsThereWithItsCell) {
    struct FontCase {
        const char* name;
        int width; // of every character of a fixed font, 0 for proportional ones
        int lineHeight;
    };
    const FontCase fonts[] = {
        {"fix4x6", 4, 6},   {"fix6x12", 6, 12}, {"fix7x14", 7, 14}, {"fix9x17", 9, 17}, {"fix14x26", 14, 26},
        {"fix7x13", 7, 13}, {"helv11", 0, 11},  {"helv13", 0, 13},  {"helv15", 0, 15},  {"helv17", 0, 17},
        {"helv22", 0, 22},  {"helv29", 0, 29},  {"helv22b", 0, 22}};
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.name);
        // The hub also asks for "HELV13.FNT": archive lookups ignore case.
        const auto* bytes = Member("fonts.slb", std::string(f.name) + ".FNT");
        ASSERT_NE(bytes, nullptr);
        const auto font = DeviceFont::Parse(*bytes);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->CellHeight() + font->Leading(), f.lineHeight);
        if (f.width > 0) {
            EXPECT_EQ(font->CharWidth('M'), f.width);
            EXPECT_EQ(font->CharWidth('i'), f.width);
        }
    }
}

struct Wav {
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples; // interleaved
};

// Reads the RIFF chunks of a WAV file; false when they do not add up.
bool ParseWav(const std::vector<uint8_t>& b, Wav* wav) {
    const auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                     static_cast<uint32_t>(b[at + 3]) << 24);
    };
    const auto u16 = [&](size_t at) { return static_cast<int>(b[at] | b[at + 1] << 8); };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0 ||
        u32(4) != b.size() - 8) {
        return false;
    }
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = u32(at + 4);
        if (size > b.size() - at - 8) {
            return false;
        }
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
            wav->format = u16(at + 8);
            wav->channels = u16(at + 10);
            wav->rate = static_cast<int>(u32(at + 12));
            wav->bits = u16(at + 22);
            haveFormat = true;
        } else if (std::memcmp(b.data() + at, "data", 4) == 0 && haveFormat) {
            wav->samples.resize(size / 2);
            std::memcpy(wav->samples.data(), b.data() + at + 8, wav->samples.size() * 2);
            return size % 2 == 0;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

TEST_F(DefaultData, EverySoundIsSixteenBitPcmAt22050) {
    struct SoundCase {
        const char* name;
        double minSeconds, maxSeconds;
    };
    const SoundCase sounds[] = {
        {"click.wav", 0.005, 0.5}, {"click2.wav", 0.02, 1.0}, {"click3.wav", 0.02, 1.0},
        {"butdn.wav", 0.01, 0.5},  {"butup.wav", 0.01, 0.5},  {"track00.wav", 45, 90},
        {"track01.wav", 45, 90},   {"track02.wav", 45, 90},   {"track03.wav", 45, 90},
    };
    for (const auto& s : sounds) {
        SCOPED_TRACE(s.name);
        const auto* bytes = Member("vt2h.slb", s.name);
        ASSERT_NE(bytes, nullptr);
        Wav wav;
        ASSERT_TRUE(ParseWav(*bytes, &wav));
        EXPECT_EQ(wav.format, 1);
        EXPECT_EQ(wav.rate, 22050);
        EXPECT_EQ(wav.bits, 16);
        ASSERT_TRUE(wav.channels == 1 || wav.channels == 2);
        const double seconds = static_cast<double>(wav.samples.size()) / wav.channels / wav.rate;
        EXPECT_GE(seconds, s.minSeconds);
        EXPECT_LE(seconds, s.maxSeconds);
        // The sound path takes it: decoded once into the mixer's stereo output, frame for frame.
        const auto pcm = DecodeWav(bytes->data(), bytes->size());
        ASSERT_NE(pcm, nullptr);
        EXPECT_EQ(pcm->Frames(), wav.samples.size() / wav.channels);
        // Nothing may start or end on a step: effects open and close near
        // silence, and a track's end runs into its start as smoothly as the
        // music around it runs on (a note cut off or starting there would be
        // a kink that a straight-line guess from the two samples before misses
        // by more than almost anywhere nearby).
        const auto& x = wav.samples;
        if (s.maxSeconds < 10) {
            EXPECT_LE(std::abs(x.front()), 400);
            EXPECT_LE(std::abs(x.back()), 400);
        } else {
            const long n = static_cast<long>(x.size());
            const auto kink = [&](long i) {
                const auto at = [&](long k) {
                    return static_cast<long>(x[static_cast<size_t>((k % n + n) % n)]);
                };
                return std::abs(at(i) - 2 * at(i - 1) + at(i - 2));
            };
            std::vector<long> around;
            for (long i = 2; i < 2205; ++i) {
                around.push_back(kink(i));
                around.push_back(kink(n - i + 1));
            }
            std::sort(around.begin(), around.end());
            EXPECT_LE(std::max(kink(0), kink(1)), around[around.size() * 99 / 100]);
        }
    }
}

TEST_F(DefaultData, TextDataFilesFollowTheirFormats) {
    // Protocol lines: TAB-separated fields, the styles the hub itself uses among them.
    std::map<std::string, std::vector<std::string>> styles;
    for (const auto& line : ReadLines(DataDir() + "/dfltproto.txt")) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string f; std::getline(split, f, '\t');) {
            fields.push_back(f);
        }
        ASSERT_GE(fields.size(), 3u) << line;
        EXPECT_EQ(fields[0], "FS") << line;
        styles[fields[1]].assign(fields.begin() + 2, fields.end());
    }
    EXPECT_EQ(styles["alert"].size(), 1u);
    EXPECT_EQ(styles["member"].size(), 2u);

    // Video cards: whole NEW_CARD .. END_CARD blocks, one of them the default card.
    int cards = 0;
    bool open = false, reference = false;
    for (const auto& line : ReadLines(DataDir() + "/vidcards.dat")) {
        if (line == "NEW_CARD") {
            EXPECT_FALSE(open);
            open = true;
        } else if (line == "END_CARD") {
            EXPECT_TRUE(open);
            open = false;
            ++cards;
        } else if (line == "NAME 3Dfx Reference Card") {
            reference = open;
        }
    }
    EXPECT_GE(cards, 3);
    EXPECT_TRUE(reference);

    // Help: topics with TEXT and IMAGE items, topics of sub-topics, every
    // picture it shows in the archives.
    enum class State { Topics, Items, Text };
    std::vector<State> stack = {State::Topics};
    int texts = 0, images = 0, tabTopics = 0;
    for (std::string line : ReadLines(DataDir() + "/help.txt")) {
        line.erase(0, line.find_first_not_of(" \t"));
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        ASSERT_FALSE(stack.empty()) << "text after the end: " << line;
        const std::string word = line.substr(0, line.find(' '));
        const std::string rest = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
        switch (stack.back()) {
        case State::Topics:
            if (line == ".") {
                stack.pop_back();
            } else if (rest == "TABS") {
                ++tabTopics;
                stack.push_back(State::Topics);
            } else {
                ASSERT_TRUE(rest.empty()) << "not a topic name: " << line;
                stack.push_back(State::Items);
            }
            break;
        case State::Items:
            if (line == ".") {
                stack.pop_back();
            } else if (word == "TEXT") {
                ++texts;
                stack.push_back(State::Text);
            } else {
                ASSERT_EQ(word, "IMAGE") << line;
                const std::string picture = rest.substr(0, rest.find(' '));
                EXPECT_TRUE(Member("vt2h.slb", picture) || Member("vtopt.slb", picture)) << picture;
                ++images;
            }
            break;
        case State::Text:
            if (line == "." || line.starts_with(". ")) {
                stack.pop_back();
            }
            break;
        }
    }
    EXPECT_TRUE(stack.empty()) << "help.txt ends inside a block";
    EXPECT_GE(texts, 5);
    EXPECT_GE(images, 1);
    EXPECT_GE(tabTopics, 1);

    // Hub settings: the game client and its directory.
    std::map<std::string, std::string> settings;
    for (const auto& line : ReadLines(DataDir() + "/vt2h.cfg")) {
        if (line.find('=') != std::string::npos) {
            settings[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
        }
    }
    EXPECT_FALSE(settings["game"].empty());
    EXPECT_FALSE(settings["path"].empty());
    EXPECT_TRUE(std::filesystem::exists(DataDir() + "/mphost.dat"));
}

TEST(MkassetsTest, MakesTheSameBytesEveryTime) {
    test::TempDir first, second;
    const std::string mkassets = test::BinDir() + "/mkassets";
    const std::string fonts = test::BuildDir() + "/data/fonts";
    int status[2] = {-1, -1};
    std::string output[2];
    // Two runs side by side: they must not share anything that changes the result.
    std::thread other([&] {
        status[1] = test::RunProgram({mkassets, "--fonts", fonts, "--out", second.Path()}, &output[1]);
    });
    status[0] = test::RunProgram({mkassets, "--fonts", fonts, "--out", first.Path()}, &output[0]);
    other.join();
    ASSERT_EQ(status[0], 0) << output[0];
    ASSERT_EQ(status[1], 0) << output[1];
    for (const char* name : {"vt2h.slb", "fonts.slb", "vtopt.slb"}) {
        SCOPED_TRACE(name);
        const auto a = test::ReadFile(first / name);
        EXPECT_FALSE(a.empty());
        EXPECT_TRUE(a == test::ReadFile(second / name));
        // And the same as the build made.
        EXPECT_TRUE(a == test::ReadFile(DataDir() + "/" + name));
    }
}

TEST(MkassetsTest, ContactSheetAndMockups) {
    test::TempDir out;
    std::filesystem::create_directory(out.Path() / "mock");
    std::string log;
    ASSERT_EQ(test::RunProgram({test::BinDir() + "/mkassets", "--fonts", test::BuildDir() + "/data/fonts",
                                "--contact-sheet", out / "sheet.png", "--mock", out / "mock"},
                               &log),
              0)
        << log;
    RgbImage sheet;
    ASSERT_TRUE(ReadPng(out / "sheet.png", &sheet));
    // Wide enough for the two 800-pixel screens side by side, tall enough for
    // the whole set.
    EXPECT_GE(sheet.width, 1600);
    EXPECT_GE(sheet.height, 2000);
    for (const char* mock :
         {"main.png", "pressed.png", "signin.png", "callsign.png", "message.png", "options.png"}) {
        RgbImage screen;
        ASSERT_TRUE(ReadPng(out / (std::string("mock/") + mock), &screen)) << mock;
        EXPECT_EQ(screen.width, 800);
        EXPECT_EQ(screen.height, 600);
    }
    EXPECT_NE(test::RunProgram(
                  {test::BinDir() + "/mkassets", "--fonts", out / "nowhere", "--out", out.Path()}, &log),
              0);
}

} // namespace
} // namespace vt2
