// A recognizer in a small world, driven by scripted finger and mouse sequences, with every
// event it fires written down as "name@frame".
//
// Script: frames separated by '|'; inside a frame, tokens separated by spaces:
//   d<id>@x,y  finger lands     m<id>@x,y  finger moves     u<id>@x,y  finger lifts
//   md@x,y     left button down mm@x,y     mouse moves      mu@x,y     left button up
//   off / on   recognizer disabled / enabled (EnableMobileInput) before the frame runs
//   w<n>       n further empty frames
// Frames are 0.04 s of game time and are counted from 1 at the start of the script.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/input/MobileInputManager.h"
#include "game/player/Life.h"
#include "game/player/climbsys.h"
#include "game/weapons/weaponSwap.h"
#include "runtime/input/Devices.h"
#include "support/TestWorld.h"

namespace touchtest {

using game::MobileInputManager;
using platform::TouchPhase;
using platform::Vec2;

constexpr float kDt = 0.04f;

// The flags of the game the recognizer reads, for one case.
struct Flags {
    bool pullable = false, grounded = false;
    bool climbDetected = false, climable = false;
    bool gun = false, wrench = false;
};

struct TouchRig {
    testing_support::TestWorld w;
    runtime::InputDevices& dev = runtime::inputDevices();
    MobileInputManager* rec = nullptr;
    // Stand-alone collaborators: only their flags are read, no hooks run.
    std::unique_ptr<game::Life> life = std::make_unique<game::Life>();
    std::unique_ptr<game::climbsys> climb = std::make_unique<game::climbsys>();
    std::unique_ptr<game::weaponSwap> weapons = std::make_unique<game::weaponSwap>();
    std::vector<std::string> events;
    int frameNo = 0;

    explicit TouchRig(const Flags& f = {}) {
        dev.reset();
        platform::GameObject* go = w.object("MobileInputManager");
        rec = static_cast<MobileInputManager*>(go->addComponent("MobileInputManager"));
        game::Life::inst = life.get();
        game::climbsys::inst = climb.get();
        game::weaponSwap::inst = weapons.get();
        apply(f);
        listen();
        // Past the swipe-jump cool-down that runs from the start of the clock.
        w.frames(10, kDt);
    }
    ~TouchRig() {
        dev.reset();
        game::Life::inst = nullptr;
        game::climbsys::inst = nullptr;
        game::weaponSwap::inst = nullptr;
    }

    void apply(const Flags& f) {
        life->ispullable = f.pullable;
        life->groundedPlayer = f.grounded;
        life->climbDetected = f.climbDetected;
        climb->climable = f.climable;
        weapons->isGunActive = f.gun;
        weapons->isWernchActive = f.wrench;
    }

    void listen() {
        rec->OnMovementInput.add([this](Vec2 v) {
            note(v.x > 0 ? "move+1" : v.x < 0 ? "move-1" : "move0");
        });
        auto on = [this](platform::Event<>& e, const char* name) {
            e.add([this, name] { note(name); });
        };
        on(rec->OnJumpInput, "jump");
        on(rec->OnCrouchInput, "crouch");
        on(rec->OnClimbInput, "climb");
        on(rec->OnGrabInput, "grab");
        on(rec->OnGrabReleaseInput, "release");
        on(rec->OnInteractInput, "interact");
        on(rec->OnFireInput, "fire");
        on(rec->OnWeaponSwapInput, "swap");
    }
    void note(const char* name) {
        events.push_back(std::string(name) + "@" + std::to_string(frameNo));
    }

    static Vec2 pos(const std::string& tok) {
        const auto at = tok.find('@'), comma = tok.find(',');
        return Vec2(std::stof(tok.substr(at + 1, comma - at - 1)),
                    std::stof(tok.substr(comma + 1)));
    }
    void step() {
        ++frameNo;
        w.frame(kDt);
    }

    void run(const std::string& script) {
        std::stringstream frames(script);
        std::string frame;
        while (std::getline(frames, frame, '|')) {
            std::stringstream toks(frame);
            std::string t;
            int wait = -1;
            while (toks >> t) {
                if (t == "off" || t == "on") {
                    rec->EnableMobileInput(t == "on");
                } else if (t[0] == 'w') {
                    wait = std::stoi(t.substr(1));
                } else if (t.rfind("md@", 0) == 0 || t.rfind("mu@", 0) == 0) {
                    dev.queueMouseMove(pos(t));
                    dev.queueMouseButton(platform::kMouseLeft, t[1] == 'd');
                } else if (t.rfind("mm@", 0) == 0) {
                    dev.queueMouseMove(pos(t));
                } else {
                    const int id = std::stoi(t.substr(1, t.find('@') - 1));
                    const TouchPhase ph = t[0] == 'd'   ? TouchPhase::Began
                                          : t[0] == 'm' ? TouchPhase::Moved
                                                        : TouchPhase::Ended;
                    ASSERT_TRUE(t[0] == 'd' || t[0] == 'm' || t[0] == 'u') << t;
                    dev.queueTouch(id, ph, pos(t));
                }
            }
            // A "w<n>" frame is only the wait; any other frame runs once.
            if (wait < 0) step();
            for (int i = 0; i < wait; ++i) step();
        }
    }

    // The events with consecutive repeats of one movement value merged (a held drag sends it
    // every frame); an expectation may name the frame ("jump@4") or not ("jump").
    std::vector<std::string> merged() const {
        std::vector<std::string> out;
        std::string last;
        for (const auto& e : events) {
            const std::string name = e.substr(0, e.find('@'));
            if (name != last || name.rfind("move", 0) != 0) out.push_back(e);
            last = name;
        }
        return out;
    }
    int count(const std::string& name) const {
        int n = 0;
        for (const auto& e : events) n += e.substr(0, e.find('@')) == name;
        return n;
    }
};

// True when `got` ("jump@4") matches `want` ("jump" or "jump@4").
inline bool matches(const std::string& got, const std::string& want) {
    return want.find('@') == std::string::npos ? got.substr(0, got.find('@')) == want : got == want;
}

}  // namespace touchtest
