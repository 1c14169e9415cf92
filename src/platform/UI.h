// UI widgets: text, image, slider, dropdown, button and toggle. Headless they are plain state;
// the desktop front end draws them and feeds clicks and drags back through the same calls.
//
// Value-changed and click notifications reach two kinds of listeners: operations bound in scene
// data (a list of {target object, operation}, called through the registry) and C++ handlers
// added to the widget's Event. Scene bindings run first, then C++ handlers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Colour.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace platform {

// An operation a widget calls by name on another object when it changes or is clicked.
struct UiBinding {
    SL_RECORD(UiBinding)
    Ref<GameObject> target;
    std::string op;
    // Only components of this registered type; empty calls every component of the target
    // that registers the operation.
    std::string component;
    // A fixed argument, converted to what the operation takes. Empty passes the widget's own
    // value (a slider's float, a dropdown's index, a toggle's state); a button passes nothing.
    std::string argument;
};

// Widgets lay out in reference pixels on a 1920 x 1080 screen, y up, origin bottom-left.
constexpr Vec2 kUiReferenceSize{1920, 1080};

struct UiRect {
    Vec2 min, max;
    Vec2 size() const { return max - min; }
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

class Widget : public Behaviour {
  public:
    // Point of the parent widget's rectangle (or the screen) the widget hangs from, 0..1.
    Vec2 anchor{0.5f, 0.5f};
    // Offset of the widget's centre from its anchor point.
    Vec2 position{};
    Vec2 size{160, 30};
    bool interactable = true;

    // Shown: its object is active in the hierarchy and the widget enabled.
    bool visible() const;
    // Clicks, drags and scripted input reach only shown, interactable widgets.
    bool acceptsInput() const { return visible() && interactable; }
    // The rectangle on the reference screen, placed inside the nearest parent widget.
    UiRect screenRect() const;

  protected:
    Widget() = default;
    static void describeWidget(TypeBuilder& t);
};

enum class TextAlign : int { Left = 0, Centre = 1, Right = 2 };

class Text : public Widget {
    SL_TYPE(Text)
  public:
    std::string text;
    int fontSize = 24;
    Colour colour{0, 0, 0, 1};
    TextAlign alignment = TextAlign::Left;

    // Reuses the string's storage, so a per-frame readout does not allocate.
    void setText(std::string_view t) { text.assign(t); }
};

class Image : public Widget {
    SL_TYPE(Image)
  public:
    Colour colour;
    // Name of the sprite asset; empty draws a plain rectangle of the colour.
    std::string sprite;

    float fillAmount() const { return fillAmount_; }
    // 0..1; NaN is ignored.
    void setFillAmount(float f);

    void onCreate() override;

  private:
    float fillAmount_ = 1;
};

class Slider : public Widget {
    SL_TYPE(Slider)
  public:
    // Clamps to the range (and rounds to whole numbers, halves to even, when asked); notifies
    // only when the stored value changes. NaN is ignored.
    void setValue(float v) { set(v, true); }
    void setValueWithoutNotify(float v) { set(v, false); }
    float value() const { return value_; }
    float normalizedValue() const;
    void setNormalizedValue(float t);

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    // Changing the range or rounding re-clamps the value and notifies if that changes it.
    void setMinValue(float v);
    void setMaxValue(float v);
    void setWholeNumbers(bool w);

    // What the value would become: clamped, and rounded for whole numbers.
    float clampValue(float v) const;

    Event<float> onValueChanged;
    std::vector<UiBinding> valueChangedBindings;

    void onCreate() override;

  private:
    bool set(float v, bool notify);
    float minValue_ = 0;
    float maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
};

class Dropdown : public Widget {
    SL_TYPE(Dropdown)
  public:
    // Clamps to the option indices; notifies only on a change. Ignored while there are no
    // options.
    void setValue(int v) { set(v, true); }
    void setValueWithoutNotify(int v) { set(v, false); }
    int value() const { return value_; }

    const std::vector<std::string>& options() const { return options_; }
    int optionCount() const { return static_cast<int>(options_.size()); }
    // Removes every option and puts the value back to 0 without notifying.
    void clearOptions();
    void addOptions(const std::vector<std::string>& options);
    void addOption(std::string option);
    // Updates the caption after the options were changed.
    void refreshShownValue();
    // The caption: the text of the selected option (empty without options).
    const std::string& shownText() const { return caption_; }

    Event<int> onValueChanged;
    std::vector<UiBinding> valueChangedBindings;

    void onCreate() override;

  private:
    bool set(int v, bool notify);
    std::vector<std::string> options_;
    int value_ = 0;
    std::string caption_;
};

class Button : public Widget {
    SL_TYPE(Button)
  public:
    // A press by the player: false (and nothing happens) when the button is hidden or not
    // interactable.
    bool click();

    Event<> onClick;
    std::vector<UiBinding> clickBindings;
};

class Toggle : public Widget {
    SL_TYPE(Toggle)
  public:
    void setIsOn(bool on) { set(on, true); }
    void setIsOnWithoutNotify(bool on) { set(on, false); }
    bool isOn() const { return isOn_; }
    // A press by the player flips it; false when hidden or not interactable.
    bool click();

    Event<bool> onValueChanged;
    std::vector<UiBinding> valueChangedBindings;

  private:
    bool set(bool on, bool notify);
    bool isOn_ = false;
};

}  // namespace platform
