#include "runtime/driver/InputProfile.h"

namespace runtime {

std::vector<FieldOverride> inputProfileOverrides(std::string_view profile) {
    // The movement source switch of the touch adapter: the game's defaults are touch (the
    // adapter detects the phone and takes the movement); both off is keyboard movement.
    const char* value = profile == "touch" ? "true" : profile == "desktop" ? "false" : nullptr;
    if (!value) return {};
    return {{"MobileInputAdapter", "autoDetectMobile", value},
            {"MobileInputAdapter", "useMobileInput", "false"}};
}

}  // namespace runtime
