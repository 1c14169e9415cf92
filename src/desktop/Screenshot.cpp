/*
 * Copies the lower-left width by height pixels of the current framebuffer into memory, turns the
 * rows over and encodes them as an RGB PNG. It needs a current GL context and returns its failures
 * as text.
 */
#include "desktop/Screenshot.h"

#include <cstring>
#include <vector>

#include "desktop/GlApi.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC  // our own copy; the shared stb library may carry another
#if __has_include(<stb/stb_image_write.h>)
#include <stb/stb_image_write.h>
#else
#include <stb_image_write.h>
#endif

namespace desktop {

std::string saveScreenshot(const std::string& path, int width, int height) {
    if (width <= 0 || height <= 0) return "nothing to save: the window has no size";
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    std::vector<unsigned char> pixels(row * static_cast<std::size_t>(height));
    // Rows must be packed without padding: at GL's default alignment of 4, a row 5 pixels wide
    // would take 16 bytes instead of 15 and overrun the buffer.
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    if (gl::GetError() != GL_NO_ERROR) return "cannot read the frame's pixels";
    // GL rows run bottom-up, PNG rows top-down.
    std::vector<unsigned char> line(row);
    // Stopping at half the height leaves an odd middle row in place.
    for (int y = 0; y < height / 2; ++y) {
        unsigned char* a = pixels.data() + static_cast<std::size_t>(y) * row;
        unsigned char* b = pixels.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::memcpy(line.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, line.data(), row);
    }
    if (!stbi_write_png(path.c_str(), width, height, 3, pixels.data(), static_cast<int>(row)))
        return "cannot write " + path;
    return {};
}

}  // namespace desktop
