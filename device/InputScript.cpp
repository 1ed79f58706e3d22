/*
 * Turns a line-based text script into Commands and then replays them as synthetic input on a
 * DisplayBackend between frames. Parse drops lines it cannot use, records a numbered problem for
 * each, and keeps the rest in order. Step consumes commands from m_next. Pointer and key commands
 * queue events and end the call, so the next frame handles them first. Wait, await and shot fall
 * through to the following command in the same call. m_buttons carries the mouse buttons held
 * across press and release commands. MsUntilDue tells the caller how long to sleep before calling
 * Step again.
 */
#include "device/InputScript.h"

#include "device/Codec.h"
#include "device/Display.h"
#include "platform/Text.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace vt2 {

namespace {

// Only the back strips '\r', which removes the carriage return of CRLF lines.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Splits off the next word (up to a space or tab).
std::string_view NextWord(std::string_view* rest) {
    *rest = Trim(*rest);
    // The word ends at the first space or tab. Whatever follows, separator included, stays in
    // *rest for the next call to trim. An exhausted rest yields an empty word.
    size_t end = 0;
    while (end < rest->size() && (*rest)[end] != ' ' && (*rest)[end] != '\t') {
        ++end;
    }
    const std::string_view word = rest->substr(0, end);
    rest->remove_prefix(end);
    return word;
}

bool ParseInt(std::string_view word, long long low, long long high, long long* value) {
    if (word.empty()) {
        return false;
    }
    long long v = 0;
    const char* end = word.data() + word.size();
    // from_chars rejects a leading '+', so one is skipped here. The check ptr != end rejects
    // partly numeric words such as "12px".
    const auto [ptr, ec] = std::from_chars(word.data() + (word[0] == '+' ? 1 : 0), end, v);
    if (ec != std::errc() || ptr != end || v < low || v > high) {
        return false;
    }
    *value = v;
    return true;
}

// Reads "X Y" into the command; false with *why set otherwise.
bool ParsePoint(std::string_view* rest, InputScript::Command* command, std::string* why) {
    long long x = 0, y = 0;
    const std::string_view wx = NextWord(rest), wy = NextWord(rest);
    if (!ParseInt(wx, -InputScript::kMaxCoordinate, InputScript::kMaxCoordinate, &x) ||
        !ParseInt(wy, -InputScript::kMaxCoordinate, InputScript::kMaxCoordinate, &y)) {
        *why = "expects two whole numbers X Y";
        return false;
    }
    // The range check in ParseInt bounds x and y to plus or minus kMaxCoordinate, so the narrowing
    // to int cannot overflow.
    command->x = static_cast<int>(x);
    command->y = static_cast<int>(y);
    return true;
}

bool FileExists(const std::string& path) {
    struct stat info {};
    // Any successful stat counts as existing, so a directory with the awaited name also satisfies
    // an await.
    return ::stat(path.c_str(), &info) == 0;
}

void PushPointer(DisplayBackend& display, EventKind kind, int x, int y, uint32_t buttons) {
    InputEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.buttons = buttons;
    display.PushEvent(e);
}

void PushKey(DisplayBackend& display, int virtualKey, int character, uint32_t modifiers) {
    InputEvent e;
    e.kind = EventKind::KeyDown;
    e.virtualKey = virtualKey;
    e.character = character;
    e.modifiers = modifiers;
    display.PushEvent(e);
    // The release repeats the key and modifiers but clears the character, so only the press
    // carries typed text.
    e.kind = EventKind::KeyUp;
    e.character = 0;
    display.PushEvent(e);
}

} // namespace

InputScript InputScript::Parse(std::string_view text, std::vector<std::string>* problems) {
    InputScript script;
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        // A last line with no newline is consumed whole, which ends the loop.
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        // Blank and comment lines are counted too, so reported numbers match the file's own lines.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // The text of "type" keeps its spaces, trailing ones included.
        std::string_view raw = line;
        while (!raw.empty() && (raw.front() == ' ' || raw.front() == '\t')) {
            raw.remove_prefix(1);
        }
        line = Trim(line);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::string_view rest = line;
        // Command words are matched case-insensitively, so "CLICK" works.
        const std::string word = ToLowerAscii(NextWord(&rest));
        Command command;
        command.line = lineNumber;
        std::string why;
        bool ok = true;
        if (word == "click" || word == "move") {
            command.op = word == "click" ? Op::Click : Op::Move;
            ok = ParsePoint(&rest, &command, &why);
        } else if (word == "press" || word == "release") {
            command.op = word == "press" ? Op::Press : Op::Release;
            ok = ParsePoint(&rest, &command, &why);
            if (ok) {
                const std::string button = ToLowerAscii(NextWord(&rest));
                // A missing button word, "left" or "1" means the left button.
                if (button.empty() || button == "left" || button == "1") {
                    command.button = kButtonLeft;
                } else if (button == "right" || button == "2") {
                    command.button = kButtonRight;
                } else {
                    ok = false;
                    why = "unknown button '" + button + "' (use left or right)";
                }
            }
        } else if (word == "key") {
            command.op = Op::Key;
            const std::string_view name = NextWord(&rest);
            if (!ParseKeyName(name, &command.virtualKey, &command.modifiers)) {
                ok = false;
                why = name.empty() ? "expects a key name" : "unknown key '" + std::string(name) + "'";
            }
        } else if (word == "type") {
            command.op = Op::Type;
            // Everything after the single separator, spaces included.
            const std::string_view afterWord = raw.substr(4);
            command.text = std::string(afterWord.empty() ? afterWord : afterWord.substr(1));
            if (command.text.empty()) {
                ok = false;
                why = "expects the text to type";
            }
        } else if (word == "wait") {
            command.op = Op::Wait;
            long long ms = 0;
            if (!ParseInt(NextWord(&rest), 0, kMaxWaitMs, &ms)) {
                ok = false;
                why = "expects milliseconds (0 to " + std::to_string(kMaxWaitMs) + ")";
            }
            // The value is stored even when parsing failed, but such a command is dropped below.
            command.waitMs = static_cast<uint32_t>(ms);
        } else if (word == "await") {
            command.op = Op::Await;
            // The file name is the whole trimmed remainder, so names with spaces are allowed.
            // Clearing rest keeps the trailing-text check below from firing.
            command.text = std::string(Trim(rest));
            rest = {};
            if (command.text.empty()) {
                ok = false;
                why = "expects a file name";
            }
        } else if (word == "shot") {
            command.op = Op::Shot;
            command.text = std::string(Trim(rest));
            rest = {};
            if (command.text.empty()) {
                ok = false;
                why = "expects a file name";
            }
        } else if (word == "quit") {
            command.op = Op::Quit;
        } else {
            ok = false;
            why = "unknown command '" + word + "'";
        }
        // Type is exempt here because rest still holds the unconsumed text to type.
        if (ok && command.op != Op::Type && !Trim(rest).empty()) {
            ok = false;
            why = "unexpected '" + std::string(Trim(rest)) + "' at the end";
        }
        if (!ok) {
            if (problems != nullptr) {
                problems->push_back("line " + std::to_string(lineNumber) + ": " + why);
            }
            continue;
        }
        script.m_commands.push_back(std::move(command));
    }
    return script;
}

bool InputScript::Load(const std::string& path, InputScript* script, std::vector<std::string>* problems) {
    // Binary mode keeps carriage returns, which Parse strips itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (problems != nullptr) {
            problems->push_back("cannot read the script '" + path + "'");
        }
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    *script = Parse(text.str(), problems);
    return true;
}

int InputScript::MsUntilDue(uint32_t now) const {
    if (Finished()) {
        return -1;
    }
    if (!m_waiting) {
        const Command& next = m_commands[m_next];
        // Outside a wait the next command is due at once, except an await whose file is still
        // missing, which asks to be polled again in kAwaitPollMs.
        return next.op == Op::Await && !FileExists(next.text) ? kAwaitPollMs : 0;
    }
    // The unsigned difference is read as signed so the millisecond clock may wrap. With m_dueAt =
    // 5 and now = 4294967290, the difference is 11, meaning 11 ms are left.
    const auto left = static_cast<int32_t>(m_dueAt - now);
    return left > 0 ? left : 0;
}

InputScript::Result InputScript::Step(uint32_t now, DisplayBackend& display) {
    while (!Finished()) {
        if (m_waiting) {
            if (static_cast<int32_t>(m_dueAt - now) > 0) {
                return Result::Continue;
            }
            m_waiting = false;
        }
        // An unmet await is not consumed. It stays at m_next and is checked again on each call.
        if (m_commands[m_next].op == Op::Await && !FileExists(m_commands[m_next].text)) {
            return Result::Continue;
        }
        // m_next advances before the command runs, so a command that returns early still runs only
        // once.
        const Command& c = m_commands[m_next++];
        switch (c.op) {
        case Op::Move:
            PushPointer(display, EventKind::MouseMove, c.x, c.y, m_buttons);
            return Result::Continue;
        case Op::Click:
            PushPointer(display, EventKind::MouseMove, c.x, c.y, m_buttons);
            // The left bit is added to the buttons already held. With right held by an earlier
            // press, the down and up events carry 3.
            PushPointer(display, EventKind::MouseDown, c.x, c.y, m_buttons | kButtonLeft);
            PushPointer(display, EventKind::MouseUp, c.x, c.y, m_buttons | kButtonLeft);
            return Result::Continue;
        case Op::Press:
            m_buttons |= c.button;
            // The move reports the buttons as they were before this press, and the down event
            // includes the new button. With right held, pressing left moves with 2, then goes down
            // with 3.
            PushPointer(display, EventKind::MouseMove, c.x, c.y, m_buttons & ~c.button);
            PushPointer(display, EventKind::MouseDown, c.x, c.y, m_buttons);
            return Result::Continue;
        case Op::Release:
            PushPointer(display, EventKind::MouseMove, c.x, c.y, m_buttons);
            // The up event still includes the released button, as Input.h requires, and m_buttons
            // drops it afterwards.
            PushPointer(display, EventKind::MouseUp, c.x, c.y, m_buttons | c.button);
            m_buttons &= ~c.button;
            return Result::Continue;
        case Op::Key:
            // The character comes from the parsed modifiers; "ctrl+a", for example, sends
            // character 1.
            PushKey(display, c.virtualKey, CharacterForKey(c.virtualKey, c.modifiers), c.modifiers);
            return Result::Continue;
        case Op::Type:
            for (const char ch : c.text) {
                bool shift = false;
                const int key = VirtualKeyForChar(static_cast<unsigned char>(ch), &shift);
                // Characters no key types still go out, with virtual key 0 and their own character
                // code.
                PushKey(display, key, static_cast<unsigned char>(ch), shift ? kModLeftShift : 0);
            }
            return Result::Continue;
        case Op::Wait:
            m_waiting = true;
            // The addition may wrap modulo 2^32, which the signed comparison above allows for. A
            // wait of 0 is due at once on the next pass of the loop.
            m_dueAt = now + c.waitMs;
            break;
        case Op::Await:
            break;
        case Op::Shot:
            // Front is null when the display holds no frame, and the shot is then reported and
            // skipped.
            if (display.Front() == nullptr) {
                std::fprintf(stderr, "VT2_SCRIPT line %d: no frame to write to '%s' (no window)\n", c.line,
                             c.text.c_str());
            } else if (!WritePng(*display.Front(), c.text)) {
                std::fprintf(stderr, "VT2_SCRIPT line %d: cannot write '%s'\n", c.line, c.text.c_str());
            }
            break;
        case Op::Quit:
            // m_next has already moved past the quit command, so a final quit leaves the script
            // finished.
            return Result::Quit;
        }
    }
    return Result::Continue;
}

} // namespace vt2
