// The chapter title card: freezes the player, shows the chapter's number and name for
// `displayDuration` seconds of game time (held while the game is paused), then gives
// control back.
#pragma once

#include <string>

#include "platform/Animation.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Routine.h"
#include "platform/UI.h"

namespace game {

class ChapterUI : public platform::Behaviour {
    SL_TYPE(ChapterUI)
  public:
    // The live instance; a second card in a scene removes its own object.
    static platform::Ref<ChapterUI> inst;

    // Hidden except while showing. A child of this object: hiding this object itself would
    // stop the card's routine.
    platform::Ref<platform::GameObject> chapterPanel;
    platform::Ref<platform::Text> chapterNumberText;
    platform::Ref<platform::Text> chapterNameText;
    // Plays "ShowLevelStart" as the card comes up.
    platform::Ref<platform::Animator> chapterAnimator;
    float displayDuration = 3.0f;
    bool isShowing = false;

    void onCreate() override;
    void onFirstFrame() override;

    // Ignored while a card is up.
    void ShowChapterTitle(const std::string& chapterNumber, const std::string& chapterName);
    // Takes the card down at once and gives control back.
    void HideChapterTitle();

  private:
    platform::Routine ShowChapterCoroutine(std::string chapterNumber, std::string chapterName);
};

}  // namespace game
