/*
 * Keeps the touch switch and a movement vector, which static getters read through one shared
 * instance. Until an adapter's first frame sets that instance, they report touch as inactive and a
 * default vector.
 */
#include "input/MobileInputAdapter.h"

using namespace platform;

namespace game {

Ref<MobileInputAdapter> MobileInputAdapter::instance;

void MobileInputAdapter::describe(TypeBuilder& t) {
    t.field("autoDetectMobile", &MobileInputAdapter::autoDetectMobile)
        .field("useMobileInput", &MobileInputAdapter::useMobileInput)
        .field("movementInput", &MobileInputAdapter::movementInput);
}
SL_REGISTER(MobileInputAdapter)
static const bool g_adapterInstance =
    registerStatic("MobileInputAdapter.instance", &MobileInputAdapter::instance);

void MobileInputAdapter::onCreate() {
    // No device test is made here; with autoDetectMobile false, useMobileInput keeps the value it
    // already had.
    if (autoDetectMobile) useMobileInput = true;
}

void MobileInputAdapter::onFirstFrame() {
    instance = this;
}

bool MobileInputAdapter::IsMobileInputActive() {
    MobileInputAdapter* a = instance.get();
    return a && a->useMobileInput;
}

Vec2 MobileInputAdapter::GetStaticMovementInput() {
    MobileInputAdapter* a = instance.get();
    return a ? a->movementInput : Vec2();
}

}  // namespace game
