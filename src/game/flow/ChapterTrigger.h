// A trigger volume at the start of a chapter or level: the player walking in switches the
// current chapter and level, records where the chapter starts, refills the lives and shows
// the chapter's title card.
#pragma once

#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace game {

class ChapterTrigger : public platform::Behaviour {
    SL_TYPE(ChapterTrigger)
  public:
    int chapterIndex = 0;
    int levelIndex = 0;
    bool triggerOnce = true;
    // Records the player's position as the chapter start once more after switching.
    bool saveAsChapterStart = true;
    bool hasTriggered = false;

    void onTriggerEnter(platform::Collider& other) override;

    // Fires whatever triggerOnce says.
    void ManualTrigger();
    void ResetTrigger();

  private:
    void TriggerChapter();
};

}  // namespace game
