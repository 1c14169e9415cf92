// Shared assets (animator controllers, input actions, audio clips, mixers...), loaded once
// per path and kept for the whole run. Each asset type registers a loader by its type name
// (the kAssetType of the class held by platform::Asset<T>).
//
//   static const bool reg = runtime::registerAssetLoader("AudioClip",
//       [](const std::string& path, std::string& error) -> const void* { ... });
//
// Paths are relative to the assets folder (assets/ or --assets DIR), e.g.
// "animators/player.json"; a loader gets the full path. Errors are "file: /pointer: what".
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace runtime {

using AssetLoader = std::function<const void*(const std::string& fullPath, std::string& error)>;

bool registerAssetLoader(std::string_view assetType, AssetLoader loader);

class Assets {
  public:
    // The assets folder; defaults to the one the build knows, changed by --assets.
    static void setRoot(std::string root);
    static const std::string& root();
    static std::string resolve(std::string_view relative);
    // The full path of a file that scene data names relative to the assets folder, or empty
    // when it would leave the folder: an absolute path, a ".." step, or a symbolic link
    // that points outside (the check is on the resolved path against the resolved folder).
    static std::string resolveInside(std::string_view relative);
    // Loads (or finds in the cache) an asset; nullptr with an error message on failure.
    static const void* load(std::string_view assetType, std::string_view relativePath,
                            std::string& error);
    template <class T>
    static const T* load(std::string_view relativePath, std::string& error) {
        return static_cast<const T*>(load(T::kAssetType, relativePath, error));
    }
    // The path an asset was loaded from (for the dump), empty when unknown.
    static std::string pathOf(const void* asset);
};

}  // namespace runtime
