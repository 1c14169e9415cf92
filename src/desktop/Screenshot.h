// Saving what the window shows as a PNG.
#pragma once

#include <string>

namespace desktop {

// Reads the current framebuffer (width x height) and writes it to `path` as an RGB PNG,
// top row first. Error message, or empty.
std::string saveScreenshot(const std::string& path, int width, int height);

}  // namespace desktop
