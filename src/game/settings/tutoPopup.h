// The tutorial hint panel: the hint's text, looked up by key in the string table in the
// current language, and its picture. A hint on screen follows a change of language at once.
#pragma once

#include <string>

#include "platform/Animation.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/UI.h"

namespace game {

class tutoPopup : public platform::Behaviour {
    SL_TYPE(tutoPopup)
  public:
    static platform::Ref<tutoPopup> inst;

    platform::Ref<platform::Image> img;
    std::string referenceImg;
    // Bool "fade": true shows the panel, false hides it.
    platform::Ref<platform::Animator> anim;
    std::string localizationTableName = "Game_Text";
    platform::Ref<platform::Text> tutoTextMain;

    void onCreate() override;
    void onDestroy() override;

    void ShowLocalizedText(const std::string& key, const std::string& fallback, float duration);
    void showText(const std::string& text, float duration);
    void hideText(float duration);

  private:
    // The text for a key in the current language, or the fallback (or the key) with the
    // warning when the table has none.
    const std::string& lookUp(const std::string& key, const std::string& fallback) const;
    void show(const std::string& text);

    // The hint on screen, looked up again when the language changes.
    std::string shownKey_, shownFallback_;
    bool showingKey_ = false;
};

}  // namespace game
