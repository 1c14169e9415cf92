// What the hazards ask of the rest of the game when they kill: the player's dead flag, the
// player's sounds, and the respawn flow. The respawn flow sits above the hazards, so they
// reach it through its registered operation "respawn" rather than its type.
#pragma once

#include <string_view>

#include "platform/Object.h"

namespace game::hazards {

// True when the collider belongs to the player (its object's tag is "Player").
bool isPlayer(const platform::Collider& other);
bool isPlayer(const platform::Collision& collision);

// Sets the player controller's dead flag. False (and an error in the log) when there is no
// player controller in the scene.
bool killPlayer(const platform::Object* who);

// True while the player is in a jump in place: the controller's flag, or its animator in
// (or fading into) the "jump in place" state. The controller drops the flag in the step after
// it raises it, while its grounded reading still lags the take-off, so the flag alone would
// hardly ever be seen in the air.
bool playerJumpsInPlace();

// Plays a named sound of the sound registry on the player's object (tag "Player").
void playOnPlayer(std::string_view sound, const platform::Object* who);

// Calls "respawn" on the respawn component carried by `holder`, or on `respawn` itself. A
// missing reference, or one with no respawn operation, is reported instead of followed.
void respawnOn(platform::GameObject* holder, const platform::Object* who);
void respawnOn(platform::Behaviour* respawn, const platform::Object* who);

}  // namespace game::hazards
