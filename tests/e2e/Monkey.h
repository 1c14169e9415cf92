// A random player for long runs: from a seed, an input script of key holds, mouse clicks and
// drags, finger taps and swipes, pauses, visits to the main menu and back, and deaths, spread
// over a given number of frames. The same seed always gives the same script.
#pragma once

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

namespace monkey {

// Starts in the game scene. Every action begins 10 to 70 frames after the one before; a held
// key or finger is released within two seconds. A menu visit leaves through the pause
// screen's "Main menu" button and comes back through the menu's New Game (the opening is
// skipped with Space), so the run keeps playing the game rather than idling on a screen. A
// death is the player's dead flag and, a second later, the first level's respawn.
inline nlohmann::json script(unsigned seed, int frames) {
    using nlohmann::json;
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto pos = [&]() { return json::array({pick(20, 1260), pick(20, 700)}); };
    static const char* const keys[] = {"a", "d", "w", "s", "space", "leftCtrl", "tab", "e"};
    json events = json::array();
    auto at = [&](int frame, json e) {
        e["frame"] = frame;
        events.push_back(std::move(e));
    };
    int f = 30;
    while (f < frames - 400) {
        const int kind = pick(0, 99);
        if (kind < 45) {  // a key held for a while
            const char* key = keys[pick(0, 7)];
            const int hold = pick(2, 120);
            at(f, {{"key", key}, {"down", true}});
            at(f + hold, {{"key", key}, {"down", false}});
        } else if (kind < 55) {  // a click
            at(f, {{"kind", "mouse"}, {"button", "left"}, {"down", true}, {"pos", pos()}});
            at(f + pick(1, 30), {{"kind", "mouse"}, {"button", "left"}, {"down", false}});
        } else if (kind < 63) {  // a mouse drag, as a finger would swipe
            at(f,
               {{"mouse", true}, {"pos", pos()}, {"to", pos()}, {"seconds", pick(5, 80) / 100.0}});
        } else if (kind < 71) {  // a finger swipe or hold
            at(f, {{"finger", pick(0, 1)},
                   {"pos", pos()},
                   {"to", pos()},
                   {"seconds", pick(5, 150) / 100.0}});
        } else if (kind < 79) {  // a tap, sometimes with two fingers
            const json p = pos(), q = pos();
            const bool two = pick(0, 3) == 0;
            at(f, {{"id", 0}, {"phase", "began"}, {"pos", p}});
            if (two) at(f, {{"id", 1}, {"phase", "began"}, {"pos", q}});
            at(f + pick(1, 8), {{"id", 0}, {"phase", "ended"}, {"pos", p}});
            if (two) at(f + 9, {{"id", 1}, {"phase", "ended"}, {"pos", q}});
        } else if (kind < 87) {  // a pause, left by Escape or by the Resume button
            at(f, {{"key", "escape"}, {"down", true}});
            at(f + 1, {{"key", "escape"}, {"down", false}});
            const int back = f + pick(20, 200);
            if (pick(0, 1) == 0) {
                at(back, {{"key", "escape"}, {"down", true}});
                at(back + 1, {{"key", "escape"}, {"down", false}});
            } else {
                at(back, {{"path", "HUD/PauseScreen/Resume"}, {"click", true}});
            }
            f = back;
        } else if (kind < 90) {  // out to the main menu and back into a new game
            at(f, {{"key", "escape"}, {"down", true}});
            at(f + 1, {{"key", "escape"}, {"down", false}});
            at(f + 30, {{"path", "HUD/PauseScreen/MainMenu"}, {"click", true}});
            at(f + 200, {{"path", "Menu/NewGame"}, {"click", true}});
            at(f + 320, {{"key", "space"}, {"down", true}});
            at(f + 321, {{"key", "space"}, {"down", false}});
            f += 321;
        } else {  // a death, and the respawn a hazard would ask for a second later
            at(f, {{"path", "Player"}, {"set", "Life.dead"}, {"value", true}});
            at(f + 60, {{"path", "Respawn"}, {"op", "respawn"}});
            f += 60;
        }
        f += pick(10, 70);
    }
    // Events of one frame play in file order: sort by frame, keeping that order.
    std::stable_sort(events.begin(), events.end(), [](const json& a, const json& b) {
        return a["frame"].get<int>() < b["frame"].get<int>();
    });
    return json{{"version", 1}, {"events", events}};
}

}  // namespace monkey
