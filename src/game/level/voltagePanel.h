// The voltage panel: a terminal opens an on-screen panel of four sliders, each with a target
// voltage; when all four sit on their targets the panel closes, the player is freed, the
// next object shows and the door opens.
#pragma once

#include <string>

#include "platform/Colour.h"
#include "platform/Input.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/UI.h"

namespace game {

class Voltage_main;
class interactiveWin;
class doorCloseChangeBool;

// One slider row: the target drawn once, the slider snapping to whole volts.
class slider_sc : public platform::Behaviour {
    SL_TYPE(slider_sc)
  public:
    platform::Ref<platform::Text> target_text;
    platform::Ref<platform::Text> current_text;
    platform::Ref<platform::Slider> slider;
    int target = 0;
    platform::Ref<Voltage_main> main_sc;
    int prev_value = 0;
    int current_val = 0;
    bool isEqualVal = false;
    int slider_index = 0;

    void onFirstFrame() override;
    void onFrame() override;
    void onDestroy() override;
    void slider_val_change(float newValue);

  private:
    bool* flag() const;
    bool listening_ = false;
};

// The panel itself: one flag per slider; all four up solves it.
class Voltage_main : public platform::Behaviour {
    SL_TYPE(Voltage_main)
  public:
    bool one_equal = false;
    bool two_equal = false;
    bool three_equal = false;
    bool four_equal = false;
    platform::Ref<platform::GameObject> Volt_panel;
    platform::Ref<platform::GameObject> nextBox;
    platform::Ref<platform::Slider> timer;
    platform::Colour ori_col;
    bool allEqual = false;

    void onCreate() override;
    // Late in the frame, after every row has set its flag, so a panel solves in the frame
    // its last slider reaches the target whatever order the rows were made in.
    void onLateFrame() override;
};

// The terminal's volume: interact opens and closes the panel while the player stands in it.
class Voltage_trigger : public platform::Behaviour {
    SL_TYPE(Voltage_trigger)
  public:
    platform::Asset<platform::InputActionAsset> inputs;
    platform::Ref<platform::GameObject> voltage_panel;
    bool Triggererd = false;
    bool canPressButton = false;
    platform::Ref<interactiveWin> intWin;

    void onFirstFrame() override;
    void onFrame() override;
    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
    // The panel's own leave button (touch has no E): closes an open panel.
    void leavePanel();

  private:
    void openPanel();
    void closePanel();
    // A tap opens the panel only while it is hidden and has been for a moment: taps made on
    // the panel's sliders and buttons reach the touch recognizer too, and must not close it
    // (or reopen it just after its leave button closed it).
    bool tapOpens();
    float hiddenSince_ = -1;
};

// Opens the door once the panel is solved.
class finalVoltage : public platform::Behaviour {
    SL_TYPE(finalVoltage)
  public:
    platform::Ref<Voltage_main> v_main;
    platform::Ref<doorCloseChangeBool> dcb;

    void onFrame() override;
};

// The whole volt a slider value stands for: the nearest, a half going to the even one.
int nearestVolt(float value);

}  // namespace game
