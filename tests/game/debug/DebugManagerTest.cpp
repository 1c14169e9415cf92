// The logging gate: what passes at each level with the gate open and closed, the
// confirmations of Enable / Disable / Toggle, the property, and the start request.
#include <gtest/gtest.h>

#include "game/debug/DebugManager.h"
#include "platform/Math.h"
#include "support/GameLog.h"

using game::DebugManager;
using game_log::messages;
using testing_support::TestWorld;
using Lines = std::vector<std::string>;

// Walks a table of single calls, with a new world per row, and compares the complete message list,
// so an unexpected extra line fails a row just as a missing one does. Rows come in closed and open
// pairs where the gate matters; the error rows expect the same line either way.
TEST(DebugGate, EachLevelPassesOrNotByTheGate) {
    struct Case {
        const char* what;
        bool gate;
        // A plain function pointer, so the lambdas cannot capture anything; the context object has
        // to reach them as an argument.
        void (*call)(const platform::Object*);
        // An empty list means the call must leave nothing in the log. The level is part of the
        // expected text, as in "WARNING w".
        Lines want;
    };
    const Case cases[] = {
        {"Log closed", false, [](const platform::Object*) { DebugManager::Log("a"); }, {}},
        {"Log open", true, [](const platform::Object*) { DebugManager::Log("a"); }, {"INFO a"}},
        {"Log with context closed",
         false,
         [](const platform::Object* o) { DebugManager::Log("a", o); },
         {}},
        {"Log with context open",
         true,
         [](const platform::Object* o) { DebugManager::Log("a", o); },
         {"INFO a"}},
        {"Log of a number",
         true,
         [](const platform::Object*) { DebugManager::Log(2.5f); },
         {"INFO 2.5"}},
        {"Log of a position",
         true,
         [](const platform::Object*) {
             DebugManager::Log(platform::Vec3{1, 2, 3});
         },
         {"INFO (1.00, 2.00, 3.00)"}},
        {"LogWarning closed",
         false,
         [](const platform::Object*) { DebugManager::LogWarning("w"); },
         {}},
        {"LogWarning open",
         true,
         [](const platform::Object*) { DebugManager::LogWarning("w"); },
         {"WARNING w"}},
        {"LogWarning with context open",
         true,
         [](const platform::Object* o) { DebugManager::LogWarning("w", o); },
         {"WARNING w"}},
        {"LogError closed",
         false,
         [](const platform::Object*) { DebugManager::LogError("e"); },
         {"ERROR e"}},
        {"LogError open",
         true,
         [](const platform::Object*) { DebugManager::LogError("e"); },
         {"ERROR e"}},
        {"LogError with context closed",
         false,
         [](const platform::Object* o) { DebugManager::LogError("e", o); },
         {"ERROR e"}},
        {"LogFormat closed",
         false,
         [](const platform::Object*) { DebugManager::LogFormat("n {0}", 3); },
         {}},
        {"LogFormat open",
         true,
         [](const platform::Object*) {
             // Values fill the placeholders by index: 2 goes to {0} and the position to {1}, with
             // two decimals per coordinate.
             DebugManager::LogFormat("Registered checkpoint {0} at {1}", 2,
                                     platform::Vec3{0, 1, 5});
         },
         {"INFO Registered checkpoint 2 at (0.00, 1.00, 5.00)"}},
        {"LogFormat with no values",
         true,
         [](const platform::Object*) { DebugManager::LogFormat("{0} kept"); },
         {"INFO {0} kept"}},
    };
    for (const Case& c : cases) {
        game_log::GateReset reset;
        TestWorld w;
        // The gate is static and would carry over from the previous row, so it is set here each
        // time. This setter logs nothing, which leaves only the tested call's output to compare.
        DebugManager::EnableDebugLogs(c.gate);
        c.call(w.object("ctx"));
        EXPECT_EQ(messages(w), c.want) << c.what;
        EXPECT_EQ(DebugManager::EnableDebugLogs(), c.gate)
            << c.what << ": logging leaves the gate alone";
    }
}

// Runs each operation from both gate states. The confirmation does not depend on a change, since
// Enable from on still logs, nor on the resulting state: Disable logs at INFO level although the
// gate ends up closed.
TEST(DebugGate, EnableDisableAndToggleSayWhatTheyDidWhateverTheGate) {
    struct Case {
        const char* what;
        bool before;
        void (*op)();
        bool after;
        const char* line;
    };
    const Case cases[] = {
        {"Enable from off", false, &DebugManager::Enable, true, "INFO Debug logs ENABLED"},
        {"Enable from on", true, &DebugManager::Enable, true, "INFO Debug logs ENABLED"},
        {"Disable from on", true, &DebugManager::Disable, false, "INFO Debug logs DISABLED"},
        {"Disable from off", false, &DebugManager::Disable, false, "INFO Debug logs DISABLED"},
        {"Toggle from off", false, &DebugManager::Toggle, true, "INFO Debug logs ENABLED"},
        {"Toggle from on", true, &DebugManager::Toggle, false, "INFO Debug logs DISABLED"},
    };
    for (const Case& c : cases) {
        game_log::GateReset reset;
        TestWorld w;
        DebugManager::EnableDebugLogs(c.before);
        c.op();
        EXPECT_EQ(DebugManager::EnableDebugLogs(), c.after) << c.what;
        EXPECT_EQ(messages(w), Lines{c.line}) << c.what;
        // Reads the static behind the property directly, so the getter and the stored flag cannot
        // drift apart unnoticed.
        EXPECT_EQ(DebugManager::s_enableDebugLogs, c.after) << c.what;
    }
}

// Neither setter call may add a line, unlike Enable and Disable. The text logged after closing
// must be missing altogether, so one entry remains from the two Log calls.
TEST(DebugGate, ThePropertySetsTheGateSilently) {
    game_log::GateReset reset;
    TestWorld w;
    DebugManager::EnableDebugLogs(true);
    EXPECT_TRUE(DebugManager::EnableDebugLogs());
    DebugManager::Log("shown");
    DebugManager::EnableDebugLogs(false);
    DebugManager::Log("hidden");
    EXPECT_EQ(messages(w), Lines{"INFO shown"});
}
