// Loading sound assets: clips synthesized from small JSON descriptors or read from WAV
// files, and mixers. Errors are "file: where: what was expected".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Audio.h"

namespace runtime::audio {

std::unique_ptr<platform::AudioClip> synthesizeClip(std::string_view file, std::string_view json,
                                                    std::string& error);
std::unique_ptr<platform::AudioClip> decodeWav(std::string_view file, const std::uint8_t* data,
                                               std::size_t size, std::string& error);
// By extension: ".wav" decodes, anything else is a descriptor.
std::unique_ptr<platform::AudioClip> loadClip(const std::string& path, std::string& error);

std::unique_ptr<platform::AudioMixer> parseMixer(std::string_view file, std::string_view json,
                                                 std::string& error);
std::unique_ptr<platform::AudioMixer> loadMixer(const std::string& path, std::string& error);

// Mixers known to the run, in load order (the asset cache's, and any a test registers).
const std::vector<const platform::AudioMixer*>& mixers();
void registerMixer(const platform::AudioMixer* m);
void unregisterMixer(const platform::AudioMixer* m);
const platform::AudioMixer* findMixer(std::string_view name);

}  // namespace runtime::audio
