/*
 * Shows the funnel's health and turns its fall to zero into a single explosion. onFrame decides
 * everything in order: it writes the slider and text, refills the health while the player lies
 * dead, then tests for zero. explode sets isExploded, after which the number, the refill and the
 * explosion no longer run, and books stopExplosion half a second later.
 */
#include "game/enemies/funnelLife.h"

#include <charconv>
#include <cmath>

#include "game/enemies/hazardCalls.h"
#include "game/player/Life.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(funnelLife, SL_FIELDS(funnelLifeSlider, funnelMain, health, explosion, glassFunnel,
                                  glassFunnelBottom, glut, isExploded, barrier, healthSlider, mText,
                                  finalBlockAnim) SL_OPS(stopExplosion))
SL_INSTANCE(funnelLife, inst)

namespace {
constexpr int kDown = Animator::hash("down");
constexpr Vec3 kBlast{20, 0, 0};

// Frees a glass part from the funnel where it stands and throws it.
void fling(GameObject* glass, bool detach) {
    if (!glass) return;
    if (detach) glass->transform().setParent(nullptr, true);
    if (auto* body = glass->getComponent<RigidBody>()) {
        // Forces don't move a kinematic body, so this has to be cleared before the impulse.
        body->isKinematic = false;
        body->addForce(kBlast, ForceMode::Impulse);
    }
}
}  // namespace

void funnelLife::onCreate() {
    claimInstance(inst, *this);
    if (explosion) explosion->stop();
}

void funnelLife::onFirstFrame() {
    isExploded = false;
}

void funnelLife::onFrame() {
    if (healthSlider) healthSlider->setValue(health);
    if (!isExploded && mText) {
        // The health as a whole number; written into the text's own storage.
        char digits[16];
        // Rounds to the nearest whole number, so 0.4 reads as 0 although the explosion waits for 0
        // or less. to_chars writes no terminator; the length comes from end.ptr.
        const auto end =
            std::to_chars(digits, digits + sizeof digits, static_cast<long>(std::lround(health)));
        mText->setText(std::string_view(digits, static_cast<std::size_t>(end.ptr - digits)));
    }
    // Comes before the zero test: a funnel at 0 while the player is dead goes back to 100 instead
    // of exploding.
    if (Life::inst && Life::inst->dead && !isExploded) {
        health = 100;
        if (glassFunnelBottom) glassFunnelBottom->setActive(true);
        if (funnelMain) funnelMain->setActive(true);
    }
    if (health <= 0) {
        // Damage that overshoots, say to -15, is clamped after the slider was written, so the
        // slider gets 0 on the next frame.
        health = 0;
        if (!isExploded) explode();
    }
}

void funnelLife::explode() {
    if (mText) mText->setText("System Down!...");
    isExploded = true;
    if (finalBlockAnim) finalBlockAnim->setBool(kDown, true);
    if (glut) glut->stop();
    fling(glassFunnel.get(), true);
    // Unparented here, so the fling below passes false and skips that step.
    if (glassFunnelBottom) glassFunnelBottom->transform().setParent(nullptr, true);
    if (barrier) barrier->setActive(false);
    fling(glassFunnelBottom.get(), false);
    if (glassFunnelBottom) glassFunnelBottom->setActive(false);
    if (funnelMain) funnelMain->setActive(false);
    // Straight to the engine log, not through the logging gate.
    logInfo("Funnel dead sir");
    if (explosion) explosion->play();
    hazards::playOnPlayer("explosion", this);
    if (auto* hum = getComponent<AudioSource>()) hum->stop();
    callLater("stopExplosion", 0.5f);
}

void funnelLife::stopExplosion() {
    if (explosion) explosion->stop();
}

}  // namespace game
