// Key and pad button names as control paths and scripts spell them.
#include <array>
#include <cctype>

#include "platform/Input.h"
#include "runtime/input/LoadText.h"

namespace platform {
namespace {

constexpr std::array<std::string_view, kKeyCount> kNames = {
    "",
    "a",
    "b",
    "c",
    "d",
    "e",
    "f",
    "g",
    "h",
    "i",
    "j",
    "k",
    "l",
    "m",
    "n",
    "o",
    "p",
    "q",
    "r",
    "s",
    "t",
    "u",
    "v",
    "w",
    "x",
    "y",
    "z",
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    "space",
    "enter",
    "escape",
    "tab",
    "backspace",
    "delete",
    "insert",
    "home",
    "end",
    "pageUp",
    "pageDown",
    "capsLock",
    "leftShift",
    "rightShift",
    "leftCtrl",
    "rightCtrl",
    "leftAlt",
    "rightAlt",
    "upArrow",
    "downArrow",
    "leftArrow",
    "rightArrow",
    "f1",
    "f2",
    "f3",
    "f4",
    "f5",
    "f6",
    "f7",
    "f8",
    "f9",
    "f10",
    "f11",
    "f12",
    "minus",
    "equals",
    "comma",
    "period",
    "slash",
    "backslash",
    "semicolon",
    "quote",
    "backquote",
    "leftBracket",
    "rightBracket",
};

constexpr std::array<std::string_view, kPadButtonCount> kPadNames = {
    "buttonSouth", "buttonEast",     "buttonWest",      "buttonNorth",  "select",
    "start",       "leftStickPress", "rightStickPress", "leftShoulder", "rightShoulder",
    "dpad/up",     "dpad/down",      "dpad/left",       "dpad/right",
};

}  // namespace

std::string_view padButtonName(PadButton button) {
    const auto i = static_cast<std::size_t>(button);
    return i < kPadNames.size() ? kPadNames[i] : std::string_view();
}

PadButton padButtonFromName(std::string_view name) {
    for (std::size_t i = 0; i < kPadNames.size(); ++i)
        if (runtime::inputload::equalsIgnoringCase(kPadNames[i], name))
            return static_cast<PadButton>(i);
    return PadButton::Count;
}

std::string_view keyName(Key key) {
    const auto i = static_cast<std::size_t>(key);
    return i < kNames.size() ? kNames[i] : std::string_view();
}

Key keyFromName(std::string_view name) {
    if (name.empty()) return Key::None;
    for (std::size_t i = 1; i < kNames.size(); ++i)
        if (runtime::inputload::equalsIgnoringCase(kNames[i], name)) return static_cast<Key>(i);
    if (runtime::inputload::equalsIgnoringCase(name, "return")) return Key::Enter;
    if (name.size() == 6 && runtime::inputload::equalsIgnoringCase(name.substr(0, 5), "digit") &&
        name[5] >= '0' && name[5] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (name[5] - '0'));
    return Key::None;
}

}  // namespace platform
