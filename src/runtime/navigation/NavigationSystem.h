// Builds the world's navigation mesh when a scene loads and moves the agents on it each frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Navigation.h"
#include "runtime/core/System.h"
#include "runtime/navigation/NavMesh.h"

namespace runtime {

class NavigationSystem final : public System {
  public:
    // How far from its transform an agent looks for the mesh, and a destination likewise.
    static constexpr platform::Vec3 kAgentExtents{2.0f, 3.0f, 2.0f};
    static constexpr platform::Vec3 kTargetExtents{10.0f, 10.0f, 10.0f};

    // The current world's navigation system, if any.
    static NavigationSystem* current();

    // A scene of the build list opens its baked mesh when one matches what it would build.
    void onSceneLoaded(World& world) override;
    void update(World& world, float dt) override;
    void shutdown(World& world) override;

    // Gathers the active walkable boxes and obstacles and builds the mesh; agents are placed
    // on it again and their destinations planned anew.
    bool rebuild(World& world);
    // The same, opening the mesh from the bake file when its hash matches the gathered boxes
    // and settings; otherwise one line says why and the mesh is built. Empty path: built.
    bool rebuild(World& world, const std::string& bakeFile);
    const NavMesh& mesh() const { return mesh_; }
    // Whether the current mesh came from a bake, and the hash of what it was built from.
    bool meshBaked() const { return baked_; }
    std::uint64_t inputHash() const { return inputHash_; }
    const std::string& lastError() const { return lastError_; }
    platform::NavBuildSettings defaults;

    // The agent operations (NavigationAgent forwards here).
    void attach(platform::NavigationAgent& a);
    void detach(platform::NavigationAgent& a);
    bool setDestination(platform::NavigationAgent& a, platform::Vec3 target);
    bool warp(platform::NavigationAgent& a, platform::Vec3 p);
    bool isOnMesh(const platform::NavigationAgent& a) const;
    void step(platform::NavigationAgent& a, float dt);

  private:
    // Places the agent at the mesh point under its transform; false when off the mesh.
    bool place(platform::NavigationAgent& a);
    // Re-places an agent after a rebuild or after its transform was moved by someone else.
    void sync(platform::NavigationAgent& a);
    bool plan(platform::NavigationAgent& a);
    void write(platform::NavigationAgent& a);

    NavMesh mesh_;
    std::vector<platform::NavigationAgent*> agents_;
    std::vector<NavBox> walkable_, obstacles_;  // build scratch
    std::string lastError_;
    bool baked_ = false;
    std::uint64_t inputHash_ = 0;
};

}  // namespace runtime
