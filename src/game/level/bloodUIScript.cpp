/*
 * Copies a number from any component type into a slider, using the type's registered field
 * description. The field lookup is cached and repeated only when the type of cont differs from the
 * last one seen.
 */
#include "game/level/bloodUIScript.h"

#include "game/debug/DebugManager.h"

using namespace platform;

namespace game {

SL_DESCRIBE(bloodUIScript, SL_FIELDS(Blood, cont))

void bloodUIScript::onFrame() {
    if (!Blood || !cont) return;
    const TypeInfo* type = &cont->type();
    if (type != readType_) {
        readType_ = type;
        blood_ = type->findField("blood");
        // A field of another kind counts as missing, because the read below casts the raw address
        // to float or int. The failed result is cached as well, and the error is logged once per
        // component.
        if (blood_ && blood_->kind != FieldKind::Float && blood_->kind != FieldKind::Int)
            blood_ = nullptr;
        if (!blood_ && !reported_) {
            reported_ = true;
            DebugManager::LogError(
                platform::format("bloodUIScript: {0} has no number field blood", type->name), this);
        }
    }
    if (!blood_) return;
    void* at = blood_->address(cont.get());
    const float value = blood_->kind == FieldKind::Float
                            ? *static_cast<float*>(at)
                            : static_cast<float>(*static_cast<int*>(at));
    Blood->setValue(value);
}

}  // namespace game
