// Game data assets: records the game declares, read from JSON files under the assets folder
// through the scene field reader, so their errors read like a scene's.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "runtime/core/Assets.h"
#include "runtime/core/JsonFile.h"
#include "runtime/scene/FieldValue.h"

namespace runtime {

namespace {

struct Owned {
    void* ptr;
    void (*destroy)(const void*);
    Owned(void* p, void (*d)(const void*)) : ptr(p), destroy(d) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { destroy(ptr); }
};

// Loaded data lives for the whole run, like every other asset.
std::vector<std::unique_ptr<Owned>>& loaded() {
    static std::vector<std::unique_ptr<Owned>> l;
    return l;
}

const void* loadData(const platform::RecordInfo& info, void* (*create)(),
                     void (*destroy)(const void*), const std::string& path, std::string& error) {
    // Data may name other assets; a file that leads back to itself would never finish.
    thread_local std::set<std::string> inProgress;
    if (!inProgress.insert(path).second) {
        error = jsonError(path, "", "a data file that does not refer back to itself");
        return nullptr;
    }
    struct Leave {
        const std::string& p;
        ~Leave() { inProgress.erase(p); }
    } leave{path};

    JsonFile r(path);
    Json root;
    if (!r.load(root) || !r.checkVersion(root, info.version)) {
        error = r.error();
        return nullptr;
    }
    auto isVersion = [](const std::string& key) { return key == "version"; };
    // Checked in full first, so a broken file leaves nothing half-built behind.
    if (std::string e = readFields(info, root, nullptr, "", nullptr, isVersion); !e.empty()) {
        error = path + ": " + e;
        return nullptr;
    }
    auto owned = std::make_unique<Owned>(create(), destroy);
    readFields(info, root, owned->ptr, "", nullptr, isVersion);
    loaded().push_back(std::move(owned));
    return loaded().back()->ptr;
}

}  // namespace

}  // namespace runtime

namespace platform::detail {

bool registerDataAsset(std::string_view assetType, const RecordInfo& (*info)(), void* (*create)(),
                       void (*destroy)(const void*)) {
    return runtime::registerAssetLoader(
        assetType, [info, create, destroy](const std::string& path, std::string& error) {
            return runtime::loadData(info(), create, destroy, path, error);
        });
}

}  // namespace platform::detail
