/*
 * Formats a fatal message into a fixed buffer and passes it to the installed handler, or to a
 * message box when none is set. It then flushes every open C output stream and ends the process
 * with _Exit, which skips static destructors and atexit handlers.
 */
#include "framework/Fatal.h"

#include "platform/MessageBox.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace vt2 {

namespace {

FatalErrorHandler& Handler() {
    static FatalErrorHandler handler;
    return handler;
}

} // namespace

void FatalError(const char* format, ...) {
    char text[1024] = "Unknown fatal error!";
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
    }
    if (Handler()) {
        Handler()(text);
    } else {
        ShowMessageBox(text, "Error");
    }
    std::fflush(nullptr);
    std::_Exit(kFatalExitCode);
}

FatalErrorHandler SetFatalErrorHandler(FatalErrorHandler handler) {
    FatalErrorHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

} // namespace vt2
