// Reading registered fields from JSON and writing them back: the scene loader, the `--set`
// overrides, scripted calls and the state dump share these.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/Registry.h"
#include "runtime/core/JsonArena.h"

namespace runtime {

// Resolves a reference value {"ref": id, "component": type} into an object; returns an
// error message, empty on success. With dst null only checks.
using RefResolver = std::function<std::string(
    const nlohmann::json& value, const platform::FieldInfo& field, platform::RefBase* dst)>;

// Reads `value` into the field at `dst` (may be null: validation only). Returns an error
// "/pointer: what was expected" relative to `pointer`, or empty.
std::string readField(const platform::FieldInfo& f, const nlohmann::json& value, void* dst,
                      const std::string& pointer, const RefResolver& refs);

// Reads the members of object `v` into a record at `dst` (may be null), by field name or a
// field's old name. Members for which `skip` answers true are left to the caller.
using FieldSkip = std::function<bool(const std::string& key)>;
std::string readFields(const platform::RecordInfo& record, const nlohmann::json& v, void* dst,
                       const std::string& pointer, const RefResolver& refs,
                       const FieldSkip& skip = {});

// A JSON pointer made only when an error names it: each step points at its parent, which
// lives on the caller's stack. The root step's text is the whole pointer it starts from.
struct JsonPath {
    const JsonPath* up = nullptr;
    std::string_view key;
    std::size_t index = 0;
    bool isIndex = false;

    static JsonPath root(std::string_view pointer) { return JsonPath{nullptr, pointer, 0, false}; }
    JsonPath operator/(std::string_view k) const { return JsonPath{this, k, 0, false}; }
    JsonPath operator/(std::size_t i) const { return JsonPath{this, {}, i, true}; }
    std::string str() const;
};

// The same readers over a document in a JsonArena (the scene loader's form): the pointer is
// built only for an error, and nothing is allocated for a value that reads well, beyond
// what the field itself holds.
class ViewRefResolver {
  public:
    virtual std::string resolve(JsonView value, const platform::FieldInfo& field,
                                platform::RefBase* dst) = 0;

  protected:
    ~ViewRefResolver() = default;
};
std::string readField(const platform::FieldInfo& f, JsonView value, void* dst, const JsonPath& at,
                      ViewRefResolver* refs);
bool readRotation(JsonView v, platform::Quat& out);
bool readVec3(JsonView v, platform::Vec3& out);
bool toFloat(JsonView v, float& out);

// The field's current value as JSON (references as {"ref": path} of the target object).
nlohmann::json writeField(const platform::FieldInfo& f, void* src);

// "(x, y, z)" rotation helpers for scene files: [x,y,z] Euler degrees, [x,y,z,w] quaternion,
// or {"yaw":..,"pitch":..,"roll":..}.
bool readRotation(const nlohmann::json& v, platform::Quat& out);
bool readVec3(const nlohmann::json& v, platform::Vec3& out);
// A JSON number that fits a float (finite, in range).
bool toFloat(const nlohmann::json& v, float& out);

// The object's path from its root: "Root/Child/Grandchild".
std::string objectPath(const platform::GameObject& go);

}  // namespace runtime
