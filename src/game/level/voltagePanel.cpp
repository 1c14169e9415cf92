/*
 * Runs the voltage puzzle from terminal to door. Voltage_trigger shows the panel and disables the
 * player's mover; each slider_sc rounds its slider to whole volts, compares it with a random
 * target and writes one flag in Voltage_main. Once all four flags are up, Voltage_main frees the
 * player and raises allEqual, which finalVoltage polls to open the door. The four rows need
 * slider_index 1 to 4, each used once, or one flag is never raised.
 */
#include "game/level/voltagePanel.h"

#include <cmath>
#include <cstdio>

#include "game/debug/DebugManager.h"
#include "game/input/MobileInputAdapter.h"
#include "game/level/doors.h"
#include "game/level/interactCommand.h"
#include "game/level/mainIconController.h"
#include "game/player/Life.h"
#include "platform/Engine.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(slider_sc, SL_FIELDS(target_text, current_text, slider, target, main_sc, prev_value,
                                 current_val, isEqualVal, slider_index) SL_OPS(slider_val_change))
SL_DESCRIBE(Voltage_main, SL_FIELDS(one_equal, two_equal, three_equal, four_equal, Volt_panel,
                                    nextBox, timer, ori_col, allEqual))
SL_DESCRIBE(Voltage_trigger,
            SL_FIELDS(inputs, voltage_panel, Triggererd, canPressButton, intWin) SL_OPS(leavePanel))
SL_DESCRIBE(finalVoltage, SL_FIELDS(v_main, dcb))

namespace {

// "7 Volts" without a heap allocation: the text widget keeps its own storage.
void showVolts(Text* text, int v, bool withUnit) {
    if (!text) return;
    char buf[32];
    std::snprintf(buf, sizeof buf, withUnit ? "%d Volts" : "%d", v);
    text->setText(buf);
}

void setMover(bool enabled) {
    Life* life = Life::inst.get();
    if (!life) return;
    if (CharacterMover* m = life->controller.get()) m->setEnabled(enabled);
}

void setCursorHidden(bool hidden) {
    // The controller locks (and hides) the cursor in each of its steps while this is true.
    if (Life* life = Life::inst.get()) life->canHideCursor = hidden;
}

}  // namespace

int nearestVolt(float value) {
    // Follows the current rounding mode, by default to nearest even: 2.5 gives 2, 3.5 gives 4, 2.6
    // gives 3.
    return static_cast<int>(std::nearbyint(value));
}

// --- slider_sc

bool* slider_sc::flag() const {
    // Null without a panel or with an index outside 1 to 4; the row then still compares its value
    // but reports to nobody.
    Voltage_main* m = main_sc.get();
    if (!m) return nullptr;
    switch (slider_index) {
        case 1:
            return &m->one_equal;
        case 2:
            return &m->two_equal;
        case 3:
            return &m->three_equal;
        case 4:
            return &m->four_equal;
        default:
            return nullptr;
    }
}

void slider_sc::onFirstFrame() {
    isEqualVal = false;
    // The lowest target is 1 while the slider is reset to 0, so no row starts out solved.
    target = Random::range(1, 9);
    if (Slider* s = slider.get()) {
        // The default number format of the slider's value, then the unit.
        const float v = s->value();
        if (current_text) {
            if (v == std::floor(v))
                showVolts(current_text.get(), static_cast<int>(v), true);
            else
                current_text->setText(format("{0} Volts", v));
        }
        s->setValue(0);
        // Guards against attaching the handler twice, which would run each change twice.
        if (!listening_) {
            s->onValueChanged.add([this](float nv) { slider_val_change(nv); }, this);
            listening_ = true;
        }
    } else {
        DebugManager::LogError("slider_sc: no slider set", this);
    }
    slider_val_change(0);
}

void slider_sc::onDestroy() {
    // The handler holds a bare pointer to this row, so it must go before the row does; the slider
    // may outlive it.
    if (listening_)
        if (Slider* s = slider.get()) s->onValueChanged.removeOwner(this);
    listening_ = false;
}

void slider_sc::slider_val_change(float newValue) {
    const int v = nearestVolt(newValue);
    if (v == prev_value) {
        // A drag moves the slider off the whole value again between frames; the volts have
        // not changed, but the slider goes back onto them.
        if (Slider* s = slider.get(); s && s->value() != static_cast<float>(v))
            s->setValueWithoutNotify(static_cast<float>(v));
        return;
    }
    // Stored before setValue, which can call back into this method. Dragging from 2 to 3.4 gives v
    // = 3; the nested call with 3 then matches prev_value and returns instead of recursing.
    prev_value = v;
    if (Slider* s = slider.get()) s->setValue(static_cast<float>(v));
    current_val = v;
    showVolts(current_text.get(), v, false);
}

void slider_sc::onFrame() {
    showVolts(target_text.get(), target, true);
    // Written in each frame, so moving a slider off its target lowers the flag again while other
    // rows are unsolved.
    bool* f = flag();
    if (current_val == target) {
        DebugManager::Log("Value Equal");
        if (f) *f = true;
        isEqualVal = true;
    } else if (f) {
        *f = false;
    }
}

// --- Voltage_main

void Voltage_main::onCreate() {
    if (nextBox) nextBox->setActive(false);
    one_equal = two_equal = three_equal = four_equal = false;
}

void Voltage_main::onLateFrame() {
    if (!(one_equal && two_equal && three_equal && four_equal)) return;
    setCursorHidden(true);
    allEqual = true;
    if (Volt_panel) Volt_panel->setActive(false);
    if (nextBox) nextBox->setActive(true);
    setMover(true);
    one_equal = false;
    // Last, since it also ends this object's frame steps. finalVoltage reads allEqual from here
    // afterwards, so it must sit on an object that stays active.
    gameObject().setActive(false);
}

// --- Voltage_trigger

void Voltage_trigger::onFirstFrame() {
    Triggererd = false;
}

void Voltage_trigger::onTriggerEnter(Collider& other) {
    if (!levelparts::isPlayer(other)) return;
    canPressButton = true;
    fadeInteractIcon(true);
}

void Voltage_trigger::onTriggerExit(Collider& other) {
    if (!levelparts::isPlayer(other)) return;
    canPressButton = false;
    fadeInteractIcon(false);
}

void Voltage_trigger::onFrame() {
    const InputAction* interact = findInteractAction(inputs);
    const bool pressed = interact && interact->triggered();
    if (!canPressButton) {
        tapOpens();  // keeps the panel's shown time
        return;
    }
    // A triggered action skips tapOpens and its waiting time; only taps are held back.
    if (!pressed && !tapOpens()) return;
    if (!Triggererd)
        openPanel();
    else
        closePanel();
}

bool Voltage_trigger::tapOpens() {
    const bool shown = voltage_panel && voltage_panel->activeInHierarchy();
    const float now = Time::unscaledTime();
    if (shown) {
        hiddenSince_ = -1;
        if (canPressButton) MobileInputAdapter::GetInteractInput();  // a tap on the panel
        return false;
    }
    // Marks the first frame the panel is seen hidden; -1 means no such time yet. Hidden at 10.0, a
    // tap at 10.2 is read and dropped, and one at 10.5 opens the panel. Unscaled time keeps this
    // running while the game is paused.
    if (hiddenSince_ < 0) hiddenSince_ = now;
    constexpr float kTapGrace = 0.5f;
    if (now - hiddenSince_ < kTapGrace) {
        if (canPressButton) MobileInputAdapter::GetInteractInput();
        return false;
    }
    return canPressButton && MobileInputAdapter::GetInteractInput();
}

void Voltage_trigger::openPanel() {
    DebugManager::Log("Opened Panel!!");
    if (voltage_panel) voltage_panel->setActive(true);
    setMover(false);
    // Lets the controller stop locking the cursor, which the sliders need; closePanel and
    // Voltage_main turn the locking on again.
    setCursorHidden(false);
    Triggererd = true;
}

void Voltage_trigger::closePanel() {
    if (voltage_panel) voltage_panel->setActive(false);
    setMover(true);
    setCursorHidden(true);
    Triggererd = false;
}

void Voltage_trigger::leavePanel() {
    // Triggererd alone does not prove the panel is showing, because Voltage_main hides its panel
    // without lowering it.
    if (Triggererd && voltage_panel && voltage_panel->activeInHierarchy()) closePanel();
}

// --- finalVoltage

void finalVoltage::onFrame() {
    Voltage_main* m = v_main.get();
    if (!m || !m->allEqual) return;
    DebugManager::Log("fuck All done");
    // Repeated in each frame from then on, as allEqual stays up; doorOpen tolerates that.
    if (doorCloseChangeBool* d = dcb.get()) d->doorOpen();
}

}  // namespace game
