// A list of C++ subscribers to one notification (a widget's value change, a locale change).
// Handlers may subscribe or unsubscribe others, or themselves, while it is being raised:
// removed handlers are not called again, handlers added during a raise wait for the next one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;
    using Id = std::uint32_t;

    Event() = default;
    // Subscribers belong to the notifier they were added to; a copied widget starts with none.
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }

    // `owner` lets a component drop all its handlers at once (removeOwner(this)).
    Id add(Handler h, const void* owner = nullptr) {
        if (!h) return 0;
        const Id id = next_++;
        entries_.push_back(std::make_unique<Entry>(Entry{id, owner, std::move(h), false}));
        return id;
    }
    bool remove(Id id) {
        bool found = false;
        for (auto& e : entries_)
            if (e->id == id && !e->dead) e->dead = found = true;
        settle(found);
        return found;
    }
    void removeOwner(const void* owner) {
        bool found = false;
        for (auto& e : entries_)
            if (e->owner == owner && !e->dead) e->dead = found = true;
        settle(found);
    }
    void clear() {
        for (auto& e : entries_) e->dead = true;
        settle(!entries_.empty());
    }
    std::size_t size() const {
        std::size_t n = 0;
        for (const auto& e : entries_) n += e->dead ? 0 : 1;
        return n;
    }
    bool empty() const { return size() == 0; }

    void invoke(Args... args) {
        ++depth_;
        // Entries live behind pointers, so a handler that subscribes another (and so grows
        // the vector) does not move the function being run.
        const std::size_t n = entries_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Entry* e = entries_[i].get();
            if (!e->dead) e->fn(args...);
        }
        if (--depth_ == 0 && dirty_) compact();
    }

  private:
    struct Entry {
        Id id;
        const void* owner;
        Handler fn;
        bool dead;
    };
    // A handler may be removing itself while it runs: its function stays alive until the
    // outermost raise is over.
    void settle(bool removed) {
        if (!removed) return;
        dirty_ = true;
        if (depth_ == 0) compact();
    }
    void compact() {
        std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->dead; });
        dirty_ = false;
    }

    std::vector<std::unique_ptr<Entry>> entries_;
    Id next_ = 1;
    int depth_ = 0;
    bool dirty_ = false;
};

}  // namespace platform
