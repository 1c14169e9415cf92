// Widget state and notifications. Nothing here draws: the desktop front end reads the state.
#include <cmath>

#include "platform/UI.h"
#include "runtime/ui/Bindings.h"

namespace platform {

SL_DESCRIBE_RECORD(UiBinding, SL_FIELDS(target, op, component, argument))

// ---------------------------------------------------------------------------------------
bool Widget::visible() const {
    return alive() && enabled() && gameObject().activeInHierarchy();
}

// The rectangle is worked out afresh on each call, from the nearest ancestor that has a widget;
// ancestors without one are passed over. With no such ancestor the reference rectangle starting at
// 0, 0 is the parent.
UiRect Widget::screenRect() const {
    UiRect parentRect{{0, 0}, kUiReferenceSize};
    for (Transform* t = transform().parent(); t; t = t->parent()) {
        if (const Widget* w = t->gameObject().getComponent<Widget>()) {
            parentRect = w->screenRect();
            break;
        }
    }
    const Vec2 ps = parentRect.size();
    // anchor is a fraction of the parent's size, position an offset from there, and together they
    // give the centre. In a parent from 100 to 300, anchor 0.5 and position 10 give 210, so a size
    // of 40 spans 190 to 230.
    const Vec2 centre{parentRect.min.x + anchor.x * ps.x + position.x,
                      parentRect.min.y + anchor.y * ps.y + position.y};
    const Vec2 half = size * 0.5f;
    return {centre - half, centre + half};
}

void Widget::describeWidget(TypeBuilder& t) {
    using Self = Widget;
    t SL_FIELDS(anchor, position, size, interactable);
}

// ---------------------------------------------------------------------------------------
void Text::describe(TypeBuilder& t) {
    describeWidget(t);
    t SL_FIELDS(text, fontSize, colour, alignment);
}
SL_REGISTER(Text)

// ---------------------------------------------------------------------------------------
void Image::setFillAmount(float f) {
    if (!std::isnan(f)) fillAmount_ = math::clamp01(f);
}

void Image::onCreate() {
    // The fillAmount field is tied to the member itself, not to setFillAmount, so the limits are
    // applied again here. NaN becomes a full image.
    fillAmount_ = std::isnan(fillAmount_) ? 1.0f : math::clamp01(fillAmount_);
}

void Image::describe(TypeBuilder& t) {
    describeWidget(t);
    t SL_FIELDS(colour, sprite).field("fillAmount", &Self::fillAmount_);
}
SL_REGISTER(Image)

// ---------------------------------------------------------------------------------------
float Slider::clampValue(float v) const {
    // A reversed range still bounds the value between its two ends.
    const float lo = std::fmin(minValue_, maxValue_);
    const float hi = std::fmax(minValue_, maxValue_);
    v = math::clamp(v, lo, hi);
    // Halves go to the even neighbour, as the game's own rounding does.
    if (wholeNumbers_) v = std::nearbyint(v);
    return v;
}

bool Slider::set(float v, bool notify) {
    if (std::isnan(v)) return false;
    const float next = clampValue(v);
    // Compared after clamping: a slider at its top of 10 that is set to 12 has not changed, so
    // nobody is notified. This also ends a loop in which a binding sets the same value again.
    if (next == value_) return false;
    value_ = next;
    if (notify) {
        // The scene's bindings run before the code's listeners. value_ is read again for the
        // listeners, so they get what a binding may have set meanwhile.
        runtime::ui::invokeBindings(valueChangedBindings, runtime::ui::DynamicArg::ofFloat(value_));
        onValueChanged.invoke(value_);
    }
    return true;
}

float Slider::normalizedValue() const {
    if (maxValue_ == minValue_) return 0;
    return math::inverseLerp(minValue_, maxValue_, value_);
}

void Slider::setNormalizedValue(float t) {
    // Works for a reversed range too: from 10 to 0, a t of 0.25 gives 7.5 before any rounding.
    setValue(math::lerpUnclamped(minValue_, maxValue_, math::clamp01(t)));
}

void Slider::setMinValue(float v) {
    if (std::isnan(v) || v == minValue_) return;
    // The new limit is stored first, so set clamps against it: a value of 2 with the minimum
    // raised to 5 becomes 5 and is notified.
    minValue_ = v;
    set(value_, true);
}

void Slider::setMaxValue(float v) {
    if (std::isnan(v) || v == maxValue_) return;
    maxValue_ = v;
    set(value_, true);
}

void Slider::setWholeNumbers(bool w) {
    if (w == wholeNumbers_) return;
    wholeNumbers_ = w;
    set(value_, true);
}

// Scene data may hold a value outside the range: bring it in silently, as the widget would
// have shown it.
void Slider::onCreate() {
    // Zero, or the end nearest to it: a range of 3 to 8 starts at 3.
    if (std::isnan(value_)) value_ = clampValue(0);
    value_ = clampValue(value_);
}

void Slider::describe(TypeBuilder& t) {
    describeWidget(t);
    // The scene's onValueChanged names valueChangedBindings, not the listener member of the same
    // name.
    t.field("minValue", &Self::minValue_)
        .field("maxValue", &Self::maxValue_)
        .field("wholeNumbers", &Self::wholeNumbers_)
        .field("value", &Self::value_)
        .field("onValueChanged", &Self::valueChangedBindings)
            SL_OPS(setValue, setValueWithoutNotify);
}
SL_REGISTER(Slider)

// ---------------------------------------------------------------------------------------
bool Dropdown::set(int v, bool notify) {
    if (options_.empty()) return false;
    // With 3 options, -1 becomes 0 and 7 becomes 2.
    const int next = v < 0 ? 0 : (v >= optionCount() ? optionCount() - 1 : v);
    if (next == value_) return false;
    value_ = next;
    // Before the notification, so that bindings and listeners already see the new caption.
    refreshShownValue();
    if (notify) {
        runtime::ui::invokeBindings(valueChangedBindings, runtime::ui::DynamicArg::ofInt(value_));
        onValueChanged.invoke(value_);
    }
    return true;
}

void Dropdown::clearOptions() {
    options_.clear();
    value_ = 0;
    refreshShownValue();
}

void Dropdown::addOptions(const std::vector<std::string>& options) {
    options_.insert(options_.end(), options.begin(), options.end());
    // value_ may point at an option only now: after clearOptions it is 0 with no caption, and the
    // first option added becomes the caption.
    refreshShownValue();
}

void Dropdown::addOption(std::string option) {
    options_.push_back(std::move(option));
    refreshShownValue();
}

void Dropdown::refreshShownValue() {
    if (value_ >= 0 && value_ < optionCount())
        caption_.assign(options_[static_cast<std::size_t>(value_)]);
    else
        caption_.clear();
}

void Dropdown::onCreate() {
    // An index out of range is brought to the nearer end here without notifying anyone.
    if (options_.empty())
        value_ = 0;
    else if (value_ < 0 || value_ >= optionCount())
        value_ = value_ < 0 ? 0 : optionCount() - 1;
    refreshShownValue();
}

void Dropdown::describe(TypeBuilder& t) {
    describeWidget(t);
    t.field("options", &Self::options_)
        .field("value", &Self::value_)
        .field("onValueChanged", &Self::valueChangedBindings)
            SL_OPS(setValue, setValueWithoutNotify);
}
SL_REGISTER(Dropdown)

// ---------------------------------------------------------------------------------------
bool Button::click() {
    if (!acceptsInput()) return false;
    runtime::ui::invokeBindings(clickBindings, runtime::ui::DynamicArg::none());
    onClick.invoke();
    // True means the click was accepted, whether or not anything was bound to it.
    return true;
}

void Button::describe(TypeBuilder& t) {
    describeWidget(t);
    t.field("onClick", &Self::clickBindings);
}
SL_REGISTER(Button)

// ---------------------------------------------------------------------------------------
bool Toggle::set(bool on, bool notify) {
    if (on == isOn_) return false;
    isOn_ = on;
    if (notify) {
        runtime::ui::invokeBindings(valueChangedBindings, runtime::ui::DynamicArg::ofBool(isOn_));
        onValueChanged.invoke(isOn_);
    }
    return true;
}

bool Toggle::click() {
    if (!acceptsInput()) return false;
    set(!isOn_, true);
    return true;
}

void Toggle::describe(TypeBuilder& t) {
    describeWidget(t);
    t.field("isOn", &Self::isOn_).field("onValueChanged", &Self::valueChangedBindings);
}
SL_REGISTER(Toggle)

}  // namespace platform
