// Text in a script the UI font cannot set: Myanmar's vowel signs, medials and stacked
// consonants are placed by a real shaper (HarfBuzz over a FreeType face of a font that has
// the glyphs), and each text is rasterized once per size and width into a texture that is
// drawn as one image. Texts without Myanmar letters keep the UI font.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace desktop {

class ShapedText {
  public:
    // A text laid out and uploaded: its texture and its size in pixels.
    struct Run {
        unsigned texture = 0;
        int width = 0, height = 0;
    };

    // The one instance, made on the first use with a GL context current.
    static ShapedText& get();
    // True when the text holds letters of the Myanmar block (U+1000 to U+109F).
    static bool needsShaping(std::string_view utf8);

    // The font was found and opened.
    bool available() const { return face_ != nullptr; }
    // The text at `px` pixels, wrapped at spaces to `wrapWidth` pixels; null without a font.
    // Cached: a text drawn every frame is shaped and uploaded once.
    const Run* layout(std::string_view utf8, float px, float wrapWidth);

    ShapedText(const ShapedText&) = delete;
    ShapedText& operator=(const ShapedText&) = delete;
    ~ShapedText();

  private:
    ShapedText();
    float advanceOf(std::string_view line);

    void* library_ = nullptr;  // FT_Library
    void* face_ = nullptr;     // FT_Face
    void* font_ = nullptr;     // hb_font_t*
    void* buffer_ = nullptr;   // hb_buffer_t*, reused
    int sizePx_ = 0;
    std::string key_;  // the look-up key, rebuilt in place
    std::unordered_map<std::string, Run> cache_;
};

}  // namespace desktop
