// Drives the devices and the action system frame by frame with explicit times, and records
// every phase callback of an asset's actions.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "runtime/input/Actions.h"
#include "runtime/input/Devices.h"

namespace inputtest {

inline std::string assetPath() {
    return std::string(SIDELANE_ASSETS_DIR) + "/input/PlayerInputs.json";
}

inline const char* phaseName(platform::ActionPhase p) {
    switch (p) {
        case platform::ActionPhase::Started:
            return "started";
        case platform::ActionPhase::Performed:
            return "performed";
        case platform::ActionPhase::Canceled:
            return "canceled";
        case platform::ActionPhase::Waiting:
            return "waiting";
        case platform::ActionPhase::Disabled:
            return "disabled";
    }
    return "?";
}

// Wraps the one device object that runtime::inputDevices() hands out, so rigs in one process share
// its state. The constructor and destructor both reset it, which keeps a key or stick left held by
// one test from leaking into the next.
struct Rig {
    // As a float, 1/60 rounds slightly up, so 24 steps add up to just over 0.4 s and a 0.4 s hold
    // pressed on frame 1 completes on frame 25, not 26.
    static constexpr float kStep = 1.0f / 60.0f;
    runtime::InputDevices& dev = runtime::inputDevices();
    std::unique_ptr<runtime::ActionAsset> asset;
    double now = 0;
    int frame = 0;
    // "action phase @frame"
    std::vector<std::string> log;

    Rig() {
        dev.reset();
        std::string err;
        const runtime::ActionAsset* shared = runtime::loadInputActions(assetPath(), &err);
        EXPECT_NE(shared, nullptr) << err;
        // The rig works on its own instance, so enabling it or subscribing to it leaves the loaded
        // asset alone. If loading fails, asset stays null and the test has already been marked
        // failed.
        if (shared) asset = shared->instantiate();
    }
    ~Rig() { dev.reset(); }

    void record() {
        for (int m = 0; m < asset->mapCount(); ++m)
            for (int i = 0; i < asset->map(m).actionCount(); ++i) {
                platform::InputAction& a = asset->map(m).action(i);
                // The callback captures this and reads frame when it runs, so each entry carries
                // the frame of the callback, not of the subscription. The rig must stay at the
                // same address while its asset can still call back.
                auto cb = [this](const platform::InputActionContext& c) {
                    log.push_back(std::string(c.action->name()) + " " + phaseName(c.phase) + " @" +
                                  std::to_string(frame));
                };
                a.started().subscribe(cb);
                a.performed().subscribe(cb);
                a.canceled().subscribe(cb);
            }
    }
    platform::InputAction& action(std::string_view name) {
        platform::InputAction* a = asset->findAction(name);
        EXPECT_NE(a, nullptr) << name;
        return *a;
    }
    // One frame: the events queued so far apply at this frame's time.
    void step() {
        // Counted before the actions run, so the first step logs as @1 and frame n runs at time
        // n/60.
        ++frame;
        now += kStep;
        runtime::ActionSystem::get().beginFrame(now, dev);
        dev.updateAxes(kStep);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    // The entries of the log that mention `what` ("jump performed"), frames stripped.
    std::vector<std::string> only(std::string_view what) const {
        std::vector<std::string> out;
        // Position 0 makes rfind match only at the start of an entry. Matches come back whole,
        // with their "@frame" part.
        for (const auto& l : log)
            if (l.rfind(std::string(what), 0) == 0) out.push_back(l);
        return out;
    }
    bool has(const std::string& entry) const {
        // Compares the full text, frame number included, so "climb canceled @21" does not match a
        // cancel on frame 20.
        for (const auto& l : log)
            if (l == entry) return true;
        return false;
    }
};

}  // namespace inputtest
