#include "runtime/core/Assets.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "platform/Registry.h"

namespace runtime {

namespace {
std::map<std::string, AssetLoader, std::less<>>& loaders() {
    static std::map<std::string, AssetLoader, std::less<>> l;
    return l;
}
struct Cache {
    std::map<std::string, const void*> byKey;  // "type|path"
    std::map<const void*, std::string> paths;
    std::string root =
#ifdef SIDELANE_ASSETS_DIR
        SIDELANE_ASSETS_DIR;
#else
        "assets";
#endif
};
Cache& cache() {
    static Cache c = [] {
        Cache k;
        if (const char* env = std::getenv("SIDELANE_ASSETS"); env && *env) k.root = env;
        return k;
    }();
    return c;
}
}  // namespace

bool registerAssetLoader(std::string_view assetType, AssetLoader loader) {
    loaders()[std::string(assetType)] = std::move(loader);
    return true;
}

void Assets::setRoot(std::string root) {
    cache().root = std::move(root);
}
const std::string& Assets::root() {
    return cache().root;
}

std::string Assets::resolve(std::string_view relative) {
    if (!relative.empty() && relative.front() == '/') return std::string(relative);
    return cache().root + "/" + std::string(relative);
}

namespace {
// Whether `inner` is `outer` or below it, both already resolved.
bool within(const std::filesystem::path& outer, const std::filesystem::path& inner) {
    auto o = outer.begin(), i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty()) continue;  // a trailing separator
        if (i == inner.end() || *o != *i) return false;
    }
    return true;
}
}  // namespace

std::string Assets::resolveInside(std::string_view relative) {
    namespace fs = std::filesystem;
    if (relative.empty() || relative.front() == '/') return {};
    const fs::path rel(relative);
    for (const fs::path& part : rel)
        if (part == "..") return {};
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(fs::absolute(cache().root, ec), ec);
    if (ec) return {};
    // Symbolic links are followed as far as the path exists, so a link inside the folder that
    // points out of it is caught here.
    const fs::path full = fs::weakly_canonical(root / rel, ec);
    if (ec || !within(root, full)) return {};
    return (fs::path(cache().root) / rel).string();
}

const void* Assets::load(std::string_view assetType, std::string_view relativePath,
                         std::string& error) {
    std::string key = std::string(assetType) + "|" + std::string(relativePath);
    auto& c = cache();
    if (auto it = c.byKey.find(key); it != c.byKey.end()) return it->second;
    auto lit = loaders().find(assetType);
    if (lit == loaders().end()) {
        error = "no loader for assets of type " + std::string(assetType);
        return nullptr;
    }
    // Scene data names asset paths relative to the assets folder, and they stay inside it,
    // links followed. An absolute path names a file as it is: tests and tools use it, and it
    // cannot climb out of anything.
    const bool absolute = !relativePath.empty() && relativePath.front() == '/';
    const std::string full = absolute ? std::string(relativePath) : resolveInside(relativePath);
    if (full.empty()) {
        error = std::string(relativePath) + ": asset paths may not leave the assets folder";
        return nullptr;
    }
    const void* a = lit->second(full, error);
    if (!a) return nullptr;
    c.byKey[key] = a;
    c.paths[a] = std::string(relativePath);
    return a;
}

std::string Assets::pathOf(const void* asset) {
    auto& c = cache();
    auto it = c.paths.find(asset);
    return it == c.paths.end() ? std::string() : it->second;
}

}  // namespace runtime

namespace platform::detail {

const void* loadAsset(std::string_view assetType, std::string_view path, std::string* error) {
    std::string e;
    const void* a = runtime::Assets::load(assetType, path, e);
    if (!a && error) *error = e;
    return a;
}

}  // namespace platform::detail
