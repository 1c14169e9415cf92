#include "game/flow/ChapterTrigger.h"

#include "game/debug/DebugManager.h"
#include "game/flow/ChapterManager.h"
#include "game/flow/deathLinks.h"

using namespace platform;

namespace game {

SL_DESCRIBE(ChapterTrigger, SL_FIELDS(chapterIndex, levelIndex, triggerOnce, saveAsChapterStart,
                                      hasTriggered) SL_OPS(ManualTrigger, ResetTrigger))

void ChapterTrigger::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    // The player's mover and hit box both enter in one step: a once-only trigger hears the
    // first of them.
    if (triggerOnce && hasTriggered) return;
    TriggerChapter();
    hasTriggered = true;
}

void ChapterTrigger::ManualTrigger() {
    TriggerChapter();
    hasTriggered = true;
}

void ChapterTrigger::ResetTrigger() {
    hasTriggered = false;
}

void ChapterTrigger::TriggerChapter() {
    DebugManager::LogFormat("ChapterTrigger: Triggered chapter {0}, level {1}", chapterIndex,
                            levelIndex);
    if (ChapterManager* m = ChapterManager::inst) {
        m->SetChapter(chapterIndex, levelIndex);
        // SetChapter records the start itself; this second record only adds one when it
        // refused the index.
        if (saveAsChapterStart) m->SaveChapterStartPosition();
        m->ShowChapterIntro();
    }
    if (deathLinks::lives) deathLinks::lives->ResetLives();
}

}  // namespace game
