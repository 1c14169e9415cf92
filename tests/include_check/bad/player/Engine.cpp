#include "runtime/core/World.h"
#include <nlohmann/json.hpp>
#include "../debug/Upward.h"
