// The state dump: everything a test needs to check a run from the outside.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Component;
class GameObject;
}  // namespace platform

namespace runtime {

class World;

// Extra sections (the preferences store, audio history...) added by services.
using DumpSection = std::function<void(nlohmann::json& root)>;
bool registerDumpSection(std::string name, DumpSection section);

nlohmann::json dumpState(World& world);

// Extra members of one component type's entry (an animator's cross-fade, a particle
// system's playing state...), beside its registered fields.
using ComponentDump = std::function<void(const platform::Component& c, nlohmann::json& entry)>;
bool registerComponentDump(std::string typeName, ComponentDump fn);

// Dump paths tell apart live objects of one path (copies of a template keep its name): the
// first in creation order has the plain path, the n-th after it "Path#n" (n from 2).
// The live, non-template object a dump path names, inactive ones included; nullptr if none.
platform::GameObject* findObjectByDumpPath(World& world, std::string_view path);

}  // namespace runtime
