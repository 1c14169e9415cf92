// The chapter table and where the player stands in it: the current chapter and level, where
// the current chapter started (position and facing), and the restart that puts the player
// back there with full lives, the last resort of the respawn and game-over flows.
#pragma once

#include <string>
#include <vector>

#include "game/flow/deathLinks.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class ChapterManager : public platform::Behaviour, public ChapterLink {
    SL_TYPE(ChapterManager)
  public:
    // One chapter: its two title lines and its levels' names, level 0 first.
    struct ChapterData {
        SL_RECORD(ChapterData)
        std::string chapterName;
        std::string chapterNumber;
        std::vector<std::string> levelNames;
        // Kept with the table for the level's authors; the game does not read them.
        platform::Vec3 startPosition{};
        platform::Quat startRotation{};
    };

    // The live instance; a second manager in a scene removes its own object.
    static platform::Ref<ChapterManager> inst;

    // Scene-set; an empty table becomes the three chapters of the game on creation.
    std::vector<ChapterData> chapters;
    int currentChapterIndex = 0;
    int currentLevelInChapter = 0;
    platform::Vec3 chapterStartPosition{};
    platform::Quat chapterStartRotation{};

    void onCreate() override;
    void onFirstFrame() override;
    void onDestroy() override;

    void InitializeChapters();
    static std::vector<ChapterData> DefaultChapters();

    void SaveChapterStartPosition();
    // An index outside the table changes nothing; the level is taken as given.
    void SetChapter(int chapterIndex, int levelIndex);
    void SetCurrentLevel(int levelIndex);
    std::string GetCurrentChapterFullName() const;
    std::string GetCurrentChapterNumber() const;
    std::string GetCurrentChapterName() const;
    std::string GetCurrentLevelName() const;
    void RestartChapter() override;
    void ShowChapterIntro();

  private:
    const ChapterData* current() const;
    // The level that was current when the chapter start was last recorded: a restart puts
    // the player at that level's start, so the level index goes back to it.
    int chapterStartLevel_ = 0;
};

}  // namespace game
