// The log service is built in its own folder; until it is part of the engine this program is
// linked with, a weak stand-in keeps the store's error lines visible on stderr. The real
// definition replaces it as soon as both are linked together.
#include <cstdio>

#include "platform/Log.h"

namespace platform {

[[gnu::weak]] void log(LogLevel level, std::string_view message) {
    static const char* const names[] = {"INFO", "WARNING", "ERROR"};
    std::fprintf(stderr, "%s %.*s\n", names[static_cast<int>(level)], static_cast<int>(message.size()),
                 message.data());
}

}  // namespace platform
