#include "game/story/rain.h"

#include "game/enemies/hazardCalls.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"

using namespace platform;

namespace game {

SL_DESCRIBE(RainScript, SL_FIELDS(rainInt, rain) SL_OPS(stopRain))
SL_DESCRIBE(RainControl, SL_FIELDS(rain, rainStopped, rainSound))
SL_DESCRIBE(RainSc, SL_FIELDS(rain) SL_OPS(stopRain))

namespace {
const int kFadeRain = Animator::hash("FadeRain");

AudioSource* soundOf(const Ref<GameObject>& holder) {
    return holder ? holder->getComponent<AudioSource>() : nullptr;
}
}  // namespace

void RainScript::onFirstFrame() {
    rain = getComponent<ParticleSystem>();
}

void RainScript::stopRain() {
    Prefs::setInt("rainInt", 1);
}

void RainControl::onFirstFrame() {
    rainStopped = Prefs::getInt("rainStopped", 0);
    if (rainStopped == 1) {
        // Stopped on an earlier visit: it stays stopped to the eye as well as to the ear.
        if (Animator* anim = rain ? rain->getComponent<Animator>() : nullptr) anim->play(kFadeRain);
    }
    AudioSource* sound = soundOf(rainSound);
    if (!sound) {
        logError("RainControl: no rain sound set");
        return;
    }
    // A rain stopped on an earlier visit stays silent.
    if (rainStopped != 1) sound->setEnabled(true);
}

void RainControl::onTriggerEnter(Collider& other) {
    if (!hazards::isPlayer(other)) return;
    Prefs::setInt("rainStopped", 1);
    Prefs::save();  // for good, even if the game never quits cleanly
    rainStopped = 1;
    if (Animator* anim = rain ? rain->getComponent<Animator>() : nullptr)
        anim->play(kFadeRain);
    else
        logError("RainControl: no rain animator set");
    if (AudioSource* sound = soundOf(rainSound)) sound->volume = 0;
}

void RainSc::onFirstFrame() {
    rain = getComponent<ParticleSystem>();
}

void RainSc::stopRain() {
    if (rain) rain->stop();
}

}  // namespace game
