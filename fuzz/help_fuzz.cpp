// Reads arbitrary bytes as "help.txt". Whatever was read must be a sound tree
// (every name in its list's order found in its map and back, no deeper,
// longer or wider than the limits, numbers held to theirs, fonts of the size
// words); written out again in the file's format it must read back whole and
// equal; and placing any topic's items must give sizes that are never
// negative and places within the limits, the lowest below every item.

#include "hub/options/HelpText.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using vt2::HelpItem;
using vt2::HelpTopic;

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

const char* SizeWord(int font) {
    switch (font) {
    case vt2::kHelpFontSmall:
        return "SMALL";
    case vt2::kHelpFontBig:
        return "BIG";
    case vt2::kHelpFontTable:
        return "TABLE";
    case vt2::kHelpFontNormal:
        return "NORMAL";
    }
    std::abort();
}

std::string RectText(const vt2::Rect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// A name line. A plain name is followed by "=", a separator like a blank, so
// that a topic named "." (read from ".=") is not the end of the list; an
// empty name before TABS is written as "=" for the same reason.
std::string NameLine(const std::string& name, bool tabs) {
    if (tabs) {
        return (name.empty() ? "=" : name) + " TABS\n";
    }
    return name + "=\n";
}

void WriteList(const HelpTopic& list, std::string& out);

void WriteTopic(const HelpTopic& topic, std::string& out) {
    if (!topic.items.empty() || !topic.hasTabs) {
        out += NameLine(topic.name, false);
        for (const HelpItem& item : topic.items) {
            if (item.kind == HelpItem::Kind::Text) {
                out += std::string("TEXT ") + SizeWord(item.font) + " " + RectText(item.rect) + "\n";
                if (!item.text.empty()) {
                    out += item.text + "\n";
                }
                out += ".\n";
            } else if (item.image.empty()) {
                Check(item.rect == vt2::Rect{});
                out += "IMAGE\n";
            } else {
                out += "IMAGE " + item.image + " " + RectText(item.rect) + "\n";
            }
        }
        out += ".\n";
    }
    if (topic.hasTabs) {
        out += NameLine(topic.name, true);
        WriteList(topic, out);
    }
}

void WriteList(const HelpTopic& list, std::string& out) {
    for (const std::string& name : list.order) {
        WriteTopic(*list.Find(name), out);
    }
    out += ".\n";
}

bool Inside(int value, int limit) {
    return value >= -limit && value <= limit;
}

size_t CountTopics(const HelpTopic& topic) {
    size_t count = topic.order.size();
    for (const auto& [name, sub] : topic.subTopics) {
        count += CountTopics(sub);
    }
    return count;
}

void CheckTree(const HelpTopic& topic, int depth) {
    Check(depth <= vt2::kHelpMaxDepth + 1);
    Check(topic.order.size() == topic.subTopics.size());
    Check(topic.order.size() <= vt2::kHelpMaxTopics);
    Check(topic.items.size() <= vt2::kHelpMaxItems);
    Check(topic.hasTabs || topic.subTopics.empty());
    for (size_t i = 0; i < topic.order.size(); ++i) {
        const HelpTopic* sub = topic.At(i);
        Check(sub != nullptr && sub->name == topic.order[i]);
        CheckTree(*sub, depth + 1);
    }
    for (const HelpItem& item : topic.items) {
        for (int value : {item.rect.left, item.rect.top, item.rect.right, item.rect.bottom}) {
            Check(Inside(value, vt2::kHelpMaxCoordinate));
        }
        Check(item.font == 1 || item.font == 5 || item.font == 7 || item.font == 8);
        Check(item.image.find_first_of("\r\n ") == std::string::npos);
        Check(item.text.find('\r') == std::string::npos);
        Check(item.text.size() <= vt2::kHelpMaxTextBytes);
    }

    // Texts need a height from their length; pictures named with an even
    // length load at a size taken from the name.
    for (int frameWidth : {0, 740, 5}) {
        const vt2::HelpLayout layout = vt2::PlaceHelpItems(
            topic.items, frameWidth,
            [](const HelpItem& text, int width) {
                Check(width >= 1);
                return static_cast<int>(text.text.size() * 17 / static_cast<size_t>(width) + 1) * 17;
            },
            [](const std::string& file, int* width, int* height) {
                if (file.size() % 2 != 0) {
                    return false;
                }
                *width = static_cast<int>(file.size()) * 1000;
                *height = static_cast<int>(file.size()) * 7919;
                return true;
            });
        Check(layout.places.size() == topic.items.size());
        for (const vt2::Rect& place : layout.places) {
            Check(place.Width() >= 0 && place.Height() >= 0);
            for (int value : {place.left, place.top, place.right, place.bottom}) {
                Check(Inside(value, vt2::kHelpMaxExtent));
            }
            Check(place.bottom <= layout.lowest || place == vt2::Rect{});
        }
    }
}

bool SameTree(const HelpTopic& a, const HelpTopic& b) {
    if (a.name != b.name || a.hasTabs != b.hasTabs || a.order != b.order ||
        a.items.size() != b.items.size()) {
        return false;
    }
    for (size_t i = 0; i < a.items.size(); ++i) {
        const HelpItem& x = a.items[i];
        const HelpItem& y = b.items[i];
        if (x.kind != y.kind || !(x.rect == y.rect) || x.text != y.text || x.font != y.font ||
            x.image != y.image) {
            return false;
        }
    }
    for (size_t i = 0; i < a.order.size(); ++i) {
        if (!SameTree(*a.At(i), *b.At(i))) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vt2::HelpParseResult help = vt2::ParseHelpText(text);
    Check(help.valid == (help.errorLine == 0));
    Check(help.top.hasTabs && help.top.items.empty());
    CheckTree(help.top, 0);
    Check(CountTopics(help.top) <= vt2::kHelpMaxTotalTopics);

    std::string written;
    WriteList(help.top, written);
    const vt2::HelpParseResult again = vt2::ParseHelpText(written);
    Check(again.valid);
    Check(SameTree(help.top, again.top));
    return 0;
}
