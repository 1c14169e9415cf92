// The player's animator controllers against the code that drives them: a parameter, state or
// event name that no one matches does nothing at run time, silently, so it is checked here.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "platform/Animation.h"
#include "platform/Registry.h"
#include "runtime/animation/Controller.h"

namespace {

using runtime::AnimatorController;
using runtime::ParamType;

// A load failure is recorded with the loader's message but does not stop the test, since EXPECT is
// not fatal. The caller can therefore get a null pointer and must ASSERT on it before use.
std::unique_ptr<AnimatorController> loadController(const std::string& rel) {
    std::string err;
    auto c = AnimatorController::load(std::string(SIDELANE_ASSETS_DIR) + "/" + rel, err);
    EXPECT_TRUE(c) << err;
    return c;
}

// The result is the "object" entry, the root of the player's object tree, returned by value so it
// outlives the parsed document. An unreadable file leaves the text empty, and parse then throws,
// which fails the test.
nlohmann::json playerTemplate() {
    std::ifstream in(std::string(SIDELANE_ASSETS_DIR) + "/templates/player.json");
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str())["object"];
}

// The component types on an object of the template (found by name, depth first).
std::vector<std::string> typesOn(const nlohmann::json& o, const std::string& name) {
    // An object without a name is matched by its id instead.
    if (o.value("name", o.value("id", "")) == name) {
        std::vector<std::string> types;
        for (const auto& c : o["components"]) types.push_back(c["type"]);
        return types;
    }
    // The empty array as default ends the recursion at objects without children.
    for (const auto& c : o.value("children", nlohmann::json::array())) {
        auto t = typesOn(c, name);
        // An empty list means "not found here", so the search moves on to the next sibling. A
        // matching object with no components looks the same to the caller.
        if (!t.empty()) return t;
    }
    return {};
}

// One component type with the operation is enough. A type the registry does not know is passed
// over, so it counts as not taking the event.
bool someoneTakes(const std::vector<std::string>& types, const std::string& op) {
    for (const auto& t : types)
        if (const platform::TypeInfo* info = platform::findType(t);
            info && info->findOp(platform::Name::intern(op)))
            return true;
    return false;
}

TEST(SandboxController, HasEveryParameterAndStateTheGameSetsOrFadesTo) {
    auto c = loadController("animators/player.json");
    ASSERT_TRUE(c);
    struct Param {
        const char* name;
        ParamType type;
    };
    const Param params[] = {{"Blend", ParamType::Float},   {"blend-", ParamType::Float},
                            {"ljump", ParamType::Bool},    {"mjump", ParamType::Bool},
                            {"ijump", ParamType::Bool},    {"hang", ParamType::Bool},
                            {"climb", ParamType::Bool},    {"push", ParamType::Bool},
                            {"softLand", ParamType::Bool}, {"softFall2", ParamType::Bool},
                            {"pullidle", ParamType::Bool}, {"push2", ParamType::Bool},
                            {"pull2", ParamType::Bool},    {"fall", ParamType::Bool},
                            {"toIdle", ParamType::Bool},   {"dead", ParamType::Bool},
                            {"highFall", ParamType::Bool}, {"getUp", ParamType::Bool}};
    for (const Param& p : params) {
        const int at = c->findParam(platform::Animator::hash(p.name));
        // This must stop the test: a negative index cast to size_t would read far outside params.
        ASSERT_GE(at, 0) << p.name;
        EXPECT_EQ(c->params[static_cast<std::size_t>(at)].type, p.type) << p.name;
    }
    // Only layer 0 is searched, so a state moved to another layer fails here.
    for (const char* state :
         {"jump", "jump in place", "fall", "soft landing", "climb", "climb 1", "hang idle"})
        EXPECT_GE(c->layers[0].findState(platform::Animator::hash(state)), 0) << state;
}

TEST(SandboxController, EveryClipEventReachesAnOperationOnTheAnimatedObject) {
    const nlohmann::json player = playerTemplate();
    struct Case {
        const char* controller;
        const char* object;  // the template object carrying that animator
    };
    // Footsteps: the clips call "Step" for the footstep player, which is not in the build yet.
    const std::set<std::string> waiting = {"Step"};
    for (const Case& k : {Case{"animators/player.json", "Player"},
                          Case{"animators/push_sound.json", "PushSound"}}) {
        SCOPED_TRACE(k.controller);
        auto c = loadController(k.controller);
        ASSERT_TRUE(c);
        const auto types = typesOn(player, k.object);
        ASSERT_FALSE(types.empty()) << k.object;
        // Events are checked against this object's own components, not its children's, so it must
        // be the one carrying the Animator.
        EXPECT_NE(std::find(types.begin(), types.end(), "Animator"), types.end());
        int events = 0;
        for (const auto& layer : c->layers)
            for (const auto& state : layer.states)
                for (const auto& e : state.clip.events) {
                    // Counted before the waiting names are skipped: a controller with just two
                    // "Step" events ends at 2 and passes the check below.
                    ++events;
                    if (waiting.count(e.op)) continue;
                    EXPECT_TRUE(someoneTakes(types, e.op)) << state.name << ": " << e.op;
                }
        // Without a single event the loops above would check nothing and still pass.
        EXPECT_GT(events, 0);
    }
}

}  // namespace
