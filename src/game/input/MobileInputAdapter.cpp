/*
 * Subscribes to the touch recognizer while enabled and passes on what it hears in three ways.
 * Jump, crouch, climb and grab gestures call the player's singletons at once, provided the action
 * set names the action; movement is stored for polling; fire, interact and weapon swap raise
 * static flags that the getters read and lower. onCreate must settle which recognizer to use
 * before onEnable subscribes, and onDisable removes the subscriptions by owner.
 */
#include "game/input/MobileInputAdapter.h"

#include "game/input/MobileInputManager.h"
#include "game/player/Life.h"
#include "game/player/climbsys.h"

using namespace platform;

namespace game {

SL_INSTANCE(MobileInputAdapter, instance)
bool MobileInputAdapter::fireInputThisFrame = false;
bool MobileInputAdapter::interactInputThisFrame = false;
bool MobileInputAdapter::weaponSwapInputThisFrame = false;

// The operations are static functions, for on-screen controls bound in scene data.
SL_DESCRIBE(
    MobileInputAdapter,
    SL_FIELDS(playerInput, mobileInputManager, autoDetectMobile, useMobileInput, movementInput)
        .op(
            "TriggerInteract", [](Component&, const OpArg&) { TriggerInteract(); }, ArgKind::None)
        .op(
            "SetFireInput", [](Component&, const OpArg& a) { SetFireInput(a.b); }, ArgKind::Bool)
        .op(
            "SetWeaponSwapInput", [](Component&, const OpArg& a) { SetWeaponSwapInput(a.b); },
            ArgKind::Bool))
static const bool g_adapterStatics = registerStatic("MobileInputAdapter.fireInputThisFrame",
                                                    &MobileInputAdapter::fireInputThisFrame) &&
                                     registerStatic("MobileInputAdapter.interactInputThisFrame",
                                                    &MobileInputAdapter::interactInputThisFrame) &&
                                     registerStatic("MobileInputAdapter.weaponSwapInputThisFrame",
                                                    &MobileInputAdapter::weaponSwapInputThisFrame);

void MobileInputAdapter::onCreate() {
    // The flag alone decides: a scene that wants keyboard movement must clear autoDetectMobile,
    // since clearing only useMobileInput is overridden here.
    if (autoDetectMobile) useMobileInput = true;
    if (!playerInput) playerInput = gameObject().getComponent<PlayerInput>();
    // A recognizer the scene gives while another is registered is a duplicate that removes
    // itself as it is created: listening to it would leave touch dead for the whole scene.
    if (mobileInputManager && MobileInputManager::inst &&
        mobileInputManager.get() != MobileInputManager::inst.get())
        mobileInputManager = MobileInputManager::inst.get();
    if (!mobileInputManager) {
        // The registered recognizer first: a duplicate placed in a new scene removes itself.
        mobileInputManager = MobileInputManager::inst ? MobileInputManager::inst.get()
                                                      : findFirst<MobileInputManager>();
    }
    // Last resort, with touch on and no recognizer found: make one. It has to exist by the time
    // onEnable runs, which returns without subscribing when the reference is empty.
    if (!mobileInputManager && useMobileInput) {
        GameObject* go = createObject("MobileInputManager");
        mobileInputManager = go->addComponent<MobileInputManager>();
    }
}

void MobileInputAdapter::onEnable() {
    MobileInputManager* m = mobileInputManager.get();
    // useMobileInput is read only at this moment; raising it later subscribes nothing until the
    // component is enabled again.
    if (!m || !useMobileInput) return;
    // Handlers check that this adapter still lives: a recognizer outlives every scene.
    Ref<MobileInputAdapter> self(this);
    auto call = [self](void (MobileInputAdapter::*fn)()) {
        return [self, fn] {
            if (MobileInputAdapter* a = self.get()) (a->*fn)();
        };
    };
    // The last argument is the owner key of the subscription. onDisable hands the same pointer to
    // removeOwner, so a listener added under another key would stay behind.
    m->OnMovementInput.add(
        [self](Vec2 v) {
            if (MobileInputAdapter* a = self.get()) a->HandleMovementInput(v);
        },
        this);
    m->OnJumpInput.add(call(&MobileInputAdapter::HandleJumpInput), this);
    m->OnCrouchInput.add(call(&MobileInputAdapter::HandleCrouchInput), this);
    m->OnClimbInput.add(call(&MobileInputAdapter::HandleClimbInput), this);
    m->OnGrabInput.add(call(&MobileInputAdapter::HandleGrabInput), this);
    m->OnGrabReleaseInput.add(call(&MobileInputAdapter::HandleGrabReleaseInput), this);
    m->OnInteractInput.add(call(&MobileInputAdapter::HandleInteractInput), this);
    m->OnFireInput.add(call(&MobileInputAdapter::HandleFireInput), this);
    m->OnWeaponSwapInput.add(call(&MobileInputAdapter::HandleWeaponSwapInput), this);
}

void MobileInputAdapter::onFirstFrame() {
    // Until this has run, the static queries see whatever adapter was registered before; with none
    // they answer false and a zero vector.
    claimInstance(instance, *this);
}

void MobileInputAdapter::onDisable() {
    MobileInputManager* m = mobileInputManager.get();
    // useMobileInput is not tested here, so subscriptions made while it was on are still removed
    // if it has been cleared since.
    if (!m) return;
    m->OnMovementInput.removeOwner(this);
    m->OnJumpInput.removeOwner(this);
    m->OnCrouchInput.removeOwner(this);
    m->OnClimbInput.removeOwner(this);
    m->OnGrabInput.removeOwner(this);
    m->OnGrabReleaseInput.removeOwner(this);
    m->OnInteractInput.removeOwner(this);
    m->OnFireInput.removeOwner(this);
    m->OnWeaponSwapInput.removeOwner(this);
}

bool MobileInputAdapter::IsMobileInputActive() {
    MobileInputAdapter* a = instance.get();
    return a && a->useMobileInput;
}

Vec2 MobileInputAdapter::GetStaticMovementInput() {
    MobileInputAdapter* a = instance.get();
    return a ? a->movementInput : Vec2();
}

// Reading consumes the flag: of two readers in one frame the second gets false. No frame end
// lowers an unread flag, so a press waits until someone asks, and two presses before that count as
// one.
bool MobileInputAdapter::GetFireInput() {
    const bool v = fireInputThisFrame;
    fireInputThisFrame = false;
    return v;
}
void MobileInputAdapter::SetFireInput(bool value) {
    fireInputThisFrame = value;
}
void MobileInputAdapter::TriggerInteract() {
    interactInputThisFrame = true;
}
bool MobileInputAdapter::GetInteractInput() {
    const bool v = interactInputThisFrame;
    interactInputThisFrame = false;
    return v;
}
void MobileInputAdapter::SetWeaponSwapInput(bool value) {
    weaponSwapInputThisFrame = value;
}
bool MobileInputAdapter::GetWeaponSwapInput() {
    const bool v = weaponSwapInputThisFrame;
    weaponSwapInputThisFrame = false;
    return v;
}

// A missing component, a missing action set and an unknown name all give false, and the gesture is
// then dropped without a message.
bool MobileInputAdapter::allowed(std::string_view action) const {
    PlayerInput* pi = playerInput.get();
    if (!pi) return false;
    InputActionAsset* set = pi->actions();
    return set && set->findAction(action) != nullptr;
}

void MobileInputAdapter::HandleMovementInput(Vec2 v) {
    movementInput = v;
}

void MobileInputAdapter::HandleJumpInput() {
    if (allowed("jump") && Life::inst) Life::inst->jump();
}
void MobileInputAdapter::HandleCrouchInput() {
    // The name is matched as text at run time: this spelling has to equal the one in the action
    // set, or crouching stops with no error.
    if (allowed("onCrounch") && Life::inst) Life::inst->onChrounch();
}
void MobileInputAdapter::HandleClimbInput() {
    if (allowed("climb") && climbsys::inst) climbsys::inst->climb();
}
void MobileInputAdapter::HandleGrabInput() {
    if (allowed("Pull") && Life::inst) Life::inst->pull();
}
void MobileInputAdapter::HandleGrabReleaseInput() {
    if (allowed("pulloff") && Life::inst) Life::inst->pulloff();
}
void MobileInputAdapter::HandleInteractInput() {
    if (allowed("interact")) interactInputThisFrame = true;
}
// Fire and weapon swap skip the allowed test, so they are raised even with no PlayerInput;
// interact needs its action.
void MobileInputAdapter::HandleFireInput() {
    fireInputThisFrame = true;
}
void MobileInputAdapter::HandleWeaponSwapInput() {
    weaponSwapInputThisFrame = true;
}

}  // namespace game
