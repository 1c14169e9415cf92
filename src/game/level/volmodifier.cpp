#include "game/level/volmodifier.h"

#include "platform/Engine.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(volmodifier, SL_FIELDS(vol, customStrength, decrease, increase))

namespace {
constexpr float kThinnest = 0.2f;
constexpr float kThickest = 0.4f;
constexpr float kRate = 0.2f;  // density per second
}  // namespace

void volmodifier::onTriggerEnter(Collider& other) {
    if (!other.transform().compareTag("Player")) return;
    decrease = false;
    increase = true;
}

void volmodifier::onTriggerExit(Collider& other) {
    if (!other.transform().compareTag("Player")) return;
    decrease = true;
    increase = false;
}

void volmodifier::onFrame() {
    if (!vol) return;
    // The bounds are tested before each step, so the density may pass one by a frame's step.
    float& s = vol->densityStrength;
    if (increase && s > kThinnest) s -= kRate * Time::deltaTime();
    if (decrease && s < kThickest) s += kRate * Time::deltaTime();
}

}  // namespace game
