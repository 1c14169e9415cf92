// What each component type exposes by name: its scene-settable fields and its operations.
// One registry serves the scene loader, the state dump, scripted calls, animation events,
// delayed calls, UI bindings and the inspector.
//
// Writing a component: SL_TYPE in the class, SL_DESCRIBE with its field and operation
// lists in the .cpp. The registered names are the member names, spelled once:
//
//   class Life : public platform::Behaviour {
//       SL_TYPE(Life)
//       float playerSpeed = 2.8f;
//       void startJump();
//   };
//   // Life.cpp
//   SL_DESCRIBE(Life, SL_FIELDS(playerSpeed) SL_OPS(startJump))
//
// SL_FIELDS(a, b) and SL_OPS(c) stand for the builder calls .field("a", &Self::a)... and
// .op("c", &Self::c), with Self the class; they go one after the other, without a comma.
// A field registered under another name than its member's, or an operation that is not a
// plain member function, is written as the builder call itself, in its place in the list:
//
//   SL_DESCRIBE(PlayerInput, .field("actions", &Self::actionsAsset) SL_FIELDS(defaultMap))
//
// A describe() that needs more (a base class's fields first) is written out, using the same
// lists, and registered with SL_REGISTER:
//
//   void Text::describe(platform::TypeBuilder& t) {
//       describeWidget(t);
//       t SL_FIELDS(text, fontSize);
//   }
//   SL_REGISTER(Text)
//
// Records (plain structs used as fields) take SL_RECORD and SL_DESCRIBE_RECORD the same way.
//
// A single live instance (a static Ref the rest of the game reads): the class declares
//   static platform::Ref<Life> inst;
// the .cpp defines it and shows it in the state dump as "Life.inst" with SL_INSTANCE(Life,
// inst), and onCreate (or whichever hook makes it live) claims it with
//   claimInstance(inst, *this);                              // the last one made wins
//   if (!claimInstance(inst, *this, InstancePolicy::FirstStays)) return;  // later copies
//                                                            // destroy their object
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Math.h"
#include "platform/Name.h"
#include "platform/Object.h"

namespace platform {

// A set of the 32 layers, stored in scene files as a list of layer names.
struct LayerMask {
    std::uint32_t bits = 0;
    constexpr LayerMask() = default;
    constexpr explicit LayerMask(std::uint32_t b) : bits(b) {}
    constexpr bool contains(int layer) const { return (bits >> (layer & 31)) & 1u; }
    static constexpr LayerMask all() { return LayerMask(0xffffffffu); }
    friend constexpr bool operator==(LayerMask a, LayerMask b) { return a.bits == b.bits; }
};

// A shared, loaded asset (animator controller, input actions, audio clip...). Assets live for
// the whole run; fields hold them by pointer.
template <class T>
struct Asset {
    const T* ptr = nullptr;
    explicit operator bool() const { return ptr != nullptr; }
    const T* operator->() const { return ptr; }
    const T& operator*() const { return *ptr; }
};

// Loads a shared asset by its path under the assets folder (or finds it already loaded), for
// code that needs a fixed asset without a scene field; an empty Asset, with *error set, when
// it cannot be loaded.
namespace detail {
const void* loadAsset(std::string_view assetType, std::string_view path, std::string* error);
}
template <class T>
Asset<T> loadAsset(std::string_view path, std::string* error = nullptr) {
    return Asset<T>{static_cast<const T*>(detail::loadAsset(T::kAssetType, path, error))};
}

enum class FieldKind : std::uint8_t {
    Bool,
    Int,
    Float,
    String,
    Vec2,
    Vec3,
    Quat,
    LayerMask,
    ObjectRef,     // Ref<GameObject>
    ComponentRef,  // Ref<SomeComponent>
    Asset,         // Asset<T>
    Record,        // a plain struct with fields of its own
    List,          // std::vector of any of the above
};

struct RecordInfo;

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    // Address of the field inside an instance (a component, or a record).
    std::function<void*(void* self)> address;
    // Copies the field's value between two instances of the same type.
    std::function<void(void* dst, void* src)> copy;

    // ComponentRef: whether a component fits this reference's type; its type name.
    bool (*accepts)(const Component*) = nullptr;
    std::string refType;
    // Asset: the asset type name ("AnimatorController", "InputActions", "AudioClip"...).
    std::string assetType;
    // Record (or a list of records): the record's fields.
    const RecordInfo* record = nullptr;
    // Enumerations are stored as Int; the size lets the loader write the right width.
    std::uint8_t intSize = sizeof(int);

    // List only: element description (its `address` is unused) and vector access.
    std::shared_ptr<FieldInfo> element;
    std::function<std::size_t(void* vec)> listSize;
    std::function<void(void* vec, std::size_t n)> listResize;
    std::function<void*(void* vec, std::size_t i)> listAt;
};

// A field's former name: files written before the rename read into the field.
struct FieldAlias {
    std::string oldName;
    std::string newName;
};

struct RecordInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    std::vector<FieldAlias> aliases;
    // The newest format of the record's own files (data assets); older ones still load.
    int version = 1;
    // By name, or by a former name.
    const FieldInfo* find(std::string_view n) const;
};

enum class ArgKind : std::uint8_t { None, Bool, Int, Float, String };

// An argument passed to an operation by a script, a widget or an animation event.
struct OpArg {
    ArgKind kind = ArgKind::None;
    bool b = false;
    int i = 0;
    float f = 0;
    std::string s;
};

struct OpInfo {
    std::string name;
    Name id;
    ArgKind arg = ArgKind::None;
    std::function<void(Component& self, const OpArg& arg)> invoke;
    // Operations of two or more parameters: their kinds in order, and the call taking one
    // argument per parameter (`args.size()` of them). Only scripted calls pass several
    // arguments; the one-argument `invoke` of such an operation logs a warning and does nothing.
    std::vector<ArgKind> args;
    std::function<void(Component& self, const OpArg* args)> invokeArgs;
};

// Bit per hook: the engine calls only the hooks a type overrides.
enum HookBits : std::uint32_t {
    kHookPhysicsStep = 1u << 0,
    kHookFrame = 1u << 1,
    kHookLateFrame = 1u << 2,
    kHookTrigger = 1u << 3,
    kHookCollision = 1u << 4,
    kHookQuit = 1u << 5,
};

struct TypeInfo {
    std::string name;
    std::function<Component*()> create;
    std::vector<FieldInfo> fields;
    std::vector<FieldAlias> aliases;
    std::vector<OpInfo> ops;
    std::uint32_t hooks = 0;
    bool isBehaviour = false;

    // By name, or by a former name.
    const FieldInfo* findField(std::string_view n) const;
    // By hashed name; nullptr when the type has no such operation.
    const OpInfo* findOp(Name n) const;
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsAsset : std::false_type {};
template <class T>
struct IsAsset<Asset<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Element = T;
};
template <class T>
concept Describable = requires(class TypeBuilder& b) {
    T::describeRecord(b);
};

// Assets name their type through a static kAssetType.
template <class T>
concept NamedAsset = requires {
    T::kAssetType;
};

class TypeBuilder {
  public:
    explicit TypeBuilder(std::vector<FieldInfo>& fields, std::vector<OpInfo>* ops,
                         std::vector<FieldAlias>* aliases = nullptr, int* version = nullptr)
        : fields_(fields), ops_(ops), aliases_(aliases), version_(version) {}

    // A field renamed from `oldName` to `newName`: scenes, saves and data files that still
    // use the old name read into the new field.
    TypeBuilder& alias(std::string_view oldName, std::string_view newName) {
        if (aliases_) aliases_->push_back(FieldAlias{std::string(oldName), std::string(newName)});
        return *this;
    }
    // The newest format version of a data asset's files (1 unless raised here). Raise it
    // when older files would be misread, so that an older build refuses the newer files.
    TypeBuilder& version(int newest) {
        if (version_) *version_ = newest;
        return *this;
    }

    template <class C, class F>
    TypeBuilder& field(std::string_view name, F C::*member) {
        FieldInfo f = describeValue<F>(name);
        f.address = [member](void* self) -> void* { return &(cast<C>(self)->*member); };
        f.copy = [member](void* dst, void* src) { cast<C>(dst)->*member = cast<C>(src)->*member; };
        fields_.push_back(std::move(f));
        return *this;
    }

    TypeBuilder& op(std::string_view name, std::function<void(Component&, const OpArg&)> fn,
                    ArgKind arg);

    template <class C>
    TypeBuilder& op(std::string_view name, void (C::*fn)()) {
        return op(
            name, [fn](Component& c, const OpArg&) { (static_cast<C&>(c).*fn)(); }, ArgKind::None);
    }
    template <class C>
    TypeBuilder& op(std::string_view name, void (C::*fn)(float)) {
        return op(
            name, [fn](Component& c, const OpArg& a) { (static_cast<C&>(c).*fn)(a.f); },
            ArgKind::Float);
    }
    template <class C>
    TypeBuilder& op(std::string_view name, void (C::*fn)(int)) {
        return op(
            name, [fn](Component& c, const OpArg& a) { (static_cast<C&>(c).*fn)(a.i); },
            ArgKind::Int);
    }
    template <class C>
    TypeBuilder& op(std::string_view name, void (C::*fn)(bool)) {
        return op(
            name, [fn](Component& c, const OpArg& a) { (static_cast<C&>(c).*fn)(a.b); },
            ArgKind::Bool);
    }
    template <class C>
    TypeBuilder& op(std::string_view name, void (C::*fn)(const std::string&)) {
        return op(
            name, [fn](Component& c, const OpArg& a) { (static_cast<C&>(c).*fn)(a.s); },
            ArgKind::String);
    }

    // Two or more parameters, each a float, int, bool or const std::string&.
    template <class C, class A, class B, class... More>
    TypeBuilder& op(std::string_view name, void (C::*fn)(A, B, More...)) {
        return opArgs(name, {argKindOf<A>(), argKindOf<B>(), argKindOf<More>()...},
                      [fn](Component& c, const OpArg* a) {
                          callWith<C, A, B, More...>(
                              static_cast<C&>(c), fn, a,
                              std::make_index_sequence<2 + sizeof...(More)>());
                      });
    }
    TypeBuilder& opArgs(std::string_view name, std::vector<ArgKind> kinds,
                        std::function<void(Component&, const OpArg*)> fn);

    template <class F>
    static FieldInfo describeValue(std::string_view name) {
        FieldInfo f;
        f.name = std::string(name);
        if constexpr (std::is_same_v<F, bool>) {
            f.kind = FieldKind::Bool;
        } else if constexpr (std::is_same_v<F, float>) {
            f.kind = FieldKind::Float;
        } else if constexpr (std::is_integral_v<F> || std::is_enum_v<F>) {
            f.kind = FieldKind::Int;
            f.intSize = sizeof(F);
        } else if constexpr (std::is_same_v<F, std::string>) {
            f.kind = FieldKind::String;
        } else if constexpr (std::is_same_v<F, Vec2>) {
            f.kind = FieldKind::Vec2;
        } else if constexpr (std::is_same_v<F, Vec3>) {
            f.kind = FieldKind::Vec3;
        } else if constexpr (std::is_same_v<F, Quat>) {
            f.kind = FieldKind::Quat;
        } else if constexpr (std::is_same_v<F, LayerMask>) {
            f.kind = FieldKind::LayerMask;
        } else if constexpr (std::is_same_v<F, Ref<GameObject>>) {
            f.kind = FieldKind::ObjectRef;
        } else if constexpr (IsRef<F>::value) {
            using T = typename IsRef<F>::Target;
            f.kind = FieldKind::ComponentRef;
            f.accepts = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
            if constexpr (requires { T::kTypeName; }) f.refType = std::string(T::kTypeName);
        } else if constexpr (IsAsset<F>::value) {
            using T = typename IsAsset<F>::Target;
            static_assert(NamedAsset<T>, "asset types need a static kAssetType");
            f.kind = FieldKind::Asset;
            f.assetType = std::string(T::kAssetType);
        } else if constexpr (IsVector<F>::value) {
            using E = typename IsVector<F>::Element;
            f.kind = FieldKind::List;
            f.element = std::make_shared<FieldInfo>(describeValue<E>(name));
            f.record = f.element->record;
            f.listSize = [](void* v) { return static_cast<F*>(v)->size(); };
            f.listResize = [](void* v, std::size_t n) { static_cast<F*>(v)->resize(n); };
            f.listAt = [](void* v, std::size_t i) -> void* { return &(*static_cast<F*>(v))[i]; };
        } else {
            static_assert(Describable<F>,
                          "a record type needs static describeRecord(TypeBuilder&)");
            f.kind = FieldKind::Record;
            f.record = &recordInfo<F>();
        }
        return f;
    }

    template <class R>
    static const RecordInfo& recordInfo() {
        static const RecordInfo info = [] {
            RecordInfo r;
            r.name = std::string(R::kRecordName);
            TypeBuilder b(r.fields, nullptr, &r.aliases, &r.version);
            R::describeRecord(b);
            return r;
        }();
        return info;
    }

  private:
    template <class T>
    static constexpr ArgKind argKindOf() {
        using U = std::remove_cvref_t<T>;
        static_assert(std::is_same_v<U, float> || std::is_same_v<U, int> ||
                          std::is_same_v<U, bool> || std::is_same_v<U, std::string>,
                      "operation parameters are float, int, bool or const std::string&");
        if constexpr (std::is_same_v<U, float>)
            return ArgKind::Float;
        else if constexpr (std::is_same_v<U, int>)
            return ArgKind::Int;
        else if constexpr (std::is_same_v<U, bool>)
            return ArgKind::Bool;
        else
            return ArgKind::String;
    }
    template <class T>
    static decltype(auto) argValue(const OpArg& a) {
        using U = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<U, float>)
            return a.f;
        else if constexpr (std::is_same_v<U, int>)
            return a.i;
        else if constexpr (std::is_same_v<U, bool>)
            return a.b;
        else
            return static_cast<const std::string&>(a.s);
    }
    template <class C, class... P, class Fn, std::size_t... I>
    static void callWith(C& self, Fn fn, const OpArg* a, std::index_sequence<I...>) {
        (self.*fn)(argValue<P>(a[I])...);
    }

    template <class C>
    static C* cast(void* self) {
        if constexpr (std::is_base_of_v<Component, C>)
            return static_cast<C*>(static_cast<Component*>(self));
        else
            return static_cast<C*>(self);
    }

    std::vector<FieldInfo>& fields_;
    std::vector<OpInfo>* ops_;
    std::vector<FieldAlias>* aliases_;
    int* version_;
};

namespace detail {
void registerType(std::unique_ptr<TypeInfo> info, void (*describe)(TypeBuilder&));
}

// Registered types by name (built on first use, so registration order does not matter).
const TypeInfo* findType(std::string_view name);
std::vector<const TypeInfo*> allTypes();

// Static state of game classes (single instances, one-shot flags) shown in the state dump.
namespace detail {
void registerStatic(FieldInfo info);
}
template <class F>
bool registerStatic(std::string_view name, F* variable) {
    FieldInfo f = TypeBuilder::describeValue<F>(name);
    f.address = [variable](void*) -> void* { return variable; };
    detail::registerStatic(std::move(f));
    return true;
}
const std::vector<FieldInfo>& registeredStatics();

// Game data assets: a record type the game declares once (SL_DATA_ASSET in the struct, its
// fields in describeRecord, SL_REGISTER_DATA_ASSET in its .cpp) and loads from a JSON file
// under the assets folder, `{"version": 1, "field": value, ...}`, with the field reader and
// the error reporting of scenes:
//
//   struct ChapterTable {
//       SL_DATA_ASSET(ChapterTable)
//       std::vector<std::string> scenes;
//   };
//   void ChapterTable::describeRecord(platform::TypeBuilder& t) { t.field("scenes", ...); }
//   SL_REGISTER_DATA_ASSET(ChapterTable)
//   ... platform::loadAsset<ChapterTable>("data/chapters.json"), or an Asset<ChapterTable>
//   field in a scene.
namespace detail {
bool registerDataAsset(std::string_view assetType, const RecordInfo& (*info)(), void* (*create)(),
                       void (*destroy)(const void*));
}
template <class T>
bool registerDataAssetType() {
    return detail::registerDataAsset(
        T::kAssetType, &TypeBuilder::recordInfo<T>, []() -> void* { return new T(); },
        [](const void* p) { delete static_cast<const T*>(p); });
}

// Who keeps a single-instance reference when a second instance comes alive.
enum class InstancePolicy : std::uint8_t {
    LastWins,    // the newest instance takes the reference over
    FirstStays,  // the live one keeps it; the newcomer's object is destroyed
};

// Makes `self` the live instance under the policy. False when `self` lost to the instance
// already live (FirstStays) and its object is on its way out: the caller stops there.
template <class T>
bool claimInstance(Ref<T>& inst, T& self, InstancePolicy policy = InstancePolicy::LastWins) {
    if (policy == InstancePolicy::FirstStays && inst && inst.get() != &self) {
        destroy(&self.gameObject());
        return false;
    }
    inst = &self;
    return true;
}

// Calls an operation on every behaviour of the object that registers it, in component
// order (animation events, scripted calls, widget bindings). Returns how many were called.
int callOperation(GameObject& target, Name op, const OpArg& arg = {});

template <class C>
bool registerComponentType() {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::string(C::kTypeName);
    info->create = [] { return static_cast<Component*>(new C()); };
    if constexpr (std::is_base_of_v<Behaviour, C>) {
        info->isBehaviour = true;
        using B = Behaviour;
        std::uint32_t h = 0;
        if (!std::is_same_v<decltype(&C::onPhysicsStep), decltype(&B::onPhysicsStep)>)
            h |= kHookPhysicsStep;
        if (!std::is_same_v<decltype(&C::onFrame), decltype(&B::onFrame)>) h |= kHookFrame;
        if (!std::is_same_v<decltype(&C::onLateFrame), decltype(&B::onLateFrame)>)
            h |= kHookLateFrame;
        if (!std::is_same_v<decltype(&C::onTriggerEnter), decltype(&B::onTriggerEnter)> ||
            !std::is_same_v<decltype(&C::onTriggerStay), decltype(&B::onTriggerStay)> ||
            !std::is_same_v<decltype(&C::onTriggerExit), decltype(&B::onTriggerExit)>)
            h |= kHookTrigger;
        if (!std::is_same_v<decltype(&C::onCollisionEnter), decltype(&B::onCollisionEnter)>)
            h |= kHookCollision;
        if (!std::is_same_v<decltype(&C::onQuit), decltype(&B::onQuit)>) h |= kHookQuit;
        info->hooks = h;
    }
    detail::registerType(std::move(info), &C::describe);
    return true;
}

}  // namespace platform

// Inside a component class, first: its registered name, its description hook and Self. The
// class is left in its public section.
#define SL_TYPE(Class)                                    \
  public:                                                 \
    using Self = Class;                                   \
    static constexpr std::string_view kTypeName = #Class; \
    static void describe(::platform::TypeBuilder& t);

// In the component's .cpp file, once, after its hand-written describe().
#define SL_REGISTER(Class)                                      \
    static const bool SL_CONCAT_(sl_registered_, __COUNTER__) = \
        ::platform::registerComponentType<Class>();

// In the component's .cpp file, once: describe() from the lists, and the registration.
#define SL_DESCRIBE(Class, ...)                        \
    void Class::describe(::platform::TypeBuilder& t) { \
        using Self [[maybe_unused]] = Class;           \
        (void)t __VA_ARGS__;                           \
    }                                                  \
    SL_REGISTER(Class)

// Inside a plain record struct used as a field.
#define SL_RECORD(Class)                                    \
    using Self = Class;                                     \
    static constexpr std::string_view kRecordName = #Class; \
    static void describeRecord(::platform::TypeBuilder& t);

// Inside a struct loaded as a game data asset (see registerDataAssetType).
#define SL_DATA_ASSET(Class)                                \
    static constexpr std::string_view kAssetType = #Class;  \
    static constexpr std::string_view kRecordName = #Class; \
    static void describeRecord(::platform::TypeBuilder& t);

// In the data asset's .cpp file, once.
#define SL_REGISTER_DATA_ASSET(Class) \
    static const bool sl_data_asset_##Class = ::platform::registerDataAssetType<Class>();

// In the record's .cpp file: describeRecord() from the field list.
#define SL_DESCRIBE_RECORD(Class, ...)                       \
    void Class::describeRecord(::platform::TypeBuilder& t) { \
        using Self [[maybe_unused]] = Class;                 \
        (void)t __VA_ARGS__;                                 \
    }

// Builder calls registering members under their own names (see the top of this file).
#define SL_FIELDS(...) SL_FOR_EACH_(SL_FIELD_, __VA_ARGS__)
#define SL_OPS(...) SL_FOR_EACH_(SL_OP_, __VA_ARGS__)

// In the .cpp file of a class with a single-instance reference: defines it and shows it in
// the state dump as "Class.member".
#define SL_INSTANCE(Class, member)                            \
    ::platform::Ref<Class> Class::member;                     \
    static const bool SL_CONCAT_(sl_instance_, __COUNTER__) = \
        ::platform::registerStatic(#Class "." #member, &Class::member);

// Helpers of the macros above.
#define SL_FIELD_(member) .field(#member, &Self::member)
#define SL_OP_(member) .op(#member, &Self::member)
#define SL_CONCAT2_(a, b) a##b
#define SL_CONCAT_(a, b) SL_CONCAT2_(a, b)
// Applies macro to each argument, up to 342 of them (a longer list leaves SL_FOR_EACH_AGAIN_
// in the code, which does not compile).
#define SL_PARENS_ ()
#define SL_EXPAND_(...) SL_EXPAND4_(SL_EXPAND4_(SL_EXPAND4_(SL_EXPAND4_(__VA_ARGS__))))
#define SL_EXPAND4_(...) SL_EXPAND3_(SL_EXPAND3_(SL_EXPAND3_(SL_EXPAND3_(__VA_ARGS__))))
#define SL_EXPAND3_(...) SL_EXPAND2_(SL_EXPAND2_(SL_EXPAND2_(SL_EXPAND2_(__VA_ARGS__))))
#define SL_EXPAND2_(...) SL_EXPAND1_(SL_EXPAND1_(SL_EXPAND1_(SL_EXPAND1_(__VA_ARGS__))))
#define SL_EXPAND1_(...) __VA_ARGS__
#define SL_FOR_EACH_(macro, ...) __VA_OPT__(SL_EXPAND_(SL_FOR_EACH_STEP_(macro, __VA_ARGS__)))
#define SL_FOR_EACH_STEP_(macro, first, ...) \
    macro(first) __VA_OPT__(SL_FOR_EACH_AGAIN_ SL_PARENS_(macro, __VA_ARGS__))
#define SL_FOR_EACH_AGAIN_() SL_FOR_EACH_STEP_
