/*
 * Runs the chapter card as a coroutine that takes control from the player, shows the texts for a
 * while and hands control back. ShowChapterTitle starts it unless isShowing is set, a flag the
 * coroutine raises in its first step. When the display time is over the coroutine calls
 * HideChapterTitle, which can also be called from outside to cut the card short.
 */
#include "game/flow/ChapterUI.h"

#include "game/debug/DebugManager.h"
#include "game/input/MobileInputManager.h"
#include "game/player/Life.h"
#include "platform/Input.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_INSTANCE(ChapterUI, inst)

SL_DESCRIBE(ChapterUI,
            SL_FIELDS(chapterPanel, chapterNumberText, chapterNameText, chapterAnimator,
                      displayDuration, isShowing) SL_OPS(ShowChapterTitle, HideChapterTitle))

namespace {

constexpr int kShowLevelStart = Animator::hash("ShowLevelStart");
constexpr int kBlend = Animator::hash("Blend");
constexpr int kBlendBack = Animator::hash("blend-");

void setTouchControl(bool on) {
    if (MobileInputManager::inst) MobileInputManager::inst->EnableMobileInput(on);
}

// Control back to the player: its mover, its input and its walking speed.
void releasePlayer() {
    Life* life = Life::inst;
    if (!life) return;
    if (life->controller && !life->controller->enabled()) life->controller->setEnabled(true);
    if (life->playerInput) life->playerInput->setEnabled(true);
    // A fixed value, not the speed from before the card, because the coroutine sets the speed to 0
    // without keeping the old one.
    life->playerSpeed = 2.4f;
}

}  // namespace

void ChapterUI::onCreate() {
    platform::claimInstance(inst, *this, platform::InstancePolicy::FirstStays);
}

void ChapterUI::onFirstFrame() {
    if (chapterPanel) chapterPanel->setActive(false);
}

void ChapterUI::ShowChapterTitle(const std::string& chapterNumber, const std::string& chapterName) {
    if (isShowing) return;
    startRoutine(ShowChapterCoroutine(chapterNumber, chapterName));
}

// The strings are taken by value because the coroutine outlives the call that starts it:
// references to the caller's temporaries would dangle after the first co_await.
Routine ChapterUI::ShowChapterCoroutine(std::string chapterNumber, std::string chapterName) {
    isShowing = true;
    if (Life* life = Life::inst) {
        if (life->playerInput) life->playerInput->setEnabled(false);
        if (life->animator) {
            life->animator->setFloat(kBlend, 0);
            life->animator->setFloat(kBlendBack, 0);
        }
        life->isleft = false;
        life->isRight = false;
        life->isPushing = false;
        life->isMoving = false;
        life->isPulling = false;
        life->playerSpeed = 0;
        if (life->controller && life->controller->enabled()) life->controller->setEnabled(false);
    }
    setTouchControl(false);
    co_await nextFrame();

    if (chapterNumberText) chapterNumberText->setText(chapterNumber);
    if (chapterNameText) chapterNameText->setText(chapterName);
    if (chapterPanel) chapterPanel->setActive(true);
    if (chapterAnimator) chapterAnimator->play(kShowLevelStart);
    co_await seconds(displayDuration);

    HideChapterTitle();
    releasePlayer();
    setTouchControl(true);
    isShowing = false;
    DebugManager::Log("ChapterUI: Displayed " + chapterNumber + " - " + chapterName);
}

void ChapterUI::HideChapterTitle() {
    // Comes first so that a card still waiting out its display time cannot resume after it was
    // hidden and act on a later card.
    stopAllRoutines();
    if (chapterPanel) chapterPanel->setActive(false);
    releasePlayer();
    setTouchControl(true);
    isShowing = false;
}

}  // namespace game
