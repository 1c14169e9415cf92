#include "runtime/scene/FieldValue.h"

#include <cmath>
#include <cstring>

#include "platform/Engine.h"
#include "runtime/core/Assets.h"

namespace runtime {

using nlohmann::json;
using platform::FieldInfo;
using platform::FieldKind;

namespace {
std::string err(const std::string& ptr, const char* what) {
    return ptr + ": " + what;
}
}  // namespace

// A JSON number that fits a float (no overflow to infinity, no NaN).
bool toFloat(const json& v, float& out) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    if (!std::isfinite(d) || d > 3.4028234e38 || d < -3.4028234e38) return false;
    out = static_cast<float>(d);
    return true;
}

namespace {
bool readFloats(const json& v, float* out, std::size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (!toFloat(v[i], out[i])) return false;
    return true;
}

void writeInt(void* dst, std::uint8_t size, long long v) {
    switch (size) {
        case 1: {
            auto x = static_cast<std::int8_t>(v);
            std::memcpy(dst, &x, 1);
            break;
        }
        case 2: {
            auto x = static_cast<std::int16_t>(v);
            std::memcpy(dst, &x, 2);
            break;
        }
        case 8: {
            auto x = static_cast<std::int64_t>(v);
            std::memcpy(dst, &x, 8);
            break;
        }
        default: {
            auto x = static_cast<std::int32_t>(v);
            std::memcpy(dst, &x, 4);
            break;
        }
    }
}
long long readInt(void* src, std::uint8_t size) {
    switch (size) {
        case 1: {
            std::int8_t x;
            std::memcpy(&x, src, 1);
            return x;
        }
        case 2: {
            std::int16_t x;
            std::memcpy(&x, src, 2);
            return x;
        }
        case 8: {
            std::int64_t x;
            std::memcpy(&x, src, 8);
            return x;
        }
        default: {
            std::int32_t x;
            std::memcpy(&x, src, 4);
            return x;
        }
    }
}
}  // namespace

bool readVec3(const json& v, platform::Vec3& out) {
    float f[3];
    if (!readFloats(v, f, 3)) return false;
    out = {f[0], f[1], f[2]};
    return true;
}

bool readRotation(const json& v, platform::Quat& out) {
    float f[4];
    if (v.is_array() && v.size() == 3 && readFloats(v, f, 3)) {
        out = platform::Quat::euler(f[0], f[1], f[2]);
        return true;
    }
    if (v.is_array() && v.size() == 4 && readFloats(v, f, 4)) {
        platform::Quat q(f[0], f[1], f[2], f[3]);
        float len = std::sqrt(platform::Quat::dot(q, q));
        if (len < 1e-6f) return false;
        out = q.normalized();
        return true;
    }
    if (v.is_object()) {
        float yaw = 0, pitch = 0, roll = 0;
        for (auto& [k, x] : v.items()) {
            float f;
            if (!toFloat(x, f)) return false;
            if (k == "yaw")
                yaw = f;
            else if (k == "pitch")
                pitch = f;
            else if (k == "roll")
                roll = f;
            else
                return false;
        }
        out = platform::Quat::euler(pitch, yaw, roll);
        return true;
    }
    return false;
}

// One reader per kind of field. Each checks `v`, writes it to `dst` unless that is null, and
// returns an error "pointer: what was expected" or empty.
namespace {

std::string readBool(const json& v, void* dst, const std::string& ptr) {
    if (!v.is_boolean()) return err(ptr, "expected true or false");
    if (dst) *static_cast<bool*>(dst) = v.get<bool>();
    return {};
}

std::string readWholeNumber(const FieldInfo& f, const json& v, void* dst, const std::string& ptr) {
    if (!v.is_number_integer()) return err(ptr, "expected a whole number");
    if (v.is_number_unsigned() && v.get<unsigned long long>() > 0x7fffffffffffffffull)
        return err(ptr, "expected a smaller whole number");
    const long long x = v.get<long long>();
    const int bits = f.intSize * 8;
    if (bits < 64 && (x < -(1ll << (bits - 1)) || x > (1ll << (bits - 1)) - 1))
        return err(ptr, "expected a whole number that fits the field");
    if (dst) writeInt(dst, f.intSize, x);
    return {};
}

std::string readFloatField(const json& v, void* dst, const std::string& ptr) {
    if (!v.is_number()) return err(ptr, "expected a number");
    float x;
    if (!toFloat(v, x)) return err(ptr, "expected a number in the range of a float");
    if (dst) *static_cast<float*>(dst) = x;
    return {};
}

std::string readString(const json& v, void* dst, const std::string& ptr) {
    if (!v.is_string()) return err(ptr, "expected a string");
    if (dst) *static_cast<std::string*>(dst) = v.get<std::string>();
    return {};
}

std::string readVec2Field(const json& v, void* dst, const std::string& ptr) {
    float a[2];
    if (!readFloats(v, a, 2)) return err(ptr, "expected [x, y]");
    if (dst) *static_cast<platform::Vec2*>(dst) = {a[0], a[1]};
    return {};
}

std::string readVec3Field(const json& v, void* dst, const std::string& ptr) {
    platform::Vec3 p;
    if (!readVec3(v, p)) return err(ptr, "expected [x, y, z]");
    if (dst) *static_cast<platform::Vec3*>(dst) = p;
    return {};
}

std::string readRotationField(const json& v, void* dst, const std::string& ptr) {
    platform::Quat q;
    if (!readRotation(v, q))
        return err(ptr, "expected [x, y, z] degrees, [x, y, z, w] or {yaw, pitch, roll}");
    if (dst) *static_cast<platform::Quat*>(dst) = q;
    return {};
}

// A list of layer names, or the raw bit mask.
std::string readLayerMask(const json& v, void* dst, const std::string& ptr) {
    std::uint32_t bits = 0;
    if (v.is_number_unsigned()) {
        bits = v.get<std::uint32_t>();
    } else if (v.is_array()) {
        for (std::size_t i = 0; i < v.size(); ++i) {
            std::string p = ptr + "/" + std::to_string(i);
            if (!v[i].is_string()) return err(p, "expected a layer name");
            int l = platform::Layers::nameToLayer(v[i].get<std::string>());
            if (l < 0) return p + ": unknown layer \"" + v[i].get<std::string>() + "\"";
            bits |= 1u << l;
        }
    } else {
        return err(ptr, "expected a list of layer names");
    }
    if (dst) static_cast<platform::LayerMask*>(dst)->bits = bits;
    return {};
}

// {"ref": id} or {"ref": id, "component": type}; the caller's resolver finds the target.
std::string readReference(const FieldInfo& f, const json& v, void* dst, const std::string& ptr,
                          const RefResolver& refs) {
    if (v.is_null()) {
        if (dst) static_cast<platform::RefBase*>(dst)->reset();
        return {};
    }
    if (!v.is_object() || !v.contains("ref") || !v["ref"].is_string())
        return err(ptr, "expected {\"ref\": \"objectId\"} or null");
    for (auto& [k, x] : v.items())
        if (k != "ref" && k != "component")
            return ptr + "/" + k + ": unexpected key in a reference";
    if (v.contains("component") && !v["component"].is_string())
        return err(ptr + "/component", "expected a component type name");
    std::string e = refs ? refs(v, f, static_cast<platform::RefBase*>(dst))
                         : std::string("references are not allowed here");
    return e.empty() ? e : ptr + ": " + e;
}

// A path under the assets folder, loaded (once) by the asset type's loader.
std::string readAssetPath(const FieldInfo& f, const json& v, void* dst, const std::string& ptr) {
    if (v.is_null()) {
        if (dst) *static_cast<const void**>(dst) = nullptr;
        return {};
    }
    if (!v.is_string()) return err(ptr, "expected an asset path");
    std::string e;
    const void* a = Assets::load(f.assetType, v.get<std::string>(), e);
    if (!a) return ptr + ": cannot load " + f.assetType + " \"" + v.get<std::string>() + "\": " + e;
    if (dst) *static_cast<const void**>(dst) = a;
    return {};
}

std::string readRecord(const FieldInfo& f, const json& v, void* dst, const std::string& ptr,
                       const RefResolver& refs) {
    if (!v.is_object()) return err(ptr, "expected an object");
    return readFields(*f.record, v, dst, ptr, refs);
}

std::string readList(const FieldInfo& f, const json& v, void* dst, const std::string& ptr,
                     const RefResolver& refs) {
    if (!v.is_array()) return err(ptr, "expected a list");
    if (dst) f.listResize(dst, v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        void* ed = dst ? f.listAt(dst, i) : nullptr;
        std::string e = readField(*f.element, v[i], ed, ptr + "/" + std::to_string(i), refs);
        if (!e.empty()) return e;
    }
    return {};
}

}  // namespace

std::string readFields(const platform::RecordInfo& record, const json& v, void* dst,
                       const std::string& ptr, const RefResolver& refs, const FieldSkip& skip) {
    for (auto& [k, x] : v.items()) {
        if (skip && skip(k)) continue;
        const FieldInfo* sub = record.find(k);
        if (!sub) return ptr + "/" + k + ": no such field in " + record.name;
        // An old name and the field it was renamed to would both write the same value.
        if (sub->name != k && v.contains(sub->name))
            return ptr + "/" + k + ": the old name of " + sub->name + ", which is also given";
        void* sd = dst ? sub->address(dst) : nullptr;
        std::string e = readField(*sub, x, sd, ptr + "/" + k, refs);
        if (!e.empty()) return e;
    }
    return {};
}

std::string readField(const FieldInfo& f, const json& v, void* dst, const std::string& ptr,
                      const RefResolver& refs) {
    switch (f.kind) {
        case FieldKind::Bool:
            return readBool(v, dst, ptr);
        case FieldKind::Int:
            return readWholeNumber(f, v, dst, ptr);
        case FieldKind::Float:
            return readFloatField(v, dst, ptr);
        case FieldKind::String:
            return readString(v, dst, ptr);
        case FieldKind::Vec2:
            return readVec2Field(v, dst, ptr);
        case FieldKind::Vec3:
            return readVec3Field(v, dst, ptr);
        case FieldKind::Quat:
            return readRotationField(v, dst, ptr);
        case FieldKind::LayerMask:
            return readLayerMask(v, dst, ptr);
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
            return readReference(f, v, dst, ptr, refs);
        case FieldKind::Asset:
            return readAssetPath(f, v, dst, ptr);
        case FieldKind::Record:
            return readRecord(f, v, dst, ptr, refs);
        case FieldKind::List:
            return readList(f, v, dst, ptr, refs);
    }
    return err(ptr, "unsupported field");
}

std::string objectPath(const platform::GameObject& go) {
    std::string p = go.name();
    for (platform::Transform* t = go.transform().parent(); t; t = t->parent())
        p = t->gameObject().name() + "/" + p;
    return p;
}

json writeField(const FieldInfo& f, void* src) {
    switch (f.kind) {
        case FieldKind::Bool:
            return *static_cast<bool*>(src);
        case FieldKind::Int:
            return readInt(src, f.intSize);
        case FieldKind::Float: {
            float x = *static_cast<float*>(src);
            if (!std::isfinite(x))
                return std::isnan(x) ? json("NaN") : json(x > 0 ? "Infinity" : "-Infinity");
            return x;
        }
        case FieldKind::String:
            return *static_cast<std::string*>(src);
        case FieldKind::Vec2: {
            auto v = *static_cast<platform::Vec2*>(src);
            return json::array({v.x, v.y});
        }
        case FieldKind::Vec3: {
            auto v = *static_cast<platform::Vec3*>(src);
            return json::array({v.x, v.y, v.z});
        }
        case FieldKind::Quat: {
            auto q = *static_cast<platform::Quat*>(src);
            return json::array({q.x, q.y, q.z, q.w});
        }
        case FieldKind::LayerMask:
            return static_cast<platform::LayerMask*>(src)->bits;
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            platform::Object* o = static_cast<platform::RefBase*>(src)->object();
            if (!o) return nullptr;
            if (auto* go = dynamic_cast<platform::GameObject*>(o))
                return json{{"ref", objectPath(*go)}};
            auto* c = static_cast<platform::Component*>(o);
            return json{{"ref", objectPath(c->gameObject())}, {"component", c->type().name}};
        }
        case FieldKind::Asset: {
            const void* a = *static_cast<const void**>(src);
            if (!a) return nullptr;
            return Assets::pathOf(a);
        }
        case FieldKind::Record: {
            json o = json::object();
            for (const auto& sub : f.record->fields)
                o[sub.name] = writeField(sub, sub.address(src));
            return o;
        }
        case FieldKind::List: {
            json a = json::array();
            std::size_t n = f.listSize(src);
            for (std::size_t i = 0; i < n; ++i)
                a.push_back(writeField(*f.element, f.listAt(src, i)));
            return a;
        }
    }
    return nullptr;
}

}  // namespace runtime
