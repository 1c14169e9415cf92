// The state dump: everything a test needs to check a run from the outside.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace runtime {

class World;

// Extra sections (the preferences store, audio history...) added by services.
using DumpSection = std::function<void(nlohmann::json& root)>;
bool registerDumpSection(std::string name, DumpSection section);

nlohmann::json dumpState(World& world);

}  // namespace runtime
