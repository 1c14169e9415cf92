/*
 * Turns an input definition into an owned action asset and passes its action events to registered
 * receivers. Both constructors end in build, which resolves the map and its actions once into raw
 * pointers; those point into the asset and hold only until Dispose. Receivers come and go through
 * PlayerActions, which keeps the receiver list and the subscription records in step. The remaining
 * methods forward to the asset, or answer with an empty result once it is gone.
 */
#include "game/input/PlayerInputs.h"

#include <algorithm>

#include "platform/Registry.h"

namespace game {

using platform::InputAction;
using platform::InputActionAsset;
using platform::InputActionContext;

namespace {

// The receiver operation for each action, in map order.
using Handler = void (PlayerInputs::IPlayerActions::*)(const InputActionContext&);
// Entry i is paired with entry i of actionsInOrder. All entries have the same type, so a swapped
// pair would still compile and would, for instance, deliver jump events to OnClimb. A new action
// needs an entry here and there, and a higher kActions.
constexpr Handler kHandlers[] = {
    &PlayerInputs::IPlayerActions::OnMovement, &PlayerInputs::IPlayerActions::OnJump,
    &PlayerInputs::IPlayerActions::OnClimb,    &PlayerInputs::IPlayerActions::OnPull,
    &PlayerInputs::IPlayerActions::OnPulloff,  &PlayerInputs::IPlayerActions::OnOnCrounch,
    &PlayerInputs::IPlayerActions::OnInteract,
};

std::unique_ptr<InputActionAsset> fromFile() {
    std::string error;
    auto loaded = platform::loadAsset<InputActionAsset>(PlayerInputs::kDefinitionPath, &error);
    if (!loaded)
        throw InputDefinitionError("PlayerInputs: cannot load the input definition: " + error);
    // An instance of our own, so enabling it never enables the scene's.
    return loaded->clone();
}

// The parser fills error on failure, and its text becomes part of the exception, so a caller sees
// the parse problem itself.
std::unique_ptr<InputActionAsset> fromText(std::string_view json, std::string_view file) {
    std::string error;
    auto built = InputActionAsset::parse(json, file, &error);
    if (!built) throw InputDefinitionError("PlayerInputs: " + error);
    return built;
}

}  // namespace

// If build throws, the destructor does not run, but the members already constructed are destroyed,
// so the asset is still released through its unique_ptr.
PlayerInputs::PlayerInputs() {
    build(fromFile());
}

PlayerInputs::PlayerInputs(std::string_view definitionJson, std::string_view file) {
    build(fromText(definitionJson, file));
}

// An earlier explicit Dispose does no harm: the second pass clears empty vectors and resets a null
// pointer.
PlayerInputs::~PlayerInputs() {
    Dispose();
}

// The asset is stored first because every pointer taken below refers into it. A missing map or
// action ends construction with an exception, so a constructed wrapper has all seven action
// pointers set.
void PlayerInputs::build(std::unique_ptr<InputActionAsset> built) {
    asset = std::move(built);
    m_Player = asset->findActionMap("Player");
    if (!m_Player)
        throw InputDefinitionError("PlayerInputs: the definition has no action map \"Player\"");
    // Reads m_Player when called, so it may only be used after the null check above.
    auto find = [this](const char* name) {
        InputAction* a = m_Player->findAction(name);
        if (!a)
            throw InputDefinitionError(
                std::string("PlayerInputs: the map \"Player\" has no action \"") + name + "\"");
        return a;
    };
    m_Player_movement = find("movement");
    m_Player_jump = find("jump");
    m_Player_climb = find("climb");
    m_Player_Pull = find("Pull");
    m_Player_pulloff = find("pulloff");
    m_Player_onCrounch = find("onCrounch");
    m_Player_interact = find("interact");
    // Walks every map, not just "Player", so begin and end cover the whole asset. The order is map
    // by map, then action by action.
    for (int m = 0; m < asset->mapCount(); ++m)
        for (int i = 0; i < asset->map(m).actionCount(); ++i)
            allActions_.push_back(&asset->map(m).action(i));
}

void PlayerInputs::Dispose() {
    // The subscriptions die with the actions they were made on.
    subscriptions_.clear();
    m_PlayerActionsCallbackInterfaces.clear();
    allActions_.clear();
    m_Player = nullptr;
    m_Player_movement = m_Player_jump = m_Player_climb = m_Player_Pull = nullptr;
    m_Player_pulloff = m_Player_onCrounch = m_Player_interact = nullptr;
    // Comes last, after the pointers into the asset have been cleared. A null asset is what the
    // forwarding methods test, while a null m_Player is what PlayerActions tests.
    asset.reset();
}

bool PlayerInputs::Contains(const InputAction* action) const {
    return asset && asset->contains(action);
}
// After Dispose there is nothing left to switch.
void PlayerInputs::Enable() {
    if (asset) asset->enable();
}
void PlayerInputs::Disable() {
    if (asset) asset->disable();
}

// After Dispose each name counts as not found: the result is nullptr, or the exception if
// throwIfNotFound is set.
InputAction* PlayerInputs::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
    InputAction* a = asset ? asset->findAction(nameOrId) : nullptr;
    if (!a && throwIfNotFound)
        throw InputDefinitionError("PlayerInputs: no action \"" + std::string(nameOrId) + "\"");
    return a;
}

// After Dispose there is no asset: nothing is masked, listed or found.
const std::optional<platform::InputBinding>& PlayerInputs::bindingMask() const {
    // The method returns a reference, so the empty value must outlive the call; a static local
    // does.
    static const std::optional<platform::InputBinding> none;
    return asset ? asset->bindingMask() : none;
}
void PlayerInputs::bindingMask(std::optional<platform::InputBinding> mask) {
    if (asset) asset->setBindingMask(std::move(mask));
}
const std::optional<platform::InputDeviceList>& PlayerInputs::devices() const {
    static const std::optional<platform::InputDeviceList> none;
    return asset ? asset->devices() : none;
}
void PlayerInputs::devices(std::optional<platform::InputDeviceList> list) {
    if (asset) asset->setDevices(std::move(list));
}
std::span<const platform::InputControlScheme> PlayerInputs::controlSchemes() const {
    return asset ? asset->controlSchemes() : std::span<const platform::InputControlScheme>();
}
std::span<const platform::InputBinding> PlayerInputs::bindings() const {
    return asset ? asset->bindings() : std::span<const platform::InputBinding>();
}
int PlayerInputs::FindBinding(const platform::InputBinding& bindingMask,
                              InputAction*& action) const {
    if (!asset) {
        // Overwrites whatever the caller had in action, so no stale pointer is left beside the -1.
        action = nullptr;
        return -1;
    }
    return asset->findBinding(bindingMask, action);
}

std::array<InputAction*, PlayerInputs::kActions> PlayerInputs::actionsInOrder() const {
    return {m_Player_movement, m_Player_jump,      m_Player_climb,   m_Player_Pull,
            m_Player_pulloff,  m_Player_onCrounch, m_Player_interact};
}

// Each action takes three consecutive id slots. For climb, i is 2, so started, performed and
// canceled land in slots 6, 7 and 8. The lambda holds the receiver as a plain pointer, so a
// receiver must be removed before it is destroyed.
void PlayerInputs::subscribe(IPlayerActions* receiver) {
    Subscriptions s;
    s.receiver = receiver;
    const auto actions = actionsInOrder();
    for (int i = 0; i < kActions; ++i) {
        const Handler h = kHandlers[i];
        auto call = [receiver, h](const InputActionContext& c) { (receiver->*h)(c); };
        s.ids[i * kPhases + 0] = actions[i]->started().subscribe(call);
        s.ids[i * kPhases + 1] = actions[i]->performed().subscribe(call);
        s.ids[i * kPhases + 2] = actions[i]->canceled().subscribe(call);
    }
    subscriptions_.push_back(s);
}

// Uses the same slot arithmetic as subscribe, so each id goes back to the event that issued it.
// The record itself stays in subscriptions_; the callers erase it afterwards.
void PlayerInputs::unsubscribe(const Subscriptions& s) {
    const auto actions = actionsInOrder();
    for (int i = 0; i < kActions; ++i) {
        actions[i]->started().unsubscribe(s.ids[i * kPhases + 0]);
        actions[i]->performed().unsubscribe(s.ids[i * kPhases + 1]);
        actions[i]->canceled().unsubscribe(s.ids[i * kPhases + 2]);
    }
}

void PlayerInputs::PlayerActions::AddCallbacks(IPlayerActions* receiver) const {
    auto& list = m_Wrapper->m_PlayerActionsCallbackInterfaces;
    if (!receiver || std::find(list.begin(), list.end(), receiver) != list.end()) return;
    // After Dispose there are no actions to subscribe to.
    if (!m_Wrapper->m_Player) return;
    // Reached only for a new receiver on a live asset. A second registration would deliver each
    // phase twice, and an entry made after Dispose would have no subscriptions behind it.
    list.push_back(receiver);
    m_Wrapper->subscribe(receiver);
}

void PlayerInputs::PlayerActions::RemoveCallbacks(IPlayerActions* receiver) const {
    auto& list = m_Wrapper->m_PlayerActionsCallbackInterfaces;
    auto it = std::find(list.begin(), list.end(), receiver);
    if (!receiver || it == list.end()) return;
    list.erase(it);
    auto& subs = m_Wrapper->subscriptions_;
    auto s = std::find_if(subs.begin(), subs.end(),
                          [receiver](const Subscriptions& x) { return x.receiver == receiver; });
    if (s != subs.end()) {
        // Must precede the erase, since the ids are read from the record that s points to.
        m_Wrapper->unsubscribe(*s);
        subs.erase(s);
    }
}

void PlayerInputs::PlayerActions::SetCallbacks(IPlayerActions* receiver) const {
    for (const Subscriptions& s : m_Wrapper->subscriptions_) m_Wrapper->unsubscribe(s);
    m_Wrapper->subscriptions_.clear();
    // The list has to be empty before AddCallbacks runs. Otherwise a receiver that was already
    // registered would be taken for a duplicate and end up with no subscriptions. With a null
    // receiver the result is simply that nobody is registered.
    m_Wrapper->m_PlayerActionsCallbackInterfaces.clear();
    AddCallbacks(receiver);
}

}  // namespace game
