/*
 * Routes every message box through one replaceable handler. Until a handler is set, a console
 * version prints the box to standard error and answers it at once without reading input.
 */
#include "platform/MessageBox.h"

#include "platform/Text.h"

#include <cstdio>
#include <cstdlib>

namespace vt2 {

namespace {
MessageBoxHandler& Handler() {
    static MessageBoxHandler handler;
    return handler;
}
} // namespace

MessageBoxResult ConsoleMessageBox(const std::string& text, const std::string& caption,
                                   MessageBoxButtons buttons) {
    // The default answer is Yes for YesNo and Ok otherwise. A preset, compared without case, is
    // taken only when it fits the buttons: "NO" answers a YesNo box, but "cancel" is ignored for
    // an Ok box.
    MessageBoxResult answer =
        buttons == MessageBoxButtons::YesNo ? MessageBoxResult::Yes : MessageBoxResult::Ok;
    if (const char* preset = std::getenv("VT2_MSGBOX_ANSWER")) {
        const std::string wanted = ToLowerAscii(preset);
        if (buttons == MessageBoxButtons::YesNo && (wanted == "yes" || wanted == "no")) {
            answer = wanted == "yes" ? MessageBoxResult::Yes : MessageBoxResult::No;
        } else if (buttons == MessageBoxButtons::OkCancel && (wanted == "ok" || wanted == "cancel")) {
            answer = wanted == "ok" ? MessageBoxResult::Ok : MessageBoxResult::Cancel;
        }
    }
    // These names are indexed by the enum's value, so they must stay in the order Ok, Cancel, Yes,
    // No.
    static const char* const kNames[] = {"Ok", "Cancel", "Yes", "No"};
    std::fprintf(stderr, "[message box] %s: %s -> %s\n", caption.c_str(), text.c_str(),
                 kNames[static_cast<int>(answer)]);
    return answer;
}

MessageBoxResult ShowMessageBox(const std::string& text, const std::string& caption,
                                MessageBoxButtons buttons) {
    if (auto& handler = Handler()) {
        return handler(text, caption, buttons);
    }
    return ConsoleMessageBox(text, caption, buttons);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    MessageBoxHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

} // namespace vt2
