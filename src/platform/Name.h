// Names hashed once: operation names for delayed calls, animator parameters, sounds.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Math.h"

namespace platform {

class Name {
  public:
    constexpr Name() = default;
    // A literal keeps its own storage; the hash folds at compile time.
    constexpr Name(const char* literal) : text_(literal), hash_(hashName(literal)) {}
    // Any other text is interned so the Name can outlive it.
    static Name intern(std::string_view text);

    constexpr std::uint32_t hash() const { return hash_; }
    constexpr std::string_view text() const { return text_; }
    constexpr bool empty() const { return text_.empty(); }
    friend constexpr bool operator==(Name a, Name b) {
        return a.hash_ == b.hash_ && a.text_ == b.text_;
    }

  private:
    constexpr Name(std::string_view text, std::uint32_t h) : text_(text), hash_(h) {}
    std::string_view text_;
    std::uint32_t hash_ = 0;
};

}  // namespace platform
