/*
 * Converts between JSON and the memory of registered fields, in both directions. Small overloads
 * hide the difference between the two JSON forms, so one set of templated readers serves both, and
 * the public readers are thin wrappers over them. Reading starts in readFieldT, which picks a
 * reader by the field's kind; records and lists come back to it for their members. A null
 * destination is passed down the whole way, so the same code can validate without writing. The
 * first error ends a read, and what was written before it stays. writeField goes the other way, by
 * the same kinds.
 */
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

// The two forms a value comes in: the JSON library's tree and the scene loader's arena.
double num(const json& v) {
    return v.get<double>();
}
double num(JsonView v) {
    return v.number();
}
long long whole(const json& v) {
    return v.get<long long>();
}
long long whole(JsonView v) {
    return v.integer();
}
unsigned long long uwhole(const json& v) {
    return v.get<unsigned long long>();
}
unsigned long long uwhole(JsonView v) {
    return v.unsignedInteger();
}
bool truth(const json& v) {
    return v.get<bool>();
}
bool truth(JsonView v) {
    return v.boolean();
}
// get_ref throws when v is not a string, so callers test is_string first. The view points into v
// and lasts no longer than it does.
std::string_view text(const json& v) {
    return v.get_ref<const std::string&>();
}
std::string_view text(JsonView v) {
    return v.str();
}
bool has(const json& v, std::string_view key) {
    return v.find(std::string(key)) != v.end();
}
bool has(JsonView v, std::string_view key) {
    return v.contains(key);
}
// Calls f(key, value) for each member in key order; stops at the first error it returns.
template <class F>
std::string eachMember(const json& v, F&& f) {
    for (auto it = v.begin(); it != v.end(); ++it)
        if (std::string e = f(std::string_view(it.key()), *it); !e.empty()) return e;
    return {};
}
template <class F>
std::string eachMember(JsonView v, F&& f) {
    for (std::size_t i = 0; i < v.size(); ++i)
        if (std::string e = f(v.keyAt(i), v.valueAt(i)); !e.empty()) return e;
    return {};
}
// A null pointer and an empty function both mean that no resolver was given; calling an empty
// std::function would throw.
std::string callRefs(const RefResolver* refs, const json& v, const FieldInfo& f,
                     platform::RefBase* dst) {
    return refs && *refs ? (*refs)(v, f, dst) : std::string("references are not allowed here");
}
std::string callRefs(ViewRefResolver* refs, JsonView v, const FieldInfo& f,
                     platform::RefBase* dst) {
    return refs ? refs->resolve(v, f, dst) : std::string("references are not allowed here");
}

std::string err(const JsonPath& ptr, const char* what) {
    std::string s = ptr.str();
    s += ": ";
    s += what;
    return s;
}

// The range is tested on the double, because converting a value that a float cannot hold is
// undefined. 1e39 is refused here; 0.1 passes and is rounded to a float.
template <class V>
bool toFloatT(const V& v, float& out) {
    if (!v.is_number()) return false;
    double d = num(v);
    if (!std::isfinite(d) || d > 3.4028234e38 || d < -3.4028234e38) return false;
    out = static_cast<float>(d);
    return true;
}

// Needs exactly n numbers. A failure halfway leaves the first entries of out written, so callers
// read into a local array and use it only after success.
template <class V>
bool readFloats(const V& v, float* out, std::size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (!toFloatT(v[i], out[i])) return false;
    return true;
}

template <class V>
bool readVec3T(const V& v, platform::Vec3& out) {
    float f[3];
    if (!readFloats(v, f, 3)) return false;
    out = {f[0], f[1], f[2]};
    return true;
}

// Tells the three forms apart by shape: three numbers are angles, four are a quaternion, an object
// names its angles. out is written just before returning true, so a failed read leaves it as it
// was.
template <class V>
bool readRotationT(const V& v, platform::Quat& out) {
    float f[4];
    if (v.is_array() && v.size() == 3 && readFloats(v, f, 3)) {
        out = platform::Quat::euler(f[0], f[1], f[2]);
        return true;
    }
    if (v.is_array() && v.size() == 4 && readFloats(v, f, 4)) {
        platform::Quat q(f[0], f[1], f[2], f[3]);
        float len = std::sqrt(platform::Quat::dot(q, q));
        // A quaternion of almost no length has no direction to normalise: [0, 0, 0, 0] is refused,
        // while [0, 0, 0, 2] becomes [0, 0, 0, 1].
        if (len < 1e-6f) return false;
        out = q.normalized();
        return true;
    }
    if (v.is_object()) {
        float yaw = 0, pitch = 0, roll = 0;
        // The "x" is just a non-empty marker that stops eachMember; the caller words the real
        // error. Angles that are not given stay 0.
        const std::string bad = eachMember(v, [&](std::string_view k, const auto& x) {
            float a;
            if (!toFloatT(x, a)) return std::string("x");
            if (k == "yaw")
                yaw = a;
            else if (k == "pitch")
                pitch = a;
            else if (k == "roll")
                roll = a;
            else
                return std::string("x");
            return std::string();
        });
        if (!bad.empty()) return false;
        // euler takes the angles as x, y, z, so pitch goes first: {"yaw": 90} gives euler(0, 90,
        // 0), the same as the list [0, 90, 0].
        out = platform::Quat::euler(pitch, yaw, roll);
        return true;
    }
    return false;
}

// Any size other than 1, 2 or 8 is written as four bytes. The casts cut off high bits, so the
// caller must have checked the range first, as readWholeNumber does.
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
// Counterpart of writeInt, with the same sizes. Reading through signed types keeps the sign: a
// one-byte field holding 0xFF comes back as -1.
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

// One reader per kind of field. Each checks `v`, writes it to `dst` unless that is null, and
// returns an error "pointer: what was expected" or empty.

template <class V>
std::string readBool(const V& v, void* dst, const JsonPath& ptr) {
    if (!v.is_boolean()) return err(ptr, "expected true or false");
    if (dst) *static_cast<bool*>(dst) = truth(v);
    return {};
}

// Accepts what a signed integer of f.intSize bytes can hold. An intSize of 1 gives 8 bits and so
// the range -128 to 127; 200 is refused.
template <class V>
std::string readWholeNumber(const FieldInfo& f, const V& v, void* dst, const JsonPath& ptr) {
    if (!v.is_number_integer()) return err(ptr, "expected a whole number");
    // An unsigned value above the long long maximum would not survive the conversion to signed
    // below.
    if (v.is_number_unsigned() && uwhole(v) > 0x7fffffffffffffffull)
        return err(ptr, "expected a smaller whole number");
    const long long x = whole(v);
    const int bits = f.intSize * 8;
    // Eight-byte fields skip this test: every long long fits them, and the shift by 63 would
    // overflow.
    if (bits < 64 && (x < -(1ll << (bits - 1)) || x > (1ll << (bits - 1)) - 1))
        return err(ptr, "expected a whole number that fits the field");
    if (dst) writeInt(dst, f.intSize, x);
    return {};
}

template <class V>
std::string readFloatField(const V& v, void* dst, const JsonPath& ptr) {
    // toFloatT tests this too; testing it first gives a non-number a different message from a
    // number that is too large.
    if (!v.is_number()) return err(ptr, "expected a number");
    float x;
    if (!toFloatT(v, x)) return err(ptr, "expected a number in the range of a float");
    if (dst) *static_cast<float*>(dst) = x;
    return {};
}

template <class V>
std::string readString(const V& v, void* dst, const JsonPath& ptr) {
    if (!v.is_string()) return err(ptr, "expected a string");
    if (dst) static_cast<std::string*>(dst)->assign(text(v));
    return {};
}

template <class V>
std::string readVec2Field(const V& v, void* dst, const JsonPath& ptr) {
    float a[2];
    if (!readFloats(v, a, 2)) return err(ptr, "expected [x, y]");
    if (dst) *static_cast<platform::Vec2*>(dst) = {a[0], a[1]};
    return {};
}

template <class V>
std::string readVec3Field(const V& v, void* dst, const JsonPath& ptr) {
    platform::Vec3 p;
    if (!readVec3T(v, p)) return err(ptr, "expected [x, y, z]");
    if (dst) *static_cast<platform::Vec3*>(dst) = p;
    return {};
}

template <class V>
std::string readRotationField(const V& v, void* dst, const JsonPath& ptr) {
    platform::Quat q;
    if (!readRotationT(v, q))
        return err(ptr, "expected [x, y, z] degrees, [x, y, z, w] or {yaw, pitch, roll}");
    if (dst) *static_cast<platform::Quat*>(dst) = q;
    return {};
}

// A list of layer names, or the raw bit mask.
template <class V>
std::string readLayerMask(const V& v, void* dst, const JsonPath& ptr) {
    std::uint32_t bits = 0;
    if (v.is_number_unsigned()) {
        bits = static_cast<std::uint32_t>(uwhole(v));
    } else if (v.is_array()) {
        for (std::size_t i = 0; i < v.size(); ++i) {
            const JsonPath p = ptr / i;
            if (!v[i].is_string()) return err(p, "expected a layer name");
            int l = platform::Layers::nameToLayer(std::string(text(v[i])));
            if (l < 0) return p.str() + ": unknown layer \"" + std::string(text(v[i])) + "\"";
            // Layer l sets bit l, so layers 0 and 4 give 1 | 16 = 17. An empty list leaves the
            // mask at 0.
            bits |= 1u << l;
        }
    } else {
        return err(ptr, "expected a list of layer names");
    }
    if (dst) static_cast<platform::LayerMask*>(dst)->bits = bits;
    return {};
}

// {"ref": id} or {"ref": id, "component": type}; the caller's resolver finds the target.
template <class V, class R>
std::string readReference(const FieldInfo& f, const V& v, void* dst, const JsonPath& ptr, R refs) {
    // null clears the reference without asking the resolver, so it is accepted even where
    // references are not allowed.
    if (v.is_null()) {
        if (dst) static_cast<platform::RefBase*>(dst)->reset();
        return {};
    }
    if (!v.is_object() || !has(v, "ref") || !v["ref"].is_string())
        return err(ptr, "expected {\"ref\": \"objectId\"} or null");
    // Reporting a stray key keeps a misspelt "component" from being silently ignored.
    if (std::string e = eachMember(v,
                                   [&](std::string_view k, const auto&) {
                                       if (k != "ref" && k != "component")
                                           return (ptr / k).str() +
                                                  ": unexpected key in a reference";
                                       return std::string();
                                   });
        !e.empty())
        return e;
    if (has(v, "component") && !v["component"].is_string())
        return err(ptr / "component", "expected a component type name");
    // By now "ref" is known to be a string, and "component" too if it is present, so a resolver
    // can read both without testing again. dst may still be null.
    std::string e = callRefs(refs, v, f, static_cast<platform::RefBase*>(dst));
    return e.empty() ? e : ptr.str() + ": " + e;
}

// A path under the assets folder, loaded (once) by the asset type's loader.
template <class V>
std::string readAssetPath(const FieldInfo& f, const V& v, void* dst, const JsonPath& ptr) {
    if (v.is_null()) {
        if (dst) *static_cast<const void**>(dst) = nullptr;
        return {};
    }
    if (!v.is_string()) return err(ptr, "expected an asset path");
    std::string e;
    // Runs with a null dst as well, so a validation pass also finds assets that do not load.
    const void* a = Assets::load(f.assetType, text(v), e);
    if (!a)
        return ptr.str() + ": cannot load " + f.assetType + " \"" + std::string(text(v)) +
               "\": " + e;
    if (dst) *static_cast<const void**>(dst) = a;
    return {};
}

// Declared early because records and lists call back into it for their members.
template <class V, class R>
std::string readFieldT(const FieldInfo& f, const V& v, void* dst, const JsonPath& ptr, R refs);

// Driven by the members of v, not by the record: a field that v does not mention keeps its value.
// skip is asked first, so a skipped key need not be a field at all.
template <class V, class R, class Skip>
std::string readFieldsT(const platform::RecordInfo& record, const V& v, void* dst,
                        const JsonPath& ptr, R refs, const Skip& skip) {
    return eachMember(v, [&](std::string_view k, const auto& x) -> std::string {
        if (skip(k)) return {};
        const FieldInfo* sub = record.find(k);
        const JsonPath at = ptr / k;
        if (!sub) return at.str() + ": no such field in " + record.name;
        // An old name and the field it was renamed to would both write the same value.
        if (sub->name != k && has(v, sub->name))
            return at.str() + ": the old name of " + sub->name + ", which is also given";
        // An address worked out from a null record might no longer be null, and the readers would
        // then write through it.
        void* sd = dst ? sub->address(dst) : nullptr;
        return readFieldT(*sub, x, sd, at, refs);
    });
}

template <class V, class R>
std::string readRecord(const FieldInfo& f, const V& v, void* dst, const JsonPath& ptr, R refs) {
    if (!v.is_object()) return err(ptr, "expected an object");
    return readFieldsT(*f.record, v, dst, ptr, refs, [](std::string_view) { return false; });
}

template <class V, class R>
std::string readList(const FieldInfo& f, const V& v, void* dst, const JsonPath& ptr, R refs) {
    if (!v.is_array()) return err(ptr, "expected a list");
    // The list gets its final length before any element's address is taken: growing it later could
    // move the elements, and a resolver may keep such an address, as the scene builder does.
    if (dst) f.listResize(dst, v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        void* ed = dst ? f.listAt(dst, i) : nullptr;
        std::string e = readFieldT(*f.element, v[i], ed, ptr / i, refs);
        if (!e.empty()) return e;
    }
    return {};
}

template <class V, class R>
std::string readFieldT(const FieldInfo& f, const V& v, void* dst, const JsonPath& ptr, R refs) {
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

}  // namespace

// Goes up to the root first and appends each step on the way back: root "/objects", then 2, then
// "name" gives "/objects/2/name". The root's text is taken as it is, so an empty root adds
// nothing.
std::string JsonPath::str() const {
    std::string s = up ? up->str() : std::string();
    if (!up) {
        s += key;
    } else if (isIndex) {
        s += '/';
        s += std::to_string(index);
    } else {
        s += '/';
        s += key;
    }
    return s;
}

bool toFloat(const json& v, float& out) {
    return toFloatT(v, out);
}
bool toFloat(JsonView v, float& out) {
    return toFloatT(v, out);
}
bool readVec3(const json& v, platform::Vec3& out) {
    return readVec3T(v, out);
}
bool readVec3(JsonView v, platform::Vec3& out) {
    return readVec3T(v, out);
}
bool readRotation(const json& v, platform::Quat& out) {
    return readRotationT(v, out);
}
bool readRotation(JsonView v, platform::Quat& out) {
    return readRotationT(v, out);
}

// An empty refs is fine until a reference turns up, which callRefs then reports as an error. skip
// is empty by default and is then not called.
std::string readFields(const platform::RecordInfo& record, const json& v, void* dst,
                       const std::string& pointer, const RefResolver& refs, const FieldSkip& skip) {
    const JsonPath at = JsonPath::root(pointer);
    return readFieldsT(record, v, dst, at, &refs,
                       [&](std::string_view k) { return skip && skip(std::string(k)); });
}

std::string readField(const FieldInfo& f, const json& v, void* dst, const std::string& pointer,
                      const RefResolver& refs) {
    return readFieldT(f, v, dst, JsonPath::root(pointer), &refs);
}

std::string readField(const FieldInfo& f, JsonView v, void* dst, const JsonPath& at,
                      ViewRefResolver* refs) {
    return readFieldT(f, v, dst, at, refs);
}

// Built from names alone, so two siblings with the same name share a path.
std::string objectPath(const platform::GameObject& go) {
    std::string p = go.name();
    for (platform::Transform* t = go.transform().parent(); t; t = t->parent())
        p = t->gameObject().name() + "/" + p;
    return p;
}

// src must point at a live field; unlike dst in the readers, it may not be null.
json writeField(const FieldInfo& f, void* src) {
    switch (f.kind) {
        case FieldKind::Bool:
            return *static_cast<bool*>(src);
        case FieldKind::Int:
            return readInt(src, f.intSize);
        case FieldKind::Float: {
            float x = *static_cast<float*>(src);
            // JSON has no such numbers and the library would print null, so they become strings.
            // toFloatT refuses strings, so these values do not read back.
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
            // Written as bits rather than names; readLayerMask accepts that form too.
            return static_cast<platform::LayerMask*>(src)->bits;
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            platform::Object* o = static_cast<platform::RefBase*>(src)->object();
            if (!o) return nullptr;
            // For a component, the owner's path and the component's type are written. The "ref" is
            // a path of names, whereas the scene loader looks up ids. The static_cast below relies
            // on a reference holding either a game object or a component.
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
            // Keys are the current names, so a value read under a field's old name is written
            // under its new one.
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
