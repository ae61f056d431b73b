/*
 * Bakes a font's glyphs into one atlas texture and lays text out as quads that refer to it. Load
 * must succeed first; it fills the glyph table, the line metrics and the atlas, all in pixels of
 * the bake size. Layout decodes the text, measures each line to align it, and scales the baked
 * values by the ratio of the requested size to the bake size.
 */
#include "engine/render/FontAtlas.h"

#include "engine/core/Log.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace dt {

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        // The lead byte tells how many continuation bytes follow, each adding six bits: E2 82 AC
        // starts as 2, becomes 130 and ends as 0x20AC.
        if (b < 0x80) { c = b; }
        else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; }
        else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; }
        else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; }
        else { out.push_back(0xFFFD); ++i; continue; }
        if (i + static_cast<std::size_t>(extra) >= text.size()) { // cut short at the end
            // One mark stands for whatever is left, and decoding ends.
            out.push_back(0xFFFD);
            break;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cb = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((cb & 0xC0) != 0x80) { ok = false; break; }
            c = (c << 6) | (cb & 0x3F);
        }
        // Moves on by a single byte, so a valid character after a broken lead byte survives: C3 41
        // gives U+FFFD and then "A".
        if (!ok) { out.push_back(0xFFFD); ++i; continue; }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

bool FontAtlas::Load(const std::string& ttfPath, float bakeSize) {
    // Emptied first, so Loaded() is false after any failed return below.
    glyphs_.clear();
    std::ifstream file(ttfPath, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        Log::Error("Cannot load font '" + ttfPath + "'");
        return false;
    }
    bakeSize_ = std::clamp(bakeSize, 8.0f, 128.0f);

    // The first rows hold the white block; glyphs are packed below it.
    const int size = 1024, reserved = 4;
    std::vector<unsigned char> coverage(static_cast<std::size_t>(size) * size, 0);
    for (int y = 0; y < reserved; ++y)
        for (int x = 0; x < reserved; ++x) coverage[static_cast<std::size_t>(y) * size + static_cast<std::size_t>(x)] = 255;

    struct Range { char32_t first; int count; };
    // The characters that get baked, as first code point and count; {0x20, 95} covers 0x20 to
    // 0x7E. Others fall back to "?" in Find.
    const Range ranges[] = {{0x20, 95}, {0xA0, 96}, {0x2010, 24}, {0x2190, 4}, {0x20AC, 1}, {0x2122, 1}, {0xFFFD, 1}};
    std::vector<stbtt_pack_range> packRanges;
    std::vector<std::vector<stbtt_packedchar>> packed;
    packed.reserve(std::size(ranges));
    for (const Range& r : ranges) {
        packed.emplace_back(static_cast<std::size_t>(r.count));
        stbtt_pack_range pr{};
        pr.font_size = bakeSize_;
        pr.first_unicode_codepoint_in_range = static_cast<int>(r.first);
        pr.num_chars = r.count;
        // The packer writes its results through this pointer, so the inner vectors must stay alive
        // and keep their size until the glyphs are read below.
        pr.chardata_for_range = packed.back().data();
        packRanges.push_back(pr);
    }
    stbtt_pack_context pc;
    // The packer sees just the area below the reserved rows, 1020 rows high, and counts y from
    // there. The uv computation therefore adds `reserved` back: a packed y of 10 is atlas row 14.
    if (!stbtt_PackBegin(&pc, coverage.data() + static_cast<std::size_t>(reserved) * size, size, size - reserved, size, 1, nullptr)) {
        Log::Error("Cannot bake font '" + ttfPath + "'");
        return false;
    }
    stbtt_PackSetOversampling(&pc, 1, 1);
    stbtt_PackSetSkipMissingCodepoints(&pc, 1);
    stbtt_PackFontRanges(&pc, data.data(), 0, packRanges.data(), static_cast<int>(packRanges.size()));
    stbtt_PackEnd(&pc);

    const float inv = 1.0f / static_cast<float>(size);
    for (std::size_t r = 0; r < std::size(ranges); ++r) {
        for (int i = 0; i < ranges[r].count; ++i) {
            const stbtt_packedchar& pch = packed[r][static_cast<std::size_t>(i)];
            // Characters skipped by the packer keep their zeroed entry. A space has no area
            // either, but its advance is not zero, so it is kept.
            if (pch.x1 <= pch.x0 && pch.xadvance == 0.0f) continue; // not in the font
            Glyph g;
            g.offset0 = {pch.xoff, pch.yoff};
            g.offset1 = {pch.xoff2, pch.yoff2};
            g.uv0 = {pch.x0 * inv, (pch.y0 + reserved) * inv};
            g.uv1 = {pch.x1 * inv, (pch.y1 + reserved) * inv};
            g.advance = pch.xadvance;
            glyphs_[ranges[r].first + static_cast<char32_t>(i)] = g;
        }
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&info, bakeSize_);
    ascent_ = static_cast<float>(ascent) * scale;
    descent_ = static_cast<float>(descent) * scale;
    lineGap_ = static_cast<float>(gap) * scale;

    atlas_ = Image(size, size, {255, 255, 255, 0});
    for (std::size_t i = 0; i < coverage.size(); ++i) atlas_.pixels[i * 4 + 3] = coverage[i];
    // The middle of the 4 by 4 block, at pixel 2, so that filtered sampling blends white pixels
    // only.
    whiteUv_ = glm::vec2(reserved * 0.5f * inv);
    return true;
}

// Null only when the font lacks both the character and "?".
const FontAtlas::Glyph* FontAtlas::Find(char32_t c) const {
    auto it = glyphs_.find(c);
    if (it == glyphs_.end()) it = glyphs_.find(U'?');
    return it == glyphs_.end() ? nullptr : &it->second;
}

float FontAtlas::LineHeight(float size) const {
    // `descent_` is negative below the baseline, so subtracting it adds to the height.
    return (ascent_ - descent_ + lineGap_) * (size / bakeSize_);
}

float FontAtlas::LineWidth(std::u32string_view line, float scale) const {
    float w = 0;
    for (char32_t c : line)
        if (const Glyph* g = Find(c)) w += g->advance * scale;
    return w;
}

glm::vec2 FontAtlas::Layout(std::string_view text, float size, glm::vec2 origin, int align, std::vector<GlyphQuad>* out) const {
    // Written as a negated comparison so that a NaN size is rejected too.
    if (glyphs_.empty() || !(size > 0.0f)) return {0, 0};
    const float scale = size / bakeSize_;
    const std::u32string all = DecodeUtf8(text);
    std::u32string_view rest(all);
    float widest = 0, y = origin.y;
    int lines = 0;
    while (true) {
        const std::size_t nl = rest.find(U'\n');
        const std::u32string_view line = rest.substr(0, nl);
        const float width = LineWidth(line, scale);
        widest = std::max(widest, width);
        float x = origin.x - (align == 1 ? width * 0.5f : align == 2 ? width : 0.0f);
        const float baseline = y + ascent_ * scale;
        if (out) {
            for (char32_t c : line) {
                const Glyph* g = Find(c);
                if (!g) continue;
                // Glyphs without area, such as spaces, add no quad but still move the pen.
                if (g->uv1.x > g->uv0.x)
                    out->push_back({{x + g->offset0.x * scale, baseline + g->offset0.y * scale},
                                    {x + g->offset1.x * scale, baseline + g->offset1.y * scale}, g->uv0, g->uv1});
                x += g->advance * scale;
            }
        }
        ++lines;
        y += LineHeight(size);
        // Checked after counting the line, so empty text is one line high and "a\n" is two.
        if (nl == std::u32string_view::npos) break;
        rest = rest.substr(nl + 1);
    }
    return {widest, LineHeight(size) * static_cast<float>(lines)};
}

} // namespace dt
