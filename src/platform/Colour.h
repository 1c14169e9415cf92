// An RGBA colour, components 0..1, stored in scene files as {"r","g","b","a"}.
#pragma once

#include "platform/Registry.h"

namespace platform {

struct Colour {
    SL_RECORD(Colour)
    float r = 1, g = 1, b = 1, a = 1;

    friend bool operator==(const Colour&, const Colour&) = default;
};

inline void Colour::describeRecord(TypeBuilder& t) {
    t SL_FIELDS(r, g, b, a);
}

}  // namespace platform
