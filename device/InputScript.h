#pragma once

// Scripted input for tests and demos (VT2_SCRIPT=file): one command a line,
//
//   click X Y               move there, press and release the left button
//   press X Y [BUTTON]      move there and press BUTTON (left or right; left if omitted)
//   release X Y [BUTTON]    move there and release it
//   move X Y                move the pointer
//   key NAME                press and release a key ("Return", "F2", "ctrl+F2", "a"; see ParseKeyName)
//   type TEXT               type the rest of the line, one key per character
//   wait MS                 let MS milliseconds pass before the next command
//   await FILE              hold the rest until FILE exists (a test creates it once
//                           the program reached the state it waits for)
//   shot FILE.png           write the frame as last presented to a PNG file
//   quit                    end the program
//
// Coordinates are frame pixels. Blank lines and lines starting with "#" are
// ignored; a line that cannot be understood is reported (with its number) and
// skipped, and never stops the rest of the script.
//
// The framework runs the script between frames: input commands go into the
// display's event queue and end the step, so that the next frame has handled
// them before a following "shot" looks at the screen.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vt2 {

class DisplayBackend;

class InputScript {
public:
    enum class Op : uint8_t { Click, Press, Release, Move, Key, Type, Wait, Await, Shot, Quit };
    struct Command {
        Op op = Op::Quit;
        int line = 0;
        int x = 0;
        int y = 0;
        uint32_t button = 0;
        int virtualKey = 0;
        uint32_t modifiers = 0;
        uint32_t waitMs = 0;
        std::string text; // type: the text; shot, await: the file
    };

    static constexpr int kMaxCoordinate = 100000;
    static constexpr uint32_t kMaxWaitMs = 3600000;
    // How often an "await" looks for its file.
    static constexpr int kAwaitPollMs = 10;

    // Reads a script; every line that cannot be used is described in *problems
    // ("line 3: unknown command 'clik'") and left out.
    static InputScript Parse(std::string_view text, std::vector<std::string>* problems);
    // The same from a file; false (with a problem) when it cannot be read.
    static bool Load(const std::string& path, InputScript* script, std::vector<std::string>* problems);

    const std::vector<Command>& Commands() const { return m_commands; }

    enum class Result : uint8_t { Continue, Quit };
    // Runs the commands that are due at `now`. Failures (a shot that cannot be
    // written) are reported on standard error and the script goes on.
    Result Step(uint32_t now, DisplayBackend& display);
    // Milliseconds until the next command is due: 0 when one is due now, -1
    // when the script is finished; an "await" whose file is missing is looked
    // at again after kAwaitPollMs.
    int MsUntilDue(uint32_t now) const;
    bool Finished() const { return m_next >= m_commands.size(); }

private:
    std::vector<Command> m_commands;
    size_t m_next = 0;
    uint32_t m_dueAt = 0;
    bool m_waiting = false;
    uint32_t m_buttons = 0;
};

} // namespace vt2
