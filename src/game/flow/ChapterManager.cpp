/*
 * Keeps a chapter index, a level index and a recorded start pose, and turns them into titles,
 * names and a restart. onCreate fills the table and publishes the object through
 * deathLinks::chapters, and onFirstFrame records the first start. SetChapter moves both indices
 * before it records a new start, so that the recorded level belongs to the recorded position.
 * RestartChapter puts the player back at that pose and returns the level index to the recorded
 * one. The name getters go through current(), which turns a bad chapter index into null and so
 * into fallback text.
 */
#include "game/flow/ChapterManager.h"

#include "game/debug/DebugManager.h"
#include "game/flow/ChapterUI.h"
#include "game/player/Life.h"
#include "game/player/ragdollController.h"
#include "game/weapons/wrenchSwitch.h"
#include "platform/Animation.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE_RECORD(ChapterManager::ChapterData,
                   SL_FIELDS(chapterName, chapterNumber, levelNames, startPosition, startRotation))

SL_INSTANCE(ChapterManager, inst)

SL_DESCRIBE(ChapterManager, SL_FIELDS(chapters, currentChapterIndex, currentLevelInChapter,
                                      chapterStartPosition, chapterStartRotation)
                                SL_OPS(SaveChapterStartPosition, SetChapter, SetCurrentLevel,
                                       RestartChapter, ShowChapterIntro))

void ChapterManager::onCreate() {
    // A manager that loses the claim stops here, so it neither fills a table nor takes over the
    // link set by the first one.
    if (!platform::claimInstance(inst, *this, platform::InstancePolicy::FirstStays)) return;
    InitializeChapters();
    deathLinks::chapters = this;
}

void ChapterManager::onDestroy() {
    // A duplicate manager is destroyed too; without this comparison its end would clear the link
    // to the surviving one.
    if (deathLinks::chapters == this) deathLinks::chapters = nullptr;
}

void ChapterManager::onFirstFrame() {
    // Gives RestartChapter a pose to return to before any trigger has fired.
    SaveChapterStartPosition();
}

std::vector<ChapterManager::ChapterData> ChapterManager::DefaultChapters() {
    // Fields are assigned by name because ChapterData declares the name before the number, the
    // reverse of the arguments here.
    auto chapter = [](std::string number, std::string name, std::vector<std::string> levels) {
        ChapterData c;
        c.chapterNumber = std::move(number);
        c.chapterName = std::move(name);
        c.levelNames = std::move(levels);
        return c;
    };
    return {
        chapter("Chapter 1", "The Runaway",
                {"The runaway", "The barn", "The chase", "Sewer", "Building site", "The big eye"}),
        chapter("Chapter 2", "The Hollow Village",
                {"The swamp", "The cow", "The gun man", "The cage puzzle", "The bots",
                 "The rolling trunk"}),
        chapter("Chapter 3", "The Core",
                {"The fans", "The timing jump", "The ledge towers", "The finale", "Ending"}),
    };
}

void ChapterManager::InitializeChapters() {
    if (!chapters.empty()) return;  // the scene's own table
    chapters = DefaultChapters();
}

const ChapterManager::ChapterData* ChapterManager::current() const {
    // With the three default chapters, 0 to 2 yield an entry, while -1 and 3 yield null. The
    // pointer goes into the vector, so it must not be kept across a change to chapters.
    if (currentChapterIndex < 0 || currentChapterIndex >= static_cast<int>(chapters.size()))
        return nullptr;
    return &chapters[static_cast<std::size_t>(currentChapterIndex)];
}

void ChapterManager::SaveChapterStartPosition() {
    GameObject* player = findWithTag("Player");
    // Without a player the pose and its level both stay as they were, so they still describe one
    // and the same start.
    if (!player) return;
    chapterStartPosition = player->transform().position();
    chapterStartRotation = player->transform().rotation();
    chapterStartLevel_ = currentLevelInChapter;
    DebugManager::LogFormat("ChapterManager: Saved chapter start position at {0}",
                            chapterStartPosition);
}

void ChapterManager::SetChapter(int chapterIndex, int levelIndex) {
    if (chapterIndex < 0 || chapterIndex >= static_cast<int>(chapters.size())) return;
    currentChapterIndex = chapterIndex;
    currentLevelInChapter = levelIndex;
    if (deathLinks::lives) deathLinks::lives->ResetLives();
    // Has to follow the index assignments, since it copies currentLevelInChapter; called earlier,
    // it would pair the new position with the old level.
    SaveChapterStartPosition();
    DebugManager::Log("ChapterManager: Set to " + GetCurrentChapterFullName());
}

void ChapterManager::SetCurrentLevel(int levelIndex) {
    // Moves the level index but not the recorded start. With a start recorded at level 0,
    // SetCurrentLevel(2) followed by RestartChapter ends at level 0 again.
    currentLevelInChapter = levelIndex;
    DebugManager::Log("ChapterManager: Level set to " + GetCurrentLevelName());
}

std::string ChapterManager::GetCurrentChapterFullName() const {
    const ChapterData* c = current();
    return c ? c->chapterNumber + " - " + c->chapterName : "Unknown Chapter";
}

std::string ChapterManager::GetCurrentChapterNumber() const {
    const ChapterData* c = current();
    return c ? c->chapterNumber : "Chapter 0";
}

std::string ChapterManager::GetCurrentChapterName() const {
    const ChapterData* c = current();
    return c ? c->chapterName : "Unknown";
}

std::string ChapterManager::GetCurrentLevelName() const {
    const ChapterData* c = current();
    // The setters store the level index unchecked, so the range is tested here. The default third
    // chapter has five levels: 4 gives "Ending" and 5 gives the empty string.
    if (!c || currentLevelInChapter < 0 ||
        currentLevelInChapter >= static_cast<int>(c->levelNames.size()))
        return "";
    return c->levelNames[static_cast<std::size_t>(currentLevelInChapter)];
}

void ChapterManager::RestartChapter() {
    DebugManager::Log("ChapterManager: Restarting chapter...");
    // Outside the player check, so the lives are refilled even when no tagged player is found.
    if (deathLinks::lives) deathLinks::lives->ResetLives();
    if (GameObject* player = findWithTag("Player")) {
        Life* life = Life::inst;
        CharacterMover* mover = life ? life->controller.get() : nullptr;
        if (life) {
            life->sparkStop();
            if (ragdollController::inst) ragdollController::inst->DeactivateRagdoll();
            if (life->animator) life->animator->setEnabled(true);
            if (life->playerInput) life->playerInput->setEnabled(true);
            life->isCrounching = false;
            life->isPushing = false;
            life->softFall = false;
            life->isHanging = false;
            life->isPulling = false;
            // The mover stays off while position and rotation are written, and comes back on once
            // both are set. With no Life there is no mover to switch, and the transform is written
            // directly.
            if (mover) mover->setEnabled(false);
        }
        player->transform().setPosition(chapterStartPosition);
        player->transform().setRotation(chapterStartRotation);
        if (mover) mover->setEnabled(true);
        if (GameObject* cam = findWithTag("MainCamera"))
            if (Camera* c = cam->getComponent<Camera>()) c->cullingMask = LayerMask::all();
        if (life) {
            // GameManager raises the death overlay on each frame in which this is true, so leaving
            // it set would bring the overlay back after the respawn.
            life->dead = false;
            // The same walking speed that ChapterUI gives back after a title card; the two values
            // have to change together.
            life->playerSpeed = 2.4f;
            life->playDeadSound = true;
        }
        if (WrenchRestorPos::inst) WrenchRestorPos::inst->resotrePosition();
        DebugManager::LogFormat("ChapterManager: Player respawned at chapter start {0}",
                                chapterStartPosition);
    }
    // Back at the level the chapter start was recorded in (level 0 until a later level's
    // trigger records its own start).
    currentLevelInChapter = chapterStartLevel_;
    // Also outside the player check, so game time returns to normal speed whether or not a player
    // was moved.
    Time::setTimeScale(1);
}

void ChapterManager::ShowChapterIntro() {
    if (ChapterUI::inst)
        ChapterUI::inst->ShowChapterTitle(GetCurrentChapterNumber(), GetCurrentChapterName());
}

}  // namespace game
