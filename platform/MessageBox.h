#pragma once

// Modal message boxes. The display backend installs a handler that shows a real
// box; until then (and in headless runs) the box is written to standard error
// and answered with its default button, or with what VT2_MSGBOX_ANSWER says
// ("ok", "yes", "no" or "cancel").

#include <functional>
#include <string>

namespace vt2 {

enum class MessageBoxButtons { Ok, OkCancel, YesNo };
enum class MessageBoxResult { Ok, Cancel, Yes, No };

MessageBoxResult ShowMessageBox(const std::string& text, const std::string& caption,
                                MessageBoxButtons buttons = MessageBoxButtons::Ok);

using MessageBoxHandler = std::function<MessageBoxResult(const std::string& text, const std::string& caption,
                                                         MessageBoxButtons buttons)>;
// An empty handler restores the standard-error one. Returns the previous handler.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The standard-error box, for backends that cannot show a real one.
MessageBoxResult ConsoleMessageBox(const std::string& text, const std::string& caption,
                                   MessageBoxButtons buttons);

} // namespace vt2
