#include "runtime/driver/Dump.h"

#include "platform/Quality.h"
#include "platform/Registry.h"
#include "runtime/core/World.h"
#include "runtime/scene/FieldValue.h"
#include "runtime/scene/SceneManager.h"

namespace runtime {

using nlohmann::json;

namespace {
std::vector<std::pair<std::string, DumpSection>>& sections() {
    static std::vector<std::pair<std::string, DumpSection>> s;
    return s;
}

json vec(platform::Vec3 v) {
    return json::array({v.x, v.y, v.z});
}
}  // namespace

bool registerDumpSection(std::string name, DumpSection section) {
    sections().emplace_back(std::move(name), std::move(section));
    return true;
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
    json objects = json::array();
    for (platform::GameObject* go : world.objects()) {
        if (!go->alive() || go->isTemplate()) continue;
        json o;
        o["path"] = objectPath(*go);
        o["name"] = go->name();
        o["tag"] = go->tag();
        o["layer"] = go->layer();
        o["active"] = go->activeSelf();
        o["activeInHierarchy"] = go->activeInHierarchy();
        o["position"] = vec(go->transform().position());
        o["rotation"] = vec(go->transform().eulerAngles());
        json comps = json::array();
        for (platform::Component* comp : go->components()) {
            if (!comp->alive() || comp->type().name == "Transform") continue;
            json jc;
            jc["type"] = comp->type().name;
            if (auto* b = dynamic_cast<platform::Behaviour*>(comp)) jc["enabled"] = b->enabled();
            json fields = json::object();
            for (const auto& f : comp->type().fields)
                fields[f.name] = writeField(f, f.address(comp));
            jc["fields"] = std::move(fields);
            comps.push_back(std::move(jc));
        }
        o["components"] = std::move(comps);
        objects.push_back(std::move(o));
    }
    root["objects"] = std::move(objects);
    json statics = json::object();
    for (const auto& f : platform::registeredStatics())
        statics[f.name] = writeField(f, f.address(nullptr));
    root["statics"] = std::move(statics);
    // The engine's graphics quality level (it outlives scene loads).
    root["quality"] = {{"level", platform::Quality::level()},
                       {"name", platform::Quality::names()[platform::Quality::level()]}};
    for (auto& [name, section] : sections()) section(root);
    return root;
}

}  // namespace runtime
