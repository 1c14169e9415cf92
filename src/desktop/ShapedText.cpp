/*
 * Turns a text into a white texture with the glyph coverage as alpha: it breaks the text into
 * lines, shapes each line with HarfBuzz, lets FreeType render the glyphs and uploads the merged
 * bitmap. One face, one HarfBuzz font and one buffer are opened once and shared by all layouts, so
 * the face's current pixel size is state that has to match the requested size before anything is
 * measured. Finished textures are kept under size, wrap width and text, and a repeated request
 * ends at that look-up.
 */
#include "desktop/ShapedText.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "desktop/GlApi.h"

namespace desktop {

namespace {

// Where the Debian font packages put a Myanmar face; SIDELANE_MYANMAR_FONT names another.
const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/padauk/Padauk-Regular.ttf",
    "/usr/share/fonts/truetype/padauk/PadaukBook-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansMyanmar-Regular.ttf",
};

// More texts than this in the cache and it starts again (a text per frame that keeps
// changing would otherwise grow it for ever).
constexpr std::size_t kCacheLimit = 256;

FT_Face asFace(void* p) {
    return static_cast<FT_Face>(p);
}
hb_font_t* asFont(void* p) {
    return static_cast<hb_font_t*>(p);
}
hb_buffer_t* asBuffer(void* p) {
    return static_cast<hb_buffer_t*>(p);
}

}  // namespace

ShapedText& ShapedText::get() {
    static ShapedText instance;
    return instance;
}

// The scan can work on single bytes because E1 occurs in UTF-8 only as a lead byte, never inside
// another character. Writing the bound as i + 1 keeps an empty string from wrapping below zero.
bool ShapedText::needsShaping(std::string_view s) {
    // U+1000..U+109F is E1 80 80 .. E1 82 9F in UTF-8.
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) == 0xE1) {
            const auto next = static_cast<unsigned char>(s[i + 1]);
            if (next >= 0x80 && next <= 0x82) return true;
        }
    return false;
}

ShapedText::ShapedText() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return;
    library_ = lib;
    std::vector<const char*> files;
    // The user's own file is tried first; if it does not open, the loop goes on to the built-in
    // paths.
    if (const char* own = std::getenv("SIDELANE_MYANMAR_FONT")) files.push_back(own);
    files.insert(files.end(), std::begin(kFontFiles), std::end(kFontFiles));
    for (const char* file : files) {
        FT_Face face = nullptr;
        if (FT_New_Face(lib, file, 0, &face) == 0) {
            face_ = face;
            break;
        }
    }
    if (!face_) {
        std::fprintf(stderr,
                     "sidelane: no font with Myanmar letters found; install fonts-sil-padauk\n");
        return;
    }
    FT_Set_Pixel_Sizes(asFace(face_), 0, 32);
    sizePx_ = 32;
    // The HarfBuzz font takes its own reference to the face, so each side releases its share
    // separately in the destructor.
    font_ = hb_ft_font_create_referenced(asFace(face_));
    buffer_ = hb_buffer_create();
}

ShapedText::~ShapedText() {
    for (auto& [key, run] : cache_) gl::DeleteTextures(1, &run.texture);
    if (buffer_) hb_buffer_destroy(asBuffer(buffer_));
    if (font_) hb_font_destroy(asFont(font_));
    // The library goes last, because closing it also destroys any faces still open in it.
    if (face_) FT_Done_Face(asFace(face_));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// Measures a line in pixels at the face's current size, so layout must have set the size first. It
// overwrites the shared buffer, and glyph arrays fetched from that buffer earlier must not be used
// afterwards.
float ShapedText::advanceOf(std::string_view line) {
    hb_buffer_t* buf = asBuffer(buffer_);
    hb_buffer_clear_contents(buf);
    hb_buffer_add_utf8(buf, line.data(), static_cast<int>(line.size()), 0,
                       static_cast<int>(line.size()));
    // Clearing the buffer also dropped its script and direction, so they are worked out again from
    // each new text before shaping.
    hb_buffer_guess_segment_properties(buf);
    hb_shape(asFont(font_), buf, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    float x = 0;
    // Advances come in 1/64 pixel: 672 is 10.5 pixels.
    for (unsigned i = 0; i < n; ++i) x += static_cast<float>(pos[i].x_advance) / 64.0f;
    return x;
}

const ShapedText::Run* ShapedText::layout(std::string_view text, float px, float wrapWidth) {
    // This guard also covers font_ and buffer_, which the constructor makes only once a face is
    // open.
    if (!face_) return nullptr;
    // Sizes are rounded so that close values share one entry: 17.6 and 18.2 both become 18. The
    // wrap width is cut to whole pixels and kept at 1 or more.
    const int size = std::max(6, static_cast<int>(std::lround(px)));
    const int wrap = std::max(1, static_cast<int>(wrapWidth));
    // The key is built in a kept buffer, so a text found in the cache (every frame a hint
    // stays up) costs no allocation.
    char head[32];
    const int n = std::snprintf(head, sizeof head, "%d/%d/", size, wrap);
    key_.assign(head, static_cast<std::size_t>(std::max(0, n)));
    key_.append(text);
    if (auto it = cache_.find(key_); it != cache_.end()) return &it->second;
    // The map gets a copy, and key_ keeps its storage for the next look-up.
    std::string key = key_;
    if (cache_.size() >= kCacheLimit) {
        // Textures are not freed by erasing their entries, so they are deleted first. Run pointers
        // handed out earlier end here; until then they stay valid, since the map does not move its
        // elements when it grows.
        for (auto& [k, run] : cache_) gl::DeleteTextures(1, &run.texture);
        cache_.clear();
    }

    FT_Face face = asFace(face_);
    if (size != sizePx_) {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
        // HarfBuzz keeps its own scale taken from the face; without this call it would go on
        // giving advances for the previous size.
        hb_ft_font_changed(asFont(font_));
        sizePx_ = size;
    }

    // Lines: words joined while the shaped line still fits.
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(start, end - start);
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        // With a wrap of 100, two words that measure 130 together go on separate lines. The first
        // word of a line is taken unmeasured, so one wider than the wrap stands alone and is not
        // split.
        if (!line.empty() && advanceOf(candidate) > static_cast<float>(wrap)) {
            lines.push_back(line);
            line = std::string(word);
        } else {
            line = std::move(candidate);
        }
        start = end + 1;
    }
    // An empty text still gives one empty line, so the bitmap never has zero height.
    if (!line.empty() || lines.empty()) lines.push_back(line);

    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int lineHeight = static_cast<int>(face->size->metrics.height >> 6);
    // FreeType's descender is negative below the baseline: -200 shifts down to -4 and gives 4
    // pixels. Two lines of 20 pixels then need a height of 44.
    const int descender = static_cast<int>(-(face->size->metrics.descender >> 6));
    int width = 1;
    for (const std::string& l : lines)
        width = std::max(width, static_cast<int>(std::ceil(advanceOf(l))) + 2);
    const int height = lineHeight * static_cast<int>(lines.size()) + descender;
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(width) * height, 0);

    hb_buffer_t* buf = asBuffer(buffer_);
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const std::string& l = lines[li];
        hb_buffer_clear_contents(buf);
        hb_buffer_add_utf8(buf, l.data(), static_cast<int>(l.size()), 0,
                           static_cast<int>(l.size()));
        hb_buffer_guess_segment_properties(buf);
        hb_shape(asFont(font_), buf, nullptr, 0);
        unsigned n = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
        // Starting one pixel in uses half of the two spare pixels added to the width, leaving room
        // at both edges.
        float penX = 1;
        const float baseline = static_cast<float>(ascender + lineHeight * static_cast<int>(li));
        for (unsigned i = 0; i < n; ++i) {
            // After shaping, codepoint holds a glyph index of this face and no longer a character,
            // so it goes straight to FT_Load_Glyph.
            if (FT_Load_Glyph(face, info[i].codepoint, FT_LOAD_RENDER) == 0) {
                const FT_GlyphSlot g = face->glyph;
                const int x0 =
                    static_cast<int>(std::lround(penX + pos[i].x_offset / 64.0f)) + g->bitmap_left;
                // Font offsets and bitmap_top count upwards while bitmap rows count down, hence
                // the subtractions.
                const int y0 = static_cast<int>(std::lround(baseline - pos[i].y_offset / 64.0f)) -
                               g->bitmap_top;
                for (unsigned row = 0; row < g->bitmap.rows; ++row)
                    for (unsigned col = 0; col < g->bitmap.width; ++col) {
                        const int x = x0 + static_cast<int>(col), y = y0 + static_cast<int>(row);
                        if (x < 0 || y < 0 || x >= width || y >= height) continue;
                        std::uint8_t& dst = alpha[static_cast<std::size_t>(y) * width + x];
                        // Marks can overlap their base letter; keeping the larger coverage stops a
                        // mark's empty pixels from erasing it.
                        dst = std::max(dst, g->bitmap.buffer[row * g->bitmap.pitch + col]);
                    }
            }
            penX += pos[i].x_advance / 64.0f;
        }
    }

    // White with the glyphs' coverage as alpha: the draw call tints it to the text's colour.
    std::vector<std::uint8_t> rgba(alpha.size() * 4);
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
        rgba[i * 4 + 3] = alpha[i];
    }
    Run run;
    run.width = width;
    run.height = height;
    gl::GenTextures(1, &run.texture);
    gl::BindTexture(GL_TEXTURE_2D, run.texture);
    // GL's default minifying filter expects mipmaps, and with only level 0 uploaded the texture
    // would be incomplete.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   rgba.data());
    return &cache_.emplace(std::move(key), run).first->second;
}

}  // namespace desktop
