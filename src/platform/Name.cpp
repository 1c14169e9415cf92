#include "platform/Name.h"

#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace platform {

namespace {

struct InternTable {
    std::mutex mutex;
    // A deque never relocates its elements, so each string (and its inline buffer) stays
    // where it is and the views handed out stay valid for the whole run.
    std::deque<std::string> storage;
    std::unordered_map<std::string_view, std::string_view> index;
};

InternTable& table() {
    static InternTable* t = new InternTable;  // never destroyed: Names outlive statics
    return *t;
}

}  // namespace

Name Name::intern(std::string_view text) {
    InternTable& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.index.find(text);
    if (it == t.index.end()) {
        std::string_view stored = t.storage.emplace_back(text);
        it = t.index.emplace(stored, stored).first;
    }
    return Name(it->second, hashName(it->second));
}

}  // namespace platform
