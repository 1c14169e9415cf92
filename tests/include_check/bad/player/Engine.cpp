// clang-format off
// A game file that breaks each include rule once (the include check must refuse it).
#include "runtime/core/World.h"
#include <nlohmann/json.hpp>
#include "../debug/Upward.h"
