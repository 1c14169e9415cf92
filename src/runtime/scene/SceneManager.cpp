// Scene files: validation, building, references, templates, loads and overrides.
#include "runtime/scene/SceneManager.h"

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/Log.h"
#include "platform/Registry.h"
#include "runtime/core/Assets.h"
#include "runtime/core/JsonFile.h"
#include "runtime/core/ObjectAccess.h"
#include "runtime/core/World.h"
#include "runtime/scene/FieldValue.h"

namespace runtime {

using nlohmann::json;
using platform::Component;
using platform::FieldInfo;
using platform::GameObject;
using platform::TypeInfo;

namespace {

// A scene, template or build list from disk; the error names the file as given.
std::string readFile(const std::string& path, std::string& error) {
    auto text = readWholeFile(path);
    if (!text) {
        error = jsonError(path, "", "a readable file");
        return {};
    }
    return std::move(*text);
}

// Every pass over a scene walks its hierarchy by recursion; this one does not, and runs
// first, so no later pass goes deeper than the limit however the file nests.
std::string checkNesting(const json& doc, const std::string& file) {
    struct Visit {
        const json* object;
        int depth;
        std::size_t parent;  // index in `seen`, or npos for a root
        std::size_t index;
        const char* list;
    };
    std::vector<Visit> seen;
    std::vector<std::size_t> todo;
    const auto push = [&](const json& list, const char* name, int depth, std::size_t parent) {
        for (std::size_t i = list.size(); i-- > 0;) {
            seen.push_back({&list[i], depth, parent, i, name});
            todo.push_back(seen.size() - 1);
        }
    };
    const auto childrenOf = [](const json& o) -> const json* {
        if (!o.is_object()) return nullptr;
        const auto it = o.find("children");
        return it != o.end() && it->is_array() ? &*it : nullptr;
    };
    if (doc.is_object()) {
        for (const char* key : {"objects", "templates"})
            if (const auto it = doc.find(key); it != doc.end() && it->is_array())
                push(*it, key, 1, std::string::npos);
        if (const auto it = doc.find("object"); it != doc.end() && it->is_object()) {
            seen.push_back({&*it, 1, std::string::npos, 0, "object"});
            todo.push_back(0);
        }
    }
    while (!todo.empty()) {
        const std::size_t at = todo.back();
        todo.pop_back();
        const Visit v = seen[at];
        if (v.depth > kMaxSceneDepth) {
            std::string ptr;
            for (std::size_t k = at; k != std::string::npos; k = seen[k].parent) {
                const Visit& s = seen[k];
                ptr.insert(
                    0, std::string("/") + s.list +
                           (std::string_view(s.list) == "object" ? ""
                                                                 : "/" + std::to_string(s.index)));
            }
            return jsonError(file, ptr,
                             "objects nested at most " + std::to_string(kMaxSceneDepth) + " deep");
        }
        if (const json* kids = childrenOf(*v.object)) push(*kids, "children", v.depth + 1, at);
    }
    return {};
}

// A component instance kept only to answer "does this type fit that reference".
const Component* prototypeOf(const TypeInfo& t) {
    static std::map<const TypeInfo*, std::unique_ptr<Component>> protos;
    auto& slot = protos[&t];
    if (!slot) slot.reset(t.create());
    return slot.get();
}

const std::array<const char*, 8> kDefaultLayers = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", ""};

// Two passes over the same data: the first checks everything (nothing is created, the
// current scene is untouched), the second builds.
class Builder {
  public:
    Builder(World& w, const std::string& file, const std::vector<FieldOverride>& overrides)
        : world_(w), file_(file), overrides_(overrides) {}

    std::string check(const json& doc) {
        if (!doc.is_object()) return fail("", "expected a scene object");
        JsonFile r(file_);
        if (!r.checkVersion(doc, kSceneVersion)) return r.error();
        for (auto& [k, v] : doc.items())
            if (k != "version" && k != "name" && k != "layers" && k != "objects" &&
                k != "templates")
                return fail("/" + k, "unexpected key");
        if (doc.contains("name") && !doc["name"].is_string())
            return fail("/name", "expected a string");
        if (doc.contains("layers")) {
            const json& l = doc["layers"];
            if (!l.is_array() || l.size() > 32)
                return fail("/layers", "expected a list of at most 32 layer names");
            for (std::size_t i = 0; i < l.size(); ++i)
                if (!l[i].is_string())
                    return fail("/layers/" + std::to_string(i), "expected a layer name");
        }
        for (const char* key : {"objects", "templates"})
            if (doc.contains(key) && !doc[key].is_array())
                return fail(std::string("/") + key, "expected a list of objects");
        // Ids first, so references may point forwards.
        for (const char* key : {"objects", "templates"}) {
            if (!doc.contains(key)) continue;
            const json& list = doc[key];
            for (std::size_t i = 0; i < list.size(); ++i) {
                std::string e =
                    collectIds(list[i], std::string("/") + key + "/" + std::to_string(i));
                if (!e.empty()) return e;
            }
        }
        for (const char* key : {"objects", "templates"}) {
            if (!doc.contains(key)) continue;
            const json& list = doc[key];
            for (std::size_t i = 0; i < list.size(); ++i) {
                std::string e =
                    checkObject(list[i], std::string("/") + key + "/" + std::to_string(i));
                if (!e.empty()) return e;
            }
        }
        for (const auto& o : overrides_) {
            const TypeInfo* t = platform::findType(o.type);
            if (!t) return "--set " + o.type + "." + o.field + ": no component type " + o.type;
            const FieldInfo* f = t->findField(o.field);
            if (!f)
                return "--set " + o.type + "." + o.field + ": " + o.type + " has no field " +
                       o.field;
            std::string e = readField(*f, overrideValue(o), nullptr, "", nullptr);
            if (!e.empty()) return "--set " + o.type + "." + o.field + "=" + o.value + e;
        }
        return {};
    }

    // Builds every object, resolves references, applies overrides; hooks run later.
    void build(const json& doc, std::vector<GameObject*>& roots) {
        building_ = true;
        for (const char* key : {"objects", "templates"}) {
            if (!doc.contains(key)) continue;
            bool tmpl = std::string(key) == "templates";
            for (const json& o : doc[key]) roots.push_back(buildObject(o, nullptr, tmpl));
        }
        for (auto& fix : fixups_) {
            std::string e = resolve(fix.value, *fix.field, fix.dst);
            (void)e;  // checked in the first pass
        }
        for (const auto& o : overrides_) {
            const TypeInfo* t = platform::findType(o.type);
            const FieldInfo* f = t->findField(o.field);
            json v = overrideValue(o);
            for (Component* c : built_)
                if (&c->type() == t) readField(*f, v, f->address(c), "", nullptr);
        }
    }

    std::map<std::string, GameObject*> ids;

  private:
    struct Fixup {
        json value;
        const FieldInfo* field;
        platform::RefBase* dst;
    };

    static json overrideValue(const FieldOverride& o) {
        json v = json::parse(o.value, nullptr, false);
        if (v.is_discarded()) v = o.value;  // a bare word is a string
        return v;
    }

    std::string fail(const std::string& ptr, const std::string& what) const {
        return file_ + ": " + (ptr.empty() ? "/" : ptr) + ": " + what;
    }
    std::string failRaw(const std::string& e) const { return file_ + ": " + e; }

    std::string collectIds(const json& o, const std::string& ptr) {
        if (!o.is_object()) return fail(ptr, "expected an object");
        if (o.contains("id")) {
            if (!o["id"].is_string() || o["id"].get<std::string>().empty())
                return fail(ptr + "/id", "expected a non-empty id string");
            std::string id = o["id"];
            if (jsonIds_.count(id)) return fail(ptr + "/id", "duplicate id \"" + id + "\"");
            jsonIds_[id] = &o;
        }
        if (o.contains("children")) {
            if (!o["children"].is_array())
                return fail(ptr + "/children", "expected a list of objects");
            for (std::size_t i = 0; i < o["children"].size(); ++i) {
                std::string e =
                    collectIds(o["children"][i], ptr + "/children/" + std::to_string(i));
                if (!e.empty()) return e;
            }
        }
        return {};
    }

    std::string checkObject(const json& o, const std::string& ptr) {
        static const std::set<std::string> keys = {"id",     "name",      "tag",      "layer",
                                                   "active", "transform", "children", "components"};
        for (auto& [k, v] : o.items())
            if (!keys.count(k)) return fail(ptr + "/" + k, "unexpected key");
        if (o.contains("name") && !o["name"].is_string())
            return fail(ptr + "/name", "expected a string");
        if (o.contains("tag") && !o["tag"].is_string())
            return fail(ptr + "/tag", "expected a string");
        if (o.contains("active") && !o["active"].is_boolean())
            return fail(ptr + "/active", "expected true or false");
        if (o.contains("layer")) {
            const json& l = o["layer"];
            if (l.is_number_integer()) {
                if (l.get<int>() < 0 || l.get<int>() > 31)
                    return fail(ptr + "/layer", "expected a layer 0..31");
            } else if (l.is_string()) {
                if (world_.scenes().layerOf(l.get<std::string>()) < 0)
                    return fail(ptr + "/layer", "unknown layer \"" + l.get<std::string>() + "\"");
            } else {
                return fail(ptr + "/layer", "expected a layer name or number");
            }
        }
        if (o.contains("transform")) {
            const json& t = o["transform"];
            if (!t.is_object()) return fail(ptr + "/transform", "expected an object");
            for (auto& [k, v] : t.items()) {
                std::string p = ptr + "/transform/" + k;
                platform::Vec3 v3;
                platform::Quat q;
                if (k == "position") {
                    if (!readVec3(v, v3)) return fail(p, "expected [x, y, z]");
                } else if (k == "rotation") {
                    if (!readRotation(v, q))
                        return fail(
                            p, "expected [x, y, z] degrees, [x, y, z, w] or {yaw, pitch, roll}");
                } else if (k == "scale") {
                    float one;
                    if (!(toFloat(v, one) || readVec3(v, v3)))
                        return fail(p, "expected [x, y, z] or a number");
                } else {
                    return fail(p, "unexpected key");
                }
            }
        }
        if (o.contains("components")) {
            const json& cs = o["components"];
            if (!cs.is_array()) return fail(ptr + "/components", "expected a list of components");
            for (std::size_t i = 0; i < cs.size(); ++i) {
                std::string cp = ptr + "/components/" + std::to_string(i);
                const json& c = cs[i];
                if (!c.is_object()) return fail(cp, "expected an object");
                for (auto& [k, v] : c.items())
                    if (k != "type" && k != "enabled" && k != "fields")
                        return fail(cp + "/" + k, "unexpected key");
                if (!c.contains("type") || !c["type"].is_string())
                    return fail(cp + "/type", "expected a component type name");
                const TypeInfo* t = platform::findType(c["type"].get<std::string>());
                if (!t)
                    return fail(cp + "/type",
                                "unknown component type \"" + c["type"].get<std::string>() + "\"");
                if (c.contains("enabled") && !c["enabled"].is_boolean())
                    return fail(cp + "/enabled", "expected true or false");
                if (c.contains("fields")) {
                    const json& fs = c["fields"];
                    if (!fs.is_object()) return fail(cp + "/fields", "expected an object");
                    for (auto& [k, v] : fs.items()) {
                        const FieldInfo* f = t->findField(k);
                        if (!f)
                            return fail(cp + "/fields/" + k,
                                        t->name + " has no field \"" + k + "\"");
                        if (f->name != k && fs.contains(f->name))
                            return fail(cp + "/fields/" + k,
                                        "the old name of " + f->name + ", which is also given");
                        std::string e =
                            readField(*f, v, nullptr, cp + "/fields/" + k,
                                      [this](const json& rv, const FieldInfo& fi,
                                             platform::RefBase*) { return checkRef(rv, fi); });
                        if (!e.empty()) return failRaw(e);
                    }
                }
            }
        }
        if (o.contains("children")) {
            for (std::size_t i = 0; i < o["children"].size(); ++i) {
                std::string e =
                    checkObject(o["children"][i], ptr + "/children/" + std::to_string(i));
                if (!e.empty()) return e;
            }
        }
        return {};
    }

    std::string checkRef(const json& v, const FieldInfo& f) {
        std::string id = v["ref"];
        auto it = jsonIds_.find(id);
        if (it == jsonIds_.end()) return "no object with id \"" + id + "\"";
        if (f.kind == platform::FieldKind::ObjectRef) {
            if (v.contains("component")) return "an object reference names no component";
            return {};
        }
        const json& target = *it->second;
        std::string want = v.contains("component") ? v["component"].get<std::string>() : "";
        if (want == "Transform") {
            if (f.accepts && !f.accepts(prototypeOf(*platform::findType("Transform"))))
                return "a Transform does not fit this reference";
            return {};
        }
        if (target.contains("components") && target["components"].is_array())
            for (const json& c : target["components"]) {
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
                const TypeInfo* t = platform::findType(c["type"].get<std::string>());
                if (!t || (!want.empty() && t->name != want)) continue;
                if (!f.accepts || f.accepts(prototypeOf(*t))) return {};
            }
        // Any object has a transform.
        if (want.empty() && f.accepts && f.accepts(prototypeOf(*platform::findType("Transform"))))
            return {};
        return "object \"" + id + "\" has no component " +
               (want.empty()
                    ? (f.refType.empty() ? std::string("of the referenced type") : f.refType)
                    : want);
    }

    std::string resolve(const json& v, const FieldInfo& f, platform::RefBase* dst) {
        if (!dst) return {};
        auto it = ids.find(v["ref"].get<std::string>());
        if (it == ids.end()) return "unknown id";
        GameObject* go = it->second;
        if (f.kind == platform::FieldKind::ObjectRef) {
            dst->set(go);
            return {};
        }
        std::string want = v.contains("component") ? v["component"].get<std::string>() : "";
        for (Component* c : go->components()) {
            if (!want.empty() && c->type().name != want) continue;
            if (!f.accepts || f.accepts(c)) {
                dst->set(c);
                return {};
            }
        }
        return "no fitting component";
    }

    GameObject* buildObject(const json& o, platform::Transform* parent, bool tmpl) {
        std::string name = o.value("name", o.value("id", std::string("Object")));
        GameObject* go = world_.createObject(name, parent, tmpl);
        if (o.contains("id")) ids[o["id"].get<std::string>()] = go;
        if (o.contains("tag")) go->setTag(o["tag"]);
        if (o.contains("layer")) {
            const json& l = o["layer"];
            go->setLayer(l.is_number_integer() ? l.get<int>()
                                               : world_.scenes().layerOf(l.get<std::string>()));
        }
        if (o.contains("active") && !o["active"].get<bool>()) {
            platform::ObjectAccess::setActiveSelf(*go, false);
            platform::ObjectAccess::setActiveInHierarchy(*go, false);
        }
        if (o.contains("transform")) {
            const json& t = o["transform"];
            platform::Transform& tr = go->transform();
            platform::Vec3 v3;
            platform::Quat q;
            if (t.contains("position") && readVec3(t["position"], v3)) tr.setLocalPosition(v3);
            if (t.contains("rotation") && readRotation(t["rotation"], q)) tr.setLocalRotation(q);
            if (t.contains("scale")) {
                float s;
                if (toFloat(t["scale"], s)) {
                    tr.setLocalScale({s, s, s});
                } else if (readVec3(t["scale"], v3)) {
                    tr.setLocalScale(v3);
                }
            }
        }
        if (o.contains("components")) {
            for (const json& c : o["components"]) {
                const TypeInfo* t = platform::findType(c["type"].get<std::string>());
                Component* comp = world_.addComponent(*go, *t, false);
                built_.push_back(comp);
                if (auto* b = dynamic_cast<platform::Behaviour*>(comp); b && c.contains("enabled"))
                    platform::ObjectAccess::enabledFlag(*b) = c["enabled"].get<bool>();
                if (!c.contains("fields")) continue;
                for (auto& [k, v] : c["fields"].items()) {
                    const FieldInfo* f = t->findField(k);
                    readField(*f, v, f->address(comp), "",
                              [this](const json& rv, const FieldInfo& fi, platform::RefBase* dst) {
                                  // Targets may not exist yet: resolve once every object is built.
                                  fixups_.push_back(Fixup{rv, &fi, dst});
                                  return std::string();
                              });
                }
            }
        }
        if (o.contains("children"))
            for (const json& c : o["children"]) buildObject(c, &go->transform(), tmpl);
        return go;
    }

    World& world_;
    std::string file_;
    const std::vector<FieldOverride>& overrides_;
    std::map<std::string, const json*> jsonIds_;
    std::vector<Fixup> fixups_;
    std::vector<Component*> built_;
    bool building_ = false;
};

// Imports: an entry {"import": "templates/x.json", "transform": {...}, "set": {...}} in an
// object list stands for the object stored in that file (`{"version": 1, "object": {...}}`).
// The entry's transform keys replace the stored ones; "set" gives fields to every component
// of a type in the imported tree ("Life.cam": {"ref": "rig"}). The imported ids join the
// scene's, so references may cross in both directions. Imports do not nest.
class Importer {
  public:
    explicit Importer(const std::string& file) : file_(file) {}

    std::string expand(json& doc) {
        if (!doc.is_object()) return {};
        for (const char* key : {"objects", "templates"})
            if (doc.contains(key) && doc[key].is_array()) {
                std::string e = expandList(doc[key], std::string("/") + key);
                if (!e.empty()) return e;
            }
        return {};
    }

  private:
    std::string fail(const std::string& ptr, const std::string& what) const {
        return file_ + ": " + ptr + ": " + what;
    }

    std::string expandList(json& list, const std::string& ptr) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::string at = ptr + "/" + std::to_string(i);
            json& o = list[i];
            if (!o.is_object()) continue;  // the checker reports it
            if (o.contains("import")) {
                std::string e = importInto(o, at);
                if (!e.empty()) return e;
            } else if (o.contains("children") && o["children"].is_array()) {
                std::string e = expandList(o["children"], at + "/children");
                if (!e.empty()) return e;
            }
        }
        return {};
    }

    static bool hasImport(const json& o) {
        if (!o.is_object()) return false;
        if (o.contains("import")) return true;
        if (o.contains("children") && o["children"].is_array())
            for (const json& c : o["children"])
                if (hasImport(c)) return true;
        return false;
    }

    static void setFields(json& o, const std::string& type, const std::string& field, const json& v,
                          int& count) {
        if (!o.is_object()) return;
        if (o.contains("components") && o["components"].is_array())
            for (json& c : o["components"])
                if (c.is_object() && c.value("type", json()) == type) {
                    c["fields"][field] = v;
                    ++count;
                }
        if (o.contains("children") && o["children"].is_array())
            for (json& c : o["children"]) setFields(c, type, field, v, count);
    }

    std::string importInto(json& entry, const std::string& at) {
        for (auto& [k, v] : entry.items())
            if (k != "import" && k != "transform" && k != "set")
                return fail(at + "/" + k, "unexpected key in an import");
        const json& p = entry["import"];
        if (!p.is_string() || p.get<std::string>().empty())
            return fail(at + "/import", "expected a template path relative to the assets folder");
        std::string path = p;
        // Scene data names the file: keep it inside the assets folder, links followed.
        const std::string full = Assets::resolveInside(path);
        if (full.empty())
            return fail(at + "/import", "template paths stay inside the assets folder");
        // Errors inside the template name it by its path under the assets folder.
        JsonFile r(path);
        json stored;
        auto text = readWholeFile(full);
        if (!text) r.fail("", "a readable file");
        if (!r.parse(text ? *text : std::string(), stored) ||
            !r.checkVersion(stored, kSceneVersion))
            return fail(at + "/import", r.error());
        for (auto& [k, v] : stored.items())
            if (k != "version" && k != "object")
                return fail(at + "/import", path + ": /" + k + ": unexpected key");
        if (!stored.contains("object") || !stored["object"].is_object())
            return fail(at + "/import", path + ": /object: expected the stored object");
        if (std::string e = checkNesting(stored, path); !e.empty()) return fail(at + "/import", e);
        json obj = stored["object"];
        if (hasImport(obj))
            return fail(at + "/import", path + ": a template may not import another");
        if (entry.contains("transform")) {
            const json& t = entry["transform"];
            if (!t.is_object()) return fail(at + "/transform", "expected an object");
            if (!obj.contains("transform") || !obj["transform"].is_object())
                obj["transform"] = json::object();
            for (auto& [k, v] : t.items()) obj["transform"][k] = v;
        }
        if (entry.contains("set")) {
            const json& s = entry["set"];
            if (!s.is_object()) return fail(at + "/set", "expected {\"Type.field\": value, ...}");
            for (auto& [k, v] : s.items()) {
                auto dot = k.find('.');
                if (dot == std::string::npos || dot == 0 || dot + 1 == k.size())
                    return fail(at + "/set/" + k, "expected Type.field");
                int count = 0;
                setFields(obj, k.substr(0, dot), k.substr(dot + 1), v, count);
                if (count == 0)
                    return fail(at + "/set/" + k, "no " + k.substr(0, dot) + " in " + path);
            }
        }
        entry = std::move(obj);
        return {};
    }

    std::string file_;
};

}  // namespace

SceneManager::SceneManager(World& world) : world_(world) {
    for (std::size_t i = 0; i < kDefaultLayers.size(); ++i) layers_[i] = kDefaultLayers[i];
}

void SceneManager::setLayerNames(const std::vector<std::string>& names) {
    // A scene that names its layers names all of them; one that does not gets the defaults.
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        if (names.empty())
            layers_[i] = i < kDefaultLayers.size() ? kDefaultLayers[i] : "";
        else
            layers_[i] = i < names.size() ? names[i] : "";
    }
}

int SceneManager::layerOf(std::string_view name) const {
    if (name.empty()) return -1;
    for (std::size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i] == name) return static_cast<int>(i);
    return -1;
}

const std::string& SceneManager::layerName(int layer) const {
    static const std::string empty;
    if (layer < 0 || layer > 31) return empty;
    return layers_[static_cast<std::size_t>(layer)];
}

std::string SceneManager::loadBuildList(const std::string& path) {
    std::string error;
    std::string text = readFile(path, error);
    if (!error.empty()) return error;
    JsonFile r(path);
    json doc;
    if (!r.parse(text, doc) || !r.checkVersion(doc)) return r.error();
    if (!doc.contains("scenes") || !doc["scenes"].is_array())
        return path + ": /scenes: expected a list of scene files";
    std::vector<std::string> scenes;
    for (std::size_t i = 0; i < doc["scenes"].size(); ++i) {
        if (!doc["scenes"][i].is_string())
            return path + ": /scenes/" + std::to_string(i) + ": expected a scene file name";
        const std::string name = doc["scenes"][i];
        if (Assets::resolveInside("scenes/" + name).empty())
            return path + ": /scenes/" + std::to_string(i) +
                   ": scene files stay inside the assets folder";
        scenes.push_back(name);
    }
    build_ = std::move(scenes);
    return {};
}

void SceneManager::requestLoad(int buildIndex) {
    if (pending_) return;  // the first request of a frame wins
    pending_ = Pending{buildIndex, {}};
}

void SceneManager::requestLoadFile(std::string_view path) {
    if (pending_) return;
    pending_ = Pending{-1, std::string(path)};
}

void SceneManager::applyPendingLoad() {
    if (!pending_) return;
    Pending p = *pending_;
    pending_.reset();
    std::string e = p.file.empty() ? loadNow(p.index) : loadFileNow(p.file);
    if (!e.empty()) platform::logError("Scene load failed, the current scene keeps running: " + e);
}

std::string SceneManager::loadNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= buildCount())
        return "no scene with build index " + std::to_string(buildIndex) + " (the build list has " +
               std::to_string(buildCount()) + ")";
    // Checked again here: the folder's links may have changed since the list was read.
    const std::string& name = build_[static_cast<std::size_t>(buildIndex)];
    std::string path = Assets::resolveInside("scenes/" + name);
    if (path.empty()) return "scenes/" + name + ": scene files stay inside the assets folder";
    std::string error;
    std::string text = readFile(path, error);
    if (!error.empty()) return error;
    return replaceWith(text, path, buildIndex);
}

std::string SceneManager::loadFileNow(const std::string& path) {
    std::string error;
    std::string full = path;
    // A relative name that is not a file here is one of the assets' scenes.
    if (std::error_code ec; !path.starts_with('/') && !std::filesystem::exists(full, ec))
        full = Assets::resolve("scenes/" + path);
    std::string text = readFile(full, error);
    if (!error.empty()) return error;
    // A file that is also in the build list takes its index.
    int index = -1;
    for (std::size_t i = 0; i < build_.size(); ++i)
        if (full == Assets::resolve("scenes/" + build_[i])) index = static_cast<int>(i);
    return replaceWith(text, full, index);
}

std::string SceneManager::loadTextNow(std::string_view text, const std::string& file,
                                      int buildIndex) {
    return replaceWith(text, file, buildIndex);
}

void SceneManager::unloadCurrent() {
    std::vector<GameObject*> roots;
    for (GameObject* go : world_.objects())
        if (go->alive() && !go->transform().parent() && !go->keptOnLoad()) roots.push_back(go);
    for (GameObject* go : roots) world_.destroyObject(go);
    ids_.clear();
}

std::string SceneManager::replaceWith(std::string_view text, const std::string& file, int index) {
    json doc;
    if (JsonFile r(file); !r.parse(text, doc)) return r.error();
    // Layer names must be known before layer fields are checked; restore them on failure.
    std::array<std::string, 32> oldLayers = layers_;
    if (doc.is_object() && doc.contains("layers") && doc["layers"].is_array()) {
        std::vector<std::string> names;
        for (const json& l : doc["layers"])
            if (l.is_string()) names.push_back(l);
        setLayerNames(names);
    } else {
        setLayerNames({});
    }
    std::string e = checkNesting(doc, file);
    if (e.empty()) e = Importer(file).expand(doc);
    // An import can stack a template's depth on top of where it is placed.
    if (e.empty()) e = checkNesting(doc, file);
    Builder builder(world_, file, overrides_);
    if (e.empty()) e = builder.check(doc);
    if (!e.empty()) {
        layers_ = oldLayers;
        return e;
    }
    unloadCurrent();
    // Release the old scene before the new one wakes, so its memory is not held twice.
    std::vector<GameObject*> roots;
    builder.build(doc, roots);
    for (auto& [id, go] : builder.ids) ids_.emplace_back(id, go);
    activeIndex_ = index;
    activeName_ = doc.value("name", file);
    ++loadCount_;
    for (GameObject* go : roots) world_.awaken(*go);
    world_.notifySceneLoaded();
    return {};
}

GameObject* SceneManager::objectById(std::string_view id) const {
    for (const auto& [k, ref] : ids_)
        if (k == id) return ref.get();
    return nullptr;
}

}  // namespace runtime
