/*
 * Writes the state of a World as one JSON value and finds objects again by the paths used there.
 * dumpState goes through the clock, scene, objects with their components, static fields and
 * quality level, then lets the registered sections add to the result. Services hook in through two
 * registries, which must be filled before the dump that should show their data. dumpState and
 * findObjectByDumpPath share the same filter and object order, and the "#n" suffixes agree only
 * while that holds.
 */
#include "runtime/driver/Dump.h"

#include <map>

#include "platform/Quality.h"
#include "platform/Registry.h"
#include "runtime/core/World.h"
#include "runtime/scene/FieldValue.h"
#include "runtime/scene/SceneManager.h"

namespace runtime {

using nlohmann::json;

namespace {
// A function-local static is built on first use, so a registration made during another source
// file's static set-up finds the list ready.
std::vector<std::pair<std::string, DumpSection>>& sections() {
    static std::vector<std::pair<std::string, DumpSection>> s;
    return s;
}

std::vector<std::pair<std::string, ComponentDump>>& componentDumps() {
    static std::vector<std::pair<std::string, ComponentDump>> d;
    return d;
}

json vec(platform::Vec3 v) {
    return json::array({v.x, v.y, v.z});
}

// Used for both writing and looking up paths; a different filter in one of them would shift the
// numbers.
bool listed(const platform::GameObject* go) {
    return go->alive() && !go->isTemplate();
}

// "Path", then "Path#2", "Path#3"... for later objects of the same path.
std::string numbered(const std::string& path, int seen) {
    return seen <= 1 ? path : path + "#" + std::to_string(seen);
}
}  // namespace

// Returns true so that a static variable's initializer can make the call. Nothing is replaced:
// registering one name twice runs both sections.
bool registerDumpSection(std::string name, DumpSection section) {
    sections().emplace_back(std::move(name), std::move(section));
    return true;
}

bool registerComponentDump(std::string typeName, ComponentDump fn) {
    componentDumps().emplace_back(std::move(typeName), std::move(fn));
    return true;
}

platform::GameObject* findObjectByDumpPath(World& world, std::string_view path) {
    // "Name#n" may also be an object's own name: the plain path is tried first.
    std::string_view base = path;
    int wanted = 1;
    if (const std::size_t hash = path.rfind('#');
        hash != std::string_view::npos && hash + 1 < path.size() && hash > 0) {
        // For "A/B#2" the digits are "2", so wanted becomes 2 and base "A/B". Fewer than 9 digits
        // keeps stoi within int, and a leading zero is refused because numbered() never writes
        // one. Otherwise wanted stays 1 and only the exact path can match.
        const std::string_view digits = path.substr(hash + 1);
        if (digits.size() < 9 && digits.find_first_not_of("0123456789") == std::string_view::npos &&
            digits.front() != '0') {
            wanted = std::stoi(std::string(digits));
            base = path.substr(0, hash);
        }
    }
    for (platform::GameObject* go : world.objects())
        if (listed(go) && objectPath(*go) == path) return go;
    // The first object carries no suffix, so "Path#1" names nothing unless an object's own path
    // reads that way.
    if (wanted < 2) return nullptr;
    int seen = 0;
    // Counts objects of the base path in the order dumpState numbers them and stops at the wanted
    // one.
    for (platform::GameObject* go : world.objects())
        if (listed(go) && objectPath(*go) == base && ++seen == wanted) return go;
    return nullptr;
}

json dumpState(World& world) {
    json root;
    const Clock& c = world.clock();
    root["frame"] = c.frameCount;
    root["time"] = c.time;
    root["unscaledTime"] = c.unscaledTime;
    root["timeScale"] = c.timeScale;
    root["scene"] = {{"index", world.scenes().activeIndex()},
                     {"name", world.scenes().activeName()}};
    root["physicsSteps"] = c.physicsSteps;
    json objects = json::array();
    std::map<std::string, int> seen;
    for (platform::GameObject* go : world.objects()) {
        if (!listed(go)) continue;
        json o;
        const std::string path = objectPath(*go);
        // A path not met before starts at 0 in the map, so its first object gets 1 and keeps the
        // plain path, and the next gets "#2".
        o["path"] = numbered(path, ++seen[path]);
        o["name"] = go->name();
        o["tag"] = go->tag();
        o["layer"] = go->layer();
        o["active"] = go->activeSelf();
        o["activeInHierarchy"] = go->activeInHierarchy();
        o["position"] = vec(go->transform().position());
        o["rotation"] = vec(go->transform().eulerAngles());
        json comps = json::array();
        for (platform::Component* comp : go->components()) {
            // The transform's position and rotation already stand in the object's own entry.
            if (!comp->alive() || comp->type().name == "Transform") continue;
            json jc;
            jc["type"] = comp->type().name;
            // Only components derived from Behaviour have an enabled state; for others the key is
            // absent, not false.
            if (auto* b = dynamic_cast<platform::Behaviour*>(comp)) jc["enabled"] = b->enabled();
            json fields = json::object();
            for (const auto& f : comp->type().fields)
                fields[f.name] = writeField(f, f.address(comp));
            jc["fields"] = std::move(fields);
            // Runs after the registered fields are in place, so an extra can add to the entry or
            // change it. All matching registrations are called, in the order they were made.
            for (const auto& [type, extra] : componentDumps())
                if (type == comp->type().name) extra(*comp, jc);
            comps.push_back(std::move(jc));
        }
        o["components"] = std::move(comps);
        objects.push_back(std::move(o));
    }
    root["objects"] = std::move(objects);
    json statics = json::object();
    // A static field belongs to no instance, hence the null object.
    for (const auto& f : platform::registeredStatics())
        statics[f.name] = writeField(f, f.address(nullptr));
    root["statics"] = std::move(statics);
    // The engine's graphics quality level (it outlives scene loads).
    root["quality"] = {{"level", platform::Quality::level()},
                       {"name", platform::Quality::names()[platform::Quality::level()]}};
    // Last, so a section sees the complete root and can add or replace members.
    for (auto& [name, section] : sections()) section(root);
    return root;
}

}  // namespace runtime
