#pragma once
// A TrueType font baked once into an RGBA atlas (white, coverage in alpha) and laid out into
// quads in pixels. The atlas also holds a white block, so plain rectangles and text share one
// texture and draw in one batch.
#include "engine/render/Image.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dt {

inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontAtlas {
public:
    struct GlyphQuad {
        glm::vec2 p0, p1;   // pixels, top left and bottom right
        glm::vec2 uv0, uv1;
    };

    // Bakes the font at `bakeSize` pixels; false (with one error line) when the file is missing
    // or not a font. Text drawn at other sizes is scaled from the bake.
    bool Load(const std::string& ttfPath, float bakeSize = 64.0f);
    bool Loaded() const { return !glyphs_.empty(); }

    const Image& AtlasImage() const { return atlas_; }
    glm::vec2 WhiteUv() const { return whiteUv_; }

    float LineHeight(float size) const;
    // Lays out UTF-8 text whose box has its top edge at y = origin.y. `align` places each line
    // with its left edge, centre or right edge at origin.x. Lines break at '\n'. Appends quads
    // to `out` when given; returns the size of the text box.
    glm::vec2 Layout(std::string_view text, float size, glm::vec2 origin, int align, std::vector<GlyphQuad>* out) const;
    glm::vec2 Measure(std::string_view text, float size) const { return Layout(text, size, {0, 0}, 0, nullptr); }

private:
    struct Glyph {
        glm::vec2 offset0, offset1; // quad corners relative to the pen on the baseline, bake pixels
        glm::vec2 uv0, uv1;
        float advance = 0;
    };
    const Glyph* Find(char32_t c) const;
    float LineWidth(std::u32string_view line, float scale) const;

    Image atlas_;
    glm::vec2 whiteUv_{0.0f};
    std::unordered_map<char32_t, Glyph> glyphs_;
    float bakeSize_ = 64.0f;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0; // bake pixels
};

// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

} // namespace dt
