// The player's small level with the respawn flow wired in: a Respawn on "RespawnSys" whose
// respawn point stands behind the player, the player's sound registry holding the hazards'
// sounds, and helpers to place hazard volumes on the lane and walk into them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "game/audio/AudioManager.h"
#include "game/debug/DebugManager.h"
#include "game/flow/Respawn.h"
#include "game/player/Life.h"
#include "game/player/LifeFixture.h"
#include "platform/Physics.h"
#include "platform/Render.h"

namespace hazardtest {

using lifetest::kStep;
using platform::GameObject;
using platform::Key;
using platform::Vec3;

constexpr int kHazardLayer = 9;

struct HazardRig {
    std::unique_ptr<platform::AudioClip> shootClip = lifetest::silentClip("shootRay");
    std::unique_ptr<platform::AudioClip> susClip = lifetest::silentClip("sus2");
    lifetest::LifeRig r;
    GameObject* respawnSys = nullptr;
    GameObject* respawnPoint = nullptr;
    game::Respawn* respawn = nullptr;

    // The player starts at z = 0 facing +z; the respawn point is at z = -3.
    explicit HazardRig(bool withRespawn = true) {
        game::DebugManager::EnableDebugLogs(true);
        r.build();
        auto* sounds = r.player->getComponent<game::AudioManager>();
        for (const platform::AudioClip* clip : {shootClip.get(), susClip.get()}) {
            game::Sound snd;
            snd.name = clip->name;
            snd.clip.ptr = clip;
            sounds->sounds.push_back(snd);
        }
        if (withRespawn) {
            respawnPoint = r.tw.object("RespawnPoint");
            respawnPoint->transform().setPosition({0, 0, -3});
            respawnSys = r.tw.object("RespawnSys");
            respawn = r.tw.add<game::Respawn>(respawnSys);
            respawn->respawnPoint = &respawnPoint->transform();
        }
    }
    ~HazardRig() { game::DebugManager::EnableDebugLogs(false); }

    // A volume across the lane at `z`, 1 m deep; a trigger unless `solid`.
    GameObject* zone(std::string_view name, float z, bool solid = false) {
        GameObject* go = r.tw.object(name);
        go->setLayer(kHazardLayer);
        go->transform().setPosition({0, 1.5f, z});
        auto* box = r.tw.add<platform::BoxCollider>(go);
        box->size = {3, 3, 1};
        box->isTrigger = !solid;
        return go;
    }

    void start() {
        r.start();
        r.settle();
    }

    // Walks along +z until the player is dead or `seconds` have passed; the time it took.
    float walkUntilDead(float seconds = 3.0f) {
        r.key(Key::D, true);
        float t = 0;
        while (!life().dead && t < seconds) {
            r.steps(1);
            t += kStep;
        }
        r.key(Key::D, false);
        r.steps(1);
        return t;
    }

    game::Life& life() { return *r.life; }
    int logCount(std::string_view line) const {
        const auto lines = r.tw.logLines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
            return l.size() >= line.size() &&
                   l.compare(l.size() - line.size(), line.size(), line) == 0;
        }));
    }
    int respawnsAccepted() const { return logCount("respawn called"); }
    // Along the lane: the player settles onto the ground after being placed.
    float distanceToRespawnPoint() const { return std::abs(r.pos().z + 3.0f); }
};

}  // namespace hazardtest
