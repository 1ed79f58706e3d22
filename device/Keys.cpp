/*
 * Translates between typed characters, virtual-key codes and key names such as "ctrl+shift+f5".
 * VirtualKeyForChar maps a character to its key and whether Shift is needed, and CharacterForKey
 * goes the other way given modifier bits. ParseKeyName strips modifier words off a name, then
 * resolves the rest as one character through VirtualKeyForChar, or through the named-key table and
 * F1..F12. The punctuation and shifted-digit tables serve both directions, so editing an entry
 * changes typing and decoding together.
 */
#include "device/Input.h"

#include "platform/Text.h"

#include <array>
#include <cstdlib>

namespace vt2 {

namespace {

struct PunctuationKey {
    int virtualKey;
    char plain;
    char shifted;
};

constexpr std::array<PunctuationKey, 11> kPunctuation = {{
    {vk::kOemSemicolon, ';', ':'},
    {vk::kOemPlus, '=', '+'},
    {vk::kOemComma, ',', '<'},
    {vk::kOemMinus, '-', '_'},
    {vk::kOemPeriod, '.', '>'},
    {vk::kOemSlash, '/', '?'},
    {vk::kOemBackquote, '`', '~'},
    {vk::kOemOpenBracket, '[', '{'},
    {vk::kOemBackslash, '\\', '|'},
    {vk::kOemCloseBracket, ']', '}'},
    {vk::kOemQuote, '\'', '"'},
}};

// Shift with the digit keys 0..9 on a US keyboard.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

struct NamedKey {
    const char* name;
    int virtualKey;
};

// Names are matched after lower-casing, so lookup ignores case; several names may share one key,
// as "enter" and "return" do.
constexpr std::array<NamedKey, 20> kNamedKeys = {{
    {"return", vk::kReturn}, {"enter", vk::kReturn},   {"escape", vk::kEscape}, {"esc", vk::kEscape},
    {"tab", vk::kTab},       {"backspace", vk::kBack}, {"delete", vk::kDelete}, {"del", vk::kDelete},
    {"insert", vk::kInsert}, {"home", vk::kHome},      {"end", vk::kEnd},       {"pageup", vk::kPrior},
    {"pagedown", vk::kNext}, {"left", vk::kLeft},      {"right", vk::kRight},   {"up", vk::kUp},
    {"down", vk::kDown},     {"space", vk::kSpace},    {"pause", vk::kPause},   {"capslock", vk::kCapital},
}};

} // namespace

// Returns 0 and reports no Shift for a character with no key here. Lower-case letters map to the
// upper-case key code without Shift, e.g. 'q' gives 'Q'.
int VirtualKeyForChar(unsigned char c, bool* needsShift) {
    bool shift = false;
    int key = 0;
    if (c >= 'a' && c <= 'z') {
        key = c - 'a' + 'A';
    } else if (c >= 'A' && c <= 'Z') {
        key = c;
        shift = true;
    } else if (c >= '0' && c <= '9') {
        key = c;
    } else if (c == ' ') {
        key = vk::kSpace;
    } else if (c == '\r' || c == '\n') {
        key = vk::kReturn;
    } else if (c == '\t') {
        key = vk::kTab;
    } else if (c == '\b') {
        key = vk::kBack;
    } else if (c == 27) {
        key = vk::kEscape;
    } else {
        // Both tables are scanned in full and a later match overwrites an earlier one; e.g. '?'
        // matches the shifted side of kOemSlash and gives that key with Shift, while '=' gives
        // kOemPlus without it.
        for (int digit = 0; digit < 10; ++digit) {
            if (kShiftedDigits[digit] == c) {
                key = '0' + digit;
                shift = true;
            }
        }
        for (const PunctuationKey& p : kPunctuation) {
            if (p.plain == c || p.shifted == c) {
                key = p.virtualKey;
                shift = p.shifted == c;
            }
        }
    }
    if (needsShift != nullptr) {
        *needsShift = key != 0 && shift;
    }
    return key;
}

// Ctrl with a letter gives its control code, e.g. Ctrl+C gives 'C' - 'A' + 1 = 3, and Shift is
// then ignored.
int CharacterForKey(int virtualKey, uint32_t modifiers) {
    const bool shift = (modifiers & kModShift) != 0;
    const bool ctrl = (modifiers & kModCtrl) != 0;
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        if (ctrl) {
            return virtualKey - 'A' + 1;
        }
        return shift ? virtualKey : virtualKey - 'A' + 'a';
    }
    // These four keys give their control characters whatever the modifiers, so they are checked
    // before the Ctrl test turns everything else into 0.
    switch (virtualKey) {
    case vk::kReturn:
        return 13;
    case vk::kTab:
        return 9;
    case vk::kBack:
        return 8;
    case vk::kEscape:
        return 27;
    default:
        break;
    }
    if (ctrl) {
        return 0;
    }
    if (virtualKey >= '0' && virtualKey <= '9') {
        // E.g. Shift with '2' reads kShiftedDigits[2] and gives '@'.
        return shift ? kShiftedDigits[virtualKey - '0'] : virtualKey;
    }
    if (virtualKey == vk::kSpace) {
        return ' ';
    }
    // Numpad digits and operators ignore Shift.
    if (virtualKey >= vk::kNumpad0 && virtualKey <= vk::kNumpad0 + 9) {
        return '0' + virtualKey - vk::kNumpad0;
    }
    switch (virtualKey) {
    case vk::kMultiply:
        return '*';
    case vk::kAdd:
        return '+';
    case vk::kSubtract:
        return '-';
    case vk::kDecimal:
        return '.';
    case vk::kDivide:
        return '/';
    default:
        break;
    }
    for (const PunctuationKey& p : kPunctuation) {
        if (p.virtualKey == virtualKey) {
            return shift ? p.shifted : p.plain;
        }
    }
    return 0;
}

bool ParseKeyName(std::string_view text, int* virtualKey, uint32_t* modifiers) {
    uint32_t mods = 0;
    // Modifier words come first; a lone "+" (or a trailing one, "ctrl++") is the plus key.
    for (;;) {
        // Each pass strips one "word+" prefix, and any unrecognised word makes the whole name
        // fail; "ctrl++" strips "ctrl+" and then stops because the remaining plus sits at index 0.
        const size_t plus = text.find('+');
        if (plus == std::string_view::npos || plus == 0 || plus + 1 == text.size()) {
            break;
        }
        const std::string word = ToLowerAscii(text.substr(0, plus));
        if (word == "ctrl" || word == "control") {
            mods |= kModLeftCtrl;
        } else if (word == "shift") {
            mods |= kModLeftShift;
        } else if (word == "alt") {
            mods |= kModLeftAlt;
        } else {
            return false;
        }
        text.remove_prefix(plus + 1);
    }
    if (text.empty()) {
        return false;
    }
    int key = 0;
    // A single character keeps its case and may add Shift by itself, so "A" and "shift+a" both
    // give 'A' with the left Shift bit, and "ctrl++" gives kOemPlus with Ctrl and Shift.
    if (text.size() == 1) {
        bool shift = false;
        key = VirtualKeyForChar(static_cast<unsigned char>(text[0]), &shift);
        if (shift) {
            mods |= kModLeftShift;
        }
    } else {
        const std::string name = ToLowerAscii(text);
        for (const NamedKey& named : kNamedKeys) {
            if (name == named.name) {
                key = named.virtualKey;
            }
        }
        // Function keys are "f" followed by one or two digits naming 1 to 12: "f5" gives kF1 + 4,
        // while "f0" and "f13" fail.
        if (key == 0 && name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
            const std::string digits = name.substr(1);
            if (digits.find_first_not_of("0123456789") == std::string::npos) {
                const int n = std::atoi(digits.c_str());
                if (n >= 1 && n <= 12) {
                    key = vk::kF1 + n - 1;
                }
            }
        }
    }
    // The outputs are written only on success.
    if (key == 0) {
        return false;
    }
    *virtualKey = key;
    *modifiers = mods;
    return true;
}

} // namespace vt2
