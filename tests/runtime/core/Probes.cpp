/*
 * Recorder's hooks write name-prefixed entries to one shared list, and describe publishes the
 * fields and the op that scene files and callLater reach by name.
 */
#include "runtime/core/Probes.h"

namespace probes {

std::vector<std::string>& journal() {
    // Built on first use and kept between tests, so clear it before comparing.
    static std::vector<std::string> j;
    return j;
}

void Recorder::note(const char* what) {
    journal().push_back(name() + ":" + what);
}

void Recorder::describe(platform::TypeBuilder& t) {
    t.field("value", &Recorder::value)
        .field("speed", &Recorder::speed)
        .field("label", &Recorder::label)
        .field("target", &Recorder::target)
        .field("peer", &Recorder::peer)
        .field("targets", &Recorder::targets)
        .op("ping", &Recorder::ping);
}
SL_REGISTER(Recorder)

void Plain::describe(platform::TypeBuilder& t) {
    t.field("weight", &Plain::weight);
}
SL_REGISTER(Plain)

}  // namespace probes
