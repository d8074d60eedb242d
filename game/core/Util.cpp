// The content-error dialog of the game build.
#include "game/core/Util.h"

#include "platform/log/Log.h"

namespace {
// The string is built on first use, and the writer and the reader below share this one copy.
std::string& LastMessage() {
    static std::string message;
    return message;
}
}  // namespace

void Util::EditorDisplayDialog(const std::string& message, const std::string& title,
                               const std::function<void()>&, const std::function<void()>&) {
    LastMessage() = message;
    // Title "A" and message "b" are logged as "A: b".
    platform::Log::Warning(title.empty() ? message : title + ": " + message);
}

const std::string& Util::LastDialogMessage() { return LastMessage(); }
