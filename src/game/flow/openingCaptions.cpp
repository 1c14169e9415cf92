/*
 * nextCaption advances the line index and zeroes a timer; onLateFrame turns that timer into the
 * text's opacity.
 */
#include "game/flow/openingCaptions.h"

#include <algorithm>

#include "platform/Engine.h"

using namespace platform;

namespace game {

SL_DESCRIBE(openingCaptions, SL_FIELDS(caption, lines, fadeSeconds, shown) SL_OPS(nextCaption))

void openingCaptions::nextCaption() {
    // The size is cast because shown starts at -1; an empty list gives 0 >= 0 and returns.
    if (shown + 1 >= static_cast<int>(lines.size())) return;  // the last line stays
    ++shown;
    shownFor_ = 0;
    if (caption) caption->text = lines[static_cast<std::size_t>(shown)];
}

void openingCaptions::onLateFrame() {
    if (!caption) return;
    if (shown < 0) {
        caption->colour.a = 0;
        return;
    }
    shownFor_ += Time::deltaTime();
    caption->colour.a = fadeSeconds > 0 ? std::min(1.0f, shownFor_ / fadeSeconds) : 1.0f;
}

}  // namespace game
