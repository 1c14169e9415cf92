// The touch gesture recognizer: turns fingers on the screen (or the left mouse button when
// no finger touches) into the player's nine touch events. It knows nothing of the player's
// operations; the adapter on the player object listens and acts.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/Camera.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace game {

class MobileInputManager : public platform::Behaviour {
    SL_TYPE(MobileInputManager)
  public:
    // One tracked finger.
    struct TouchData {
        platform::Vec2 startPos;
        platform::Vec2 currentPos;
        float startTime = 0;
        int fingerId = 0;
        bool isMovementSwipe = false;
        bool isActive = true;
        bool hasTriggeredVerticalAction = false;
    };

    // A tap waiting to learn whether a second finger makes it a two-finger tap.
    struct PendingTap {
        platform::Vec2 position;
        int fingerId = 0;
        float time = 0;
        friend bool operator==(const PendingTap&, const PendingTap&) = default;
    };

    // Finger id to value, kept flat: a handful of fingers, and no allocation once warm.
    template <class V>
    class FingerMap {
      public:
        FingerMap() { entries_.reserve(10); }
        V* find(int id) {
            for (auto& e : entries_)
                if (e.first == id) return &e.second;
            return nullptr;
        }
        bool contains(int id) const {
            for (const auto& e : entries_)
                if (e.first == id) return true;
            return false;
        }
        void set(int id, V v) {
            if (V* p = find(id)) {
                *p = v;
                return;
            }
            entries_.emplace_back(id, v);
        }
        void erase(int id) {
            std::erase_if(entries_, [id](const auto& e) { return e.first == id; });
        }
        template <class Pred>
        void eraseIf(Pred p) {
            std::erase_if(entries_, [&](const auto& e) { return p(e.second); });
        }
        bool any(V v) const {
            for (const auto& e : entries_)
                if (e.second == v) return true;
            return false;
        }
        std::size_t size() const { return entries_.size(); }
        bool empty() const { return entries_.empty(); }
        void clear() { entries_.clear(); }

      private:
        std::vector<std::pair<int, V>> entries_;
    };

    static platform::Ref<MobileInputManager> inst;

    float swipeThreshold = 50;
    float swipeTime = 0.5f;
    float tapTime = 0.3f;
    float interactRange = 3;
    platform::LayerMask interactableLayer = platform::LayerMask::all();

    // The fingers being tracked, in the order they landed.
    std::vector<TouchData*> activeTouches;
    TouchData* primaryTouch = nullptr;
    TouchData* secondaryTouch = nullptr;

    platform::Event<platform::Vec2> OnMovementInput;
    platform::Event<> OnJumpInput;
    platform::Event<> OnCrouchInput;
    platform::Event<> OnClimbInput;
    platform::Event<> OnGrabInput;
    platform::Event<> OnGrabReleaseInput;
    platform::Event<> OnInteractInput;
    platform::Event<> OnFireInput;
    platform::Event<> OnWeaponSwapInput;

    platform::Vec2 currentMovement;
    bool isGrabbing = false;
    FingerMap<bool> touchIsGrabbing;
    FingerMap<bool> touchIsProvidingMovement;
    bool isMobile = false;
    platform::Ref<platform::Camera> mainCamera;
    std::vector<int> touchesToRemove;
    platform::Ref<platform::Collider> cachedCollider;
    FingerMap<float> recentTapTimes;
    float twoFingerTapWindow = 0.15f;
    std::vector<PendingTap> pendingTaps;
    std::vector<PendingTap> tapsToRemove;
    float lastJumpTime = 0;
    float jumpCooldown = 0.3f;

    MobileInputManager();

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;

    platform::Vec2 GetMovementInput() const { return currentMovement; }
    bool IsGrabbing() const { return isGrabbing; }
    void SetMovementInput(platform::Vec2 v);
    void ClearMovementInput();
    void EnableMobileInput(bool enable);

    // The tracked record of a finger, or nullptr.
    TouchData* findTouch(int fingerId) const;

  private:
    void readFingers();
    void HandleTouchBegin(int fingerId, platform::Vec2 pos);
    void HandleTouchUpdate(int fingerId, platform::Vec2 pos);
    void HandleTouchEnd(int fingerId, platform::Vec2 pos);
    void gestureVertical(TouchData& t, platform::Vec2 dir);
    void grabDrag(int fingerId, platform::Vec2 dir);
    void VerticalSwipeAction(platform::Vec2 dir);
    void Flick(platform::Vec2 delta);
    void RegisterTap(platform::Vec2 pos, int fingerId);
    void ResolvePendingTaps();
    void SingleTapAction();
    void CleanupVanishedTouches();
    void ClearAllTouches();
    bool InClimbArea() const;
    void sendMovement(platform::Vec2 v);
    void stopTracking(TouchData* t);

    // Finger records, made up front; the ones not tracked wait in free_ for the next landing.
    std::vector<std::unique_ptr<TouchData>> pool_;
    std::vector<TouchData*> free_;
};

}  // namespace game
