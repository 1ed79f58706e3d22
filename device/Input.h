#pragma once

// Input events as the display backends deliver them: keys, mouse buttons and
// pointer movement in frame coordinates (pixels of the 800 x 600 frame, not of
// the scaled window), and the few window events the window layer acts on.
//
// Keys carry a virtual-key code with the values the hub's key handling
// compares against (the classic PC virtual-key numbering: letters and digits
// are their upper-case ASCII codes), the single-byte character the key typed
// (0 for keys without one) and the modifier bits held at the time.

#include <cstdint>
#include <string>
#include <string_view>

namespace vt2 {

namespace vk {
inline constexpr int kBack = 0x08;
inline constexpr int kTab = 0x09;
inline constexpr int kReturn = 0x0D;
inline constexpr int kShift = 0x10;
inline constexpr int kControl = 0x11;
inline constexpr int kMenu = 0x12; // Alt
inline constexpr int kPause = 0x13;
inline constexpr int kCapital = 0x14;
inline constexpr int kEscape = 0x1B;
inline constexpr int kSpace = 0x20;
inline constexpr int kPrior = 0x21; // Page Up
inline constexpr int kNext = 0x22;  // Page Down
inline constexpr int kEnd = 0x23;
inline constexpr int kHome = 0x24;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
inline constexpr int kInsert = 0x2D;
inline constexpr int kDelete = 0x2E;
inline constexpr int kNumpad0 = 0x60; // .. kNumpad0 + 9
inline constexpr int kMultiply = 0x6A;
inline constexpr int kAdd = 0x6B;
inline constexpr int kSubtract = 0x6D;
inline constexpr int kDecimal = 0x6E;
inline constexpr int kDivide = 0x6F;
inline constexpr int kF1 = 0x70; // .. kF1 + 11 for F12
inline constexpr int kF2 = 0x71;
inline constexpr int kF10 = 0x79;
inline constexpr int kOemSemicolon = 0xBA;
inline constexpr int kOemPlus = 0xBB;
inline constexpr int kOemComma = 0xBC;
inline constexpr int kOemMinus = 0xBD;
inline constexpr int kOemPeriod = 0xBE;
inline constexpr int kOemSlash = 0xBF;
inline constexpr int kOemBackquote = 0xC0;
inline constexpr int kOemOpenBracket = 0xDB;
inline constexpr int kOemBackslash = 0xDC;
inline constexpr int kOemCloseBracket = 0xDD;
inline constexpr int kOemQuote = 0xDE;
} // namespace vk

// Modifier bits of key and mouse events.
inline constexpr uint32_t kModLeftShift = 1u << 0;
inline constexpr uint32_t kModRightShift = 1u << 1;
inline constexpr uint32_t kModLeftCtrl = 1u << 2;
inline constexpr uint32_t kModRightCtrl = 1u << 3;
inline constexpr uint32_t kModLeftAlt = 1u << 4;
inline constexpr uint32_t kModRightAlt = 1u << 5;
inline constexpr uint32_t kModShift = kModLeftShift | kModRightShift;
inline constexpr uint32_t kModCtrl = kModLeftCtrl | kModRightCtrl;
inline constexpr uint32_t kModAlt = kModLeftAlt | kModRightAlt;

// Mouse button bits; a button event carries the buttons held including the one
// that changed (so it is never 0 for the left or right button).
inline constexpr uint32_t kButtonLeft = 1;
inline constexpr uint32_t kButtonRight = 2;

enum class EventKind : uint8_t {
    KeyDown,
    KeyRepeat,
    KeyUp,
    MouseDown,
    MouseUp,
    MouseMove,
    CloseRequest, // the user asked the window to close (close box, window manager)
    Activated,    // the window got the input focus
    Deactivated,  // the window lost the input focus
    Exposed,      // the window's contents were lost and must be drawn again
};

struct InputEvent {
    EventKind kind = EventKind::MouseMove;
    int x = 0; // pointer events: frame coordinates
    int y = 0;
    uint32_t buttons = 0;
    uint32_t modifiers = 0;
    int virtualKey = 0;
    int character = 0; // 0 .. 255

    bool IsKey() const { return kind <= EventKind::KeyUp; }
    bool IsPointer() const { return kind >= EventKind::MouseDown && kind <= EventKind::MouseMove; }
};

// The virtual key of the key that types character c on a US keyboard, and
// whether Shift is needed for it; 0 for characters no key types.
int VirtualKeyForChar(unsigned char c, bool* needsShift);

// The character a key gives with the modifiers held: printable keys their
// character (upper case with Shift), Return 13, Tab 9, Backspace 8, Escape 27,
// Ctrl with a letter its control code (1 .. 26); 0 otherwise.
int CharacterForKey(int virtualKey, uint32_t modifiers);

// Parses a key description such as "Return", "F2", "a", "ctrl+F2" or
// "shift+Tab" (names and modifier words in any case, joined by "+"). Named
// keys: the letters and digits, F1..F12, Return (Enter), Escape (Esc), Tab,
// BackSpace, Delete, Insert, Home, End, PageUp, PageDown, Left, Right, Up,
// Down, Space, and any single printable character. False when the text names
// no key.
bool ParseKeyName(std::string_view text, int* virtualKey, uint32_t* modifiers);

} // namespace vt2
