/*
 * Keeps a fixed table of quality levels and one shared index into it, which platform::Quality
 * changes and currentQualityLevel() reads.
 */
#include "runtime/render/Quality.h"

#include <algorithm>
#include <string>

#include "platform/Quality.h"

namespace runtime {

namespace {

// Row order is the level index. The table must stay defined before g_level, which is initialised
// from its size: three rows start it at 2.
const std::vector<QualityLevel> kLevels = {
    {"Low", 0.5f, 0, false, 0.25f, Lighting::Flat, 0, 0},
    {"Medium", 0.75f, 0, true, 0.5f, Lighting::Diffuse, 1024, 1},
    {"High", 1.0f, 4, true, 1.0f, Lighting::Full, 2048, 4},
};

// Until a game setting picks one, runs draw at the best level.
int g_level = static_cast<int>(kLevels.size()) - 1;

}  // namespace

const std::vector<QualityLevel>& qualityLevels() {
    return kLevels;
}

const QualityLevel& currentQualityLevel() {
    return kLevels[static_cast<std::size_t>(g_level)];
}

}  // namespace runtime

namespace platform {

const std::vector<std::string>& Quality::names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const runtime::QualityLevel& l : runtime::qualityLevels()) n.emplace_back(l.name);
        return n;
    }();
    return names;
}

int Quality::levelCount() {
    return static_cast<int>(runtime::qualityLevels().size());
}

int Quality::level() {
    return runtime::g_level;
}

void Quality::setLevel(int index) {
    // Clamping keeps the unchecked lookup in currentQualityLevel() in range: -1 becomes 0 and 7
    // becomes 2.
    runtime::g_level = std::clamp(index, 0, levelCount() - 1);
}

}  // namespace platform
