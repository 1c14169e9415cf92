// String tables load before the first scene, so texts are there for its first hooks.
#include "runtime/core/Assets.h"
#include "runtime/driver/Runner.h"
#include "runtime/localization/StringTables.h"

namespace runtime {
namespace {

const bool g_localizationHook =
    registerRunHook("localization", 50,
                    RunHook{[](const RunOptions&, World&) {
                                return localization::loadDirectory(Assets::resolve("localization"));
                            },
                            nullptr});

}  // namespace
}  // namespace runtime
