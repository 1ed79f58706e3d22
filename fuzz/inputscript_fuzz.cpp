// Reads arbitrary bytes as an input script and runs it against a headless
// display, draining the events it queues. Scripts with a shot are only parsed:
// a shot would write a file of any name.

#include "device/Display.h"
#include "device/InputScript.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto display = vt2::CreateHeadlessDisplay();
    std::vector<std::string> problems;
    vt2::InputScript script =
        vt2::InputScript::Parse(std::string_view(reinterpret_cast<const char*>(data), size), &problems);
    for (const auto& command : script.Commands()) {
        if (command.op == vt2::InputScript::Op::Shot) {
            return 0;
        }
    }
    uint32_t now = 0;
    for (int step = 0; step < 10000 && !script.Finished(); ++step) {
        if (script.Step(now, *display) == vt2::InputScript::Result::Quit) {
            break;
        }
        const int due = script.MsUntilDue(now);
        now += due > 0 ? static_cast<uint32_t>(due) : 1u;
        vt2::InputEvent event;
        while (display->NextEvent(&event)) {
        }
    }
    return 0;
}
