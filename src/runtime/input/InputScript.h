// Scripted input for the headless driver and the recorder:
//   {"version":1, "events":[{"frame":10, "key":"d", "down":true}, ...]}
// Gamepad events: {"pad":"buttonSouth", "down":true}, {"stick":"left", "value":[x, y]},
// {"trigger":"right", "value":0.8}, {"padConnected":false}.
// Device events are queued into the devices at the frame's input step; ui and call events
// are handed to the driver, which owns widgets and objects.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Input.h"
#include "platform/Registry.h"
#include "runtime/input/Devices.h"

namespace runtime {

struct ScriptEvent {
    enum class Kind : std::uint8_t {
        Key,
        Mouse,
        MouseMove,
        Touch,
        Drag,
        Ui,
        Call,
        Set,
        Enable,
        PadButton,
        PadStick,
        PadTrigger,
        PadPlug,
    };
    Kind kind = Kind::Key;
    // When: a frame number (frames run so far; 0 is the first) or seconds of unscaled time.
    int frame = -1;
    double t = -1;

    platform::Key key = platform::Key::None;
    bool down = false;
    int button = platform::kMouseLeft;
    bool hasPos = false;
    platform::Vec2 pos;
    int finger = 0;  // touch id; for a drag, the finger unless `mouse`
    platform::TouchPhase phase = platform::TouchPhase::Began;
    bool mouse = false;  // a drag with the mouse
    platform::Vec2 to;
    float seconds = 0;
    // The gamepad: a button (pressed is `down`), a stick or trigger (0 left, 1 right) and
    // where it is put, or the pad plugged in or out (`down` says connected).
    platform::PadButton padButton = platform::PadButton::Count;
    int padSide = 0;
    platform::Vec2 padValue;
    // ui, call, set and enable
    std::string path;
    std::string op;
    bool click = false;
    platform::OpArg value;  // kind None when absent
    // A call's arguments when "value" is a list (one per parameter of the operation).
    std::vector<platform::OpArg> values;
    bool hasValues = false;
    // set: the component type and field ("Life.dead"), and the value as JSON text, checked
    // against the field when the script loads. enable: the component type in `component`.
    std::string component;
    std::string field;
    std::string fieldValue;
    int index = 0;  // position in the file
};

class InputScript {
  public:
    // Errors read "file: /json/pointer: what was expected".
    static bool parse(std::string_view json, std::string_view file, InputScript& out,
                      std::string* error);
    static bool load(const std::string& path, InputScript& out, std::string* error);

    const std::vector<ScriptEvent>& events() const { return events_; }

  private:
    std::vector<ScriptEvent> events_;
};

// Plays a script into the devices, one call a frame at the input step.
class ScriptPlayer {
  public:
    using Handler = std::function<void(const ScriptEvent&)>;
    explicit ScriptPlayer(const InputScript& script);

    // Advances running drags, then queues every event now due, in file order. `frame`
    // counts the frames run so far; `time` is the frame's unscaled time.
    void step(int frame, double time, InputDevices& devices, const Handler& onUiOrCall);
    // Every event applied and every drag finished.
    bool finished() const;

  private:
    struct Drag {
        const ScriptEvent* event;
        double start;
    };
    void begin(const ScriptEvent& e, double time, InputDevices& d, const Handler& h);
    const InputScript& script_;
    // Event indices sorted once by when they fall due (frame-timed and second-timed apart),
    // each with a cursor: a frame looks only at the events it starts, however long the script.
    std::vector<std::size_t> byFrame_, byTime_;
    std::size_t nextByFrame_ = 0, nextByTime_ = 0;
    std::vector<std::size_t> dueNow_;  // reserved for every event: no allocation while playing
    std::vector<Drag> drags_;
};

// Records the device events applied to a set of devices as a script that plays them back
// at the same frames.
class InputRecorder {
  public:
    using FrameFn = std::function<int()>;
    InputRecorder(InputDevices& devices, FrameFn frame);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    std::size_t size() const { return events_.size(); }
    std::string text() const;
    // Empty on success, else "file: what went wrong".
    std::string save(const std::string& path) const;

  private:
    static void observe(void* self, const DeviceEvent& e);
    InputDevices& devices_;
    FrameFn frame_;
    std::vector<std::pair<int, DeviceEvent>> events_;
};

}  // namespace runtime
