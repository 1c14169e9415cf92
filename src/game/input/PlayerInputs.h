// Typed access to the "Player Inputs" actions: builds its own instance of the asset from the
// definition in assets/input/PlayerInputs.json and exposes the map "Player" and its seven
// actions by name, with receivers that get every phase of every action.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Input.h"

namespace game {

// Thrown when the definition lacks the map or one of its actions.
class InputDefinitionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class PlayerInputs {
  public:
    // The definition the wrapper is built from, under the assets folder.
    static constexpr std::string_view kDefinitionPath = "input/PlayerInputs.json";

    // Receives the started, performed and cancelled phases of the map's actions.
    class IPlayerActions {
      public:
        virtual ~IPlayerActions() = default;
        virtual void OnMovement(const platform::InputActionContext& context) = 0;
        virtual void OnJump(const platform::InputActionContext& context) = 0;
        virtual void OnClimb(const platform::InputActionContext& context) = 0;
        virtual void OnPull(const platform::InputActionContext& context) = 0;
        virtual void OnPulloff(const platform::InputActionContext& context) = 0;
        virtual void OnOnCrounch(const platform::InputActionContext& context) = 0;
        virtual void OnInteract(const platform::InputActionContext& context) = 0;
    };

    // A view of the map "Player" of one wrapper.
    struct PlayerActions {
        PlayerInputs* m_Wrapper = nullptr;

        explicit PlayerActions(PlayerInputs& wrapper) : m_Wrapper(&wrapper) {}
        platform::InputAction& movement() const { return *m_Wrapper->m_Player_movement; }
        platform::InputAction& jump() const { return *m_Wrapper->m_Player_jump; }
        platform::InputAction& climb() const { return *m_Wrapper->m_Player_climb; }
        platform::InputAction& Pull() const { return *m_Wrapper->m_Player_Pull; }
        platform::InputAction& pulloff() const { return *m_Wrapper->m_Player_pulloff; }
        platform::InputAction& onCrounch() const { return *m_Wrapper->m_Player_onCrounch; }
        platform::InputAction& interact() const { return *m_Wrapper->m_Player_interact; }

        platform::InputActionMap& Get() const { return *m_Wrapper->m_Player; }
        operator platform::InputActionMap&() const { return Get(); }
        void Enable() const {
            if (m_Wrapper->m_Player) Get().enable();
        }
        void Disable() const {
            if (m_Wrapper->m_Player) Get().disable();
        }
        bool enabled() const { return m_Wrapper->m_Player && Get().enabled(); }

        // Subscribes the receiver to every phase of every action, in map order; nothing for
        // an empty receiver or one already registered.
        void AddCallbacks(IPlayerActions* receiver) const;
        // Drops a registered receiver's subscriptions; nothing for any other.
        void RemoveCallbacks(IPlayerActions* receiver) const;
        // Drops every registered receiver, then adds this one.
        void SetCallbacks(IPlayerActions* receiver) const;
    };

    // Builds from the definition file; throws InputDefinitionError when it cannot be read or
    // lacks the map or an action.
    PlayerInputs();
    // Builds from definition text (same format as the file).
    PlayerInputs(std::string_view definitionJson, std::string_view file);
    ~PlayerInputs();
    PlayerInputs(const PlayerInputs&) = delete;
    PlayerInputs& operator=(const PlayerInputs&) = delete;

    // Destroys the owned asset; the wrapper is unusable afterwards.
    void Dispose();

    PlayerActions Player() { return PlayerActions(*this); }

    // Forwarded to the owned asset.
    bool Contains(const platform::InputAction* action) const;
    void Enable();
    void Disable();
    // nullptr when absent, unless throwIfNotFound (then InputDefinitionError).
    platform::InputAction* FindAction(std::string_view nameOrId,
                                      bool throwIfNotFound = false) const;
    // Every action of every map.
    std::vector<platform::InputAction*>::const_iterator begin() const {
        return allActions_.begin();
    }
    std::vector<platform::InputAction*>::const_iterator end() const { return allActions_.end(); }

    // Only bindings matching the mask drive actions; nullopt lets every binding through.
    const std::optional<platform::InputBinding>& bindingMask() const;
    void bindingMask(std::optional<platform::InputBinding> mask);
    // Only bindings on these devices drive actions; nullopt allows every device.
    const std::optional<platform::InputDeviceList>& devices() const;
    void devices(std::optional<platform::InputDeviceList> list);
    std::span<const platform::InputControlScheme> controlSchemes() const;
    // Every binding of every map, in the order of the definition.
    std::span<const platform::InputBinding> bindings() const;
    // Index into bindings() of the first binding matching the mask, and the action it
    // drives; -1 and nullptr when none matches.
    int FindBinding(const platform::InputBinding& bindingMask,
                    platform::InputAction*& action) const;

    std::unique_ptr<platform::InputActionAsset> asset;
    platform::InputActionMap* m_Player = nullptr;
    std::vector<IPlayerActions*> m_PlayerActionsCallbackInterfaces;
    platform::InputAction* m_Player_movement = nullptr;
    platform::InputAction* m_Player_jump = nullptr;
    platform::InputAction* m_Player_climb = nullptr;
    platform::InputAction* m_Player_Pull = nullptr;
    platform::InputAction* m_Player_pulloff = nullptr;
    platform::InputAction* m_Player_onCrounch = nullptr;
    platform::InputAction* m_Player_interact = nullptr;

  private:
    static constexpr int kActions = 7;
    static constexpr int kPhases = 3;
    // One receiver's 21 subscriptions, action by action, started / performed / cancelled.
    struct Subscriptions {
        IPlayerActions* receiver = nullptr;
        std::array<platform::ActionEvent::Id, kActions * kPhases> ids{};
    };

    void build(std::unique_ptr<platform::InputActionAsset> built);
    std::array<platform::InputAction*, kActions> actionsInOrder() const;
    void subscribe(IPlayerActions* receiver);
    void unsubscribe(const Subscriptions& s);

    std::vector<Subscriptions> subscriptions_;
    std::vector<platform::InputAction*> allActions_;
};

}  // namespace game
