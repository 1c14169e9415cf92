/*
 * Builds the navigation mesh of one scene in a headless session and writes it to a bake file.
 * bakeNavigation starts the session from adjusted options, takes the mesh from the world's
 * NavigationSystem and saves it with the hash of its inputs. On request it also writes a Make rule
 * naming the scene and the templates it imports, found by walking the scene's JSON. Failures are
 * printed to stderr and return 2; otherwise the session's own status is returned.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "runtime/core/Assets.h"
#include "runtime/core/World.h"
#include "runtime/driver/Runner.h"
#include "runtime/navigation/NavBake.h"
#include "runtime/navigation/NavigationSystem.h"
#include "runtime/scene/SceneManager.h"

namespace runtime {

namespace {

// Every template the scene file imports, wherever the import entry stands.
void collectImports(const nlohmann::json& j, std::vector<std::string>& out) {
    if (j.is_object()) {
        if (auto it = j.find("import"); it != j.end() && it->is_string()) {
            // Compared after resolving, so two spellings of one path are listed once.
            const std::string full = Assets::resolveInside(it->get<std::string>());
            if (!full.empty() && std::find(out.begin(), out.end(), full) == out.end())
                out.push_back(full);
        }
        for (const auto& [k, v] : j.items()) collectImports(v, out);
    } else if (j.is_array()) {
        for (const auto& v : j) collectImports(v, out);
    }
}

// Make's escapes for a file name in a rule.
std::string makeEscaped(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == ' ' || c == '#' || c == '\\') r += '\\';
        if (c == '$') r += '$';
        r += c;
    }
    return r;
}

std::string writeDeps(const std::string& depFile, const std::string& target,
                      const std::string& scene) {
    std::vector<std::string> files{scene};
    std::ifstream in(scene);
    // Parsing without exceptions: a scene that is not valid JSON gives a discarded value, and the
    // rule then names the scene alone.
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_discarded()) collectImports(doc, files);
    std::ofstream out(depFile, std::ios::trunc);
    out << makeEscaped(target) << ":";
    for (const std::string& f : files) out << " \\\n  " << makeEscaped(f);
    out << "\n";
    // Closed before the stream is tested, so a failure while flushing buffered output is reported
    // too.
    out.close();
    return out ? std::string() : "cannot write " + depFile;
}

}  // namespace

int bakeNavigation(const RunOptions& options) {
    RunOptions o = options;
    o.headless = true;
    o.scene = o.bakeNav;
    o.frames = 0;
    o.seconds.reset();
    if (o.prefs.empty()) o.prefs = ":memory:";
    // Read before navBakes is overwritten below. A folder given in the options wins over the
    // default one.
    const std::string folder = o.navBakes ? *o.navBakes : navBakeFolder();
    if (folder.empty()) {
        std::cerr << "sidelane: --bake-nav needs a folder to write into (--nav-bakes DIR)\n";
        return 2;
    }
    // The mesh this run writes is the one built live, never one read from a bake.
    o.navBakes = std::string();
    RunSession session(o);
    if (std::string e = session.start(); !e.empty()) {
        std::cerr << "sidelane: " << e << "\n";
        return 2;
    }
    World& w = session.world();
    const SceneManager& scenes = w.scenes();
    const int index = scenes.activeIndex();
    const NavigationSystem* nav = w.system<NavigationSystem>();
    std::string error;
    // The same index picks the name from the build list further down, so it has to lie between 0
    // and buildCount() - 1.
    if (index < 0 || index >= scenes.buildCount())
        error = o.bakeNav + " is not in the build list: only its scenes open baked meshes";
    else if (!nav || nav->mesh().empty())
        error = o.bakeNav + " has no navigation mesh to bake" +
                (nav && !nav->lastError().empty() ? " (" + nav->lastError() + ")" : "");
    std::string target;
    if (error.empty()) {
        const std::string& name = scenes.buildList()[static_cast<std::size_t>(index)];
        // Set only once the session has its mesh, and before navBakeFileFor is asked for the file
        // name.
        setNavBakeFolder(folder);
        target = navBakeFileFor(name);
        error = writeNavBake(target, nav->inputHash(), nav->mesh().data());
        if (error.empty() && !o.bakeDeps.empty())
            error = writeDeps(o.bakeDeps, target, Assets::resolveInside("scenes/" + name));
    }
    // The session is finished even after an error, and the error then takes precedence over its
    // status.
    const int status = session.finish();
    if (!error.empty()) {
        std::cerr << "sidelane: " << error << "\n";
        return 2;
    }
    std::cout << "sidelane: baked the navigation mesh of " << o.bakeNav << " ("
              << nav->mesh().stats().polygons << " polygons) into " << target << "\n";
    return status;
}

}  // namespace runtime
