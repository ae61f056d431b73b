// Draws the game's pictures (countdown, gauges, on-screen controls, icons) as PNG files:
//   make_sprites OUTPUT_DIR
// Each file says in a PNG text chunk ("Comment") that it is generated.
// Shapes are signed distance functions sampled per pixel, so edges are smooth at any size;
// text comes from DejaVu Sans Bold through stb_truetype.
#include "engine/render/Image.h"

#include <stb_truetype.h>

#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using glm::vec2;
using glm::vec4;
using Sdf = std::function<float(vec2)>;

// A picture being painted: straight-alpha colours, painted with "over".
struct Picture {
    int w, h;
    // Row by row from the top: pixel (x, y) is at y * w + x. It starts fully transparent.
    std::vector<vec4> px;
    Picture(int width, int height) : w(width), h(height), px(static_cast<std::size_t>(width * height), vec4(0)) {}

    // The caller must keep x and y inside the picture, since the index is not checked here. The
    // colour's own alpha times the coverage gives the alpha that is painted.
    void Blend(int x, int y, vec4 c, float coverage) {
        const float a = std::clamp(c.w * coverage, 0.0f, 1.0f);
        if (a <= 0.0f) return;
        vec4& d = px[static_cast<std::size_t>(y * w + x)];
        // Half opaque over half opaque gives 0.5 + 0.5 * 0.5 = 0.75. The new colour then weighs
        // 0.5 / 0.75, two thirds, and the old one a third, because stored colours are not
        // premultiplied.
        const float outA = a + d.w * (1.0f - a);
        const glm::vec3 rgb = (glm::vec3(c) * a + glm::vec3(d) * d.w * (1.0f - a)) / std::max(outA, 1e-6f);
        d = vec4(rgb, outA);
    }
    // Paints where sdf < 0 with a colour that may vary over the picture (p in pixels).
    void Fill(const Sdf& sdf, const std::function<vec4(vec2)>& colour) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Sampled at the pixel's centre, so a shape with whole-number coordinates has its
                // edges between pixels.
                const vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                const float d = sdf(p);
                // Coverage is already zero from d = 0.5 outwards; leaving early saves the call to
                // the colour function.
                if (d > 1.0f) continue;
                // A ramp one pixel wide across the edge: d = -0.5 or deeper paints fully, d = 0
                // paints half, d = 0.5 paints nothing. This needs sdf to return distances in
                // pixels; a scaled function would blur or harden the edge.
                Blend(x, y, colour(p), std::clamp(0.5f - d, 0.0f, 1.0f));
            }
    }
    void Fill(const Sdf& sdf, vec4 colour) { Fill(sdf, [colour](vec2) { return colour; }); }
    // A box-filtered copy at another size (colours weighted by their alpha).
    Picture Resized(int nw, int nh) const {
        Picture out(nw, nh);
        const float sx = static_cast<float>(w) / static_cast<float>(nw), sy = static_cast<float>(h) / static_cast<float>(nh);
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x) {
                // The box is cut to whole source pixels, and the max keeps at least one column
                // when enlarging. From 192 to 128 the step is 1.5, so x = 0 averages column 0, x =
                // 1 averages columns 1 and 2, and x = 2 averages column 3.
                const int x0 = static_cast<int>(static_cast<float>(x) * sx), x1 = std::max(x0 + 1, static_cast<int>(static_cast<float>(x + 1) * sx));
                const int y0 = static_cast<int>(static_cast<float>(y) * sy), y1 = std::max(y0 + 1, static_cast<int>(static_cast<float>(y + 1) * sy));
                glm::vec3 rgb(0.0f);
                float a = 0.0f;
                int n = 0;
                for (int yy = y0; yy < std::min(y1, h); ++yy)
                    for (int xx = x0; xx < std::min(x1, w); ++xx) {
                        const vec4 c = px[static_cast<std::size_t>(yy * w + xx)];
                        // Weighted by alpha, so the black stored in empty pixels does not darken
                        // the edges of a shape.
                        rgb += glm::vec3(c) * c.w;
                        a += c.w;
                        ++n;
                    }
                // Colour is divided by the summed alpha but alpha by the pixel count: one opaque
                // red pixel among three empty ones becomes pure red at alpha 0.25. A box with no
                // alpha at all stays empty, which also avoids dividing by zero.
                out.px[static_cast<std::size_t>(y * nw + x)] = a > 0 ? vec4(rgb / a, a / static_cast<float>(std::max(n, 1))) : vec4(0);
            }
        return out;
    }
    // Paints another picture over this one with its top left at (ox, oy).
    void Paste(const Picture& other, int ox, int oy) {
        // Pixels that fall outside this picture are dropped here, because Blend does not check its
        // coordinates.
        for (int y = 0; y < other.h; ++y)
            for (int x = 0; x < other.w; ++x)
                if (ox + x >= 0 && oy + y >= 0 && ox + x < w && oy + y < h)
                    Blend(ox + x, oy + y, other.px[static_cast<std::size_t>(y * other.w + x)], 1.0f);
    }
    void Save(const std::string& path) const {
        dt::Image image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The conversion to bytes truncates, so adding 0.5 rounds to the nearest value:
                // 0.5 becomes 127.5 + 0.5 = 128. The clamp comes first, so that 1.0 gives 255.5
                // and still fits as 255.
                const vec4 c = glm::clamp(px[static_cast<std::size_t>(y * w + x)], vec4(0), vec4(1)) * 255.0f + 0.5f;
                image.Set(x, y, glm::u8vec4(c));
            }
        dt::WritePng(path, image);
    }
};

// Shapes, in pixels.
Sdf Circle(vec2 c, float r) { return [=](vec2 p) { return glm::length(p - c) - r; }; }
// r is the middle of the band, not its outer edge: r = 108 with width 10 covers radii 103 to 113.
Sdf Ring(vec2 c, float r, float width) { return [=](vec2 p) { return std::fabs(glm::length(p - c) - r) - width * 0.5f; }; }
Sdf Box(vec2 c, vec2 half, float radius) {
    return [=](vec2 p) {
        // `half` is the outer half size, rounding included. The box is shrunk by the radius here
        // and the distance grown back by it below, so the radius should not exceed the smaller
        // half extent.
        const vec2 q = glm::abs(p - c) - half + radius;
        // The length term measures points outside the shrunken box and is zero inside it; the min
        // term supplies the negative depth inside.
        return glm::length(glm::max(q, vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
    };
}
Sdf Segment(vec2 a, vec2 b, float width) {
    return [=](vec2 p) {
        const vec2 pa = p - a, ba = b - a;
        // Clamping t to the two ends gives round caps that reach width / 2 beyond a and b. The max
        // avoids dividing by zero when a equals b, which then draws a disc.
        const float t = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-6f), 0.0f, 1.0f);
        return glm::length(pa - ba * t) - width * 0.5f;
    };
}
// A convex polygon with its corners in order (either way round).
Sdf Polygon(std::vector<vec2> pts) {
    // Neighbouring corners must differ: an edge of zero length has no normal and would divide by
    // zero below.
    return [pts](vec2 p) {
        float inside = -1e9f, edge = 1e9f;
        float area = 0;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
            area += a.x * b.y - b.x * a.y;
        }
        // The sign of the shoelace sum tells which way round the corners run, and it flips the
        // normals so that they point outwards in both cases.
        const float s = area > 0 ? 1.0f : -1.0f;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
            const vec2 e = b - a, n = glm::normalize(vec2(e.y, -e.x)) * s;
            // The two minus signs cancel, so this is the signed distance beyond the edge's line,
            // positive on the outer side. The largest value decides: a point is inside when it
            // lies behind every line, which holds just for convex shapes.
            inside = std::max(inside, -glm::dot(p - a, n) * -1.0f);
            const float t = std::clamp(glm::dot(p - a, e) / glm::dot(e, e), 0.0f, 1.0f);
            // The distance goes to the nearest edge as a segment, not as an endless line, so it
            // stays right beyond the corners.
            edge = std::min(edge, glm::length(p - a - e * t));
        }
        return inside > 0 ? edge : -edge;
    };
}
// The result keeps its own copies of both functions, so temporaries can be passed in, as with the
// other shapes.
Sdf Union(Sdf a, Sdf b) { return [=](vec2 p) { return std::min(a(p), b(p)); }; }
// Negating b turns it inside out, so the max keeps the part of a that lies outside b.
Sdf Cut(Sdf a, Sdf b) { return [=](vec2 p) { return std::max(a(p), -b(p)); }; }

// Takes 0xRRGGBB with alpha apart: 0xffa43a gives red 255 / 255, green 164 / 255 and blue 58 /
// 255.
vec4 Hex(unsigned rgb, float a = 1.0f) {
    return {static_cast<float>((rgb >> 16) & 255) / 255.0f, static_cast<float>((rgb >> 8) & 255) / 255.0f,
            static_cast<float>(rgb & 255) / 255.0f, a};
}
// y grows downwards, so y0 is the upper edge. Above y0 and below y1 the end colours continue
// unchanged, and callers pass the shape's own top and bottom to use the full gradient.
std::function<vec4(vec2)> Vertical(vec4 top, vec4 bottom, float y0, float y1) {
    return [=](vec2 p) { return glm::mix(top, bottom, std::clamp((p.y - y0) / std::max(y1 - y0, 1.0f), 0.0f, 1.0f)); };
}

// Text through stb_truetype, centred on `centre`, with an optional outline.
class Font {
public:
    bool Load(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        data_.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        // An unreadable file leaves data_ empty, and that test must come first so that
        // stb_truetype is not handed an empty buffer.
        return !data_.empty() && stbtt_InitFont(&info_, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0));
    }
    // Coverage of the text at pixel height `size` in a w x h mask, centred.
    std::vector<float> Mask(const std::string& text, float size, int w, int h, vec2 centre) const {
        std::vector<float> mask(static_cast<std::size_t>(w * h), 0.0f);
        // The size covers the font's ascent to descent, so a capital letter comes out shorter than
        // `size`.
        const float scale = stbtt_ScaleForPixelHeight(&info_, size);
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&info_, &ascent, &descent, &gap);
        float width = 0;
        // A first pass adds up the advances, since the start of the pen depends on the full width.
        // Each char is passed as one code point, so the text must be plain ASCII.
        for (char c : text) {
            int adv = 0, lsb = 0;
            stbtt_GetCodepointHMetrics(&info_, c, &adv, &lsb);
            width += static_cast<float>(adv) * scale;
        }
        // Cap height centres the digits and capitals optically.
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // H stands on the baseline, so the top of its box is the cap height in font units. The
        // baseline is then put half of that below the centre.
        stbtt_GetCodepointBox(&info_, 'H', &x0, &y0, &x1, &y1);
        const float capHeight = static_cast<float>(y1) * scale;
        float pen = centre.x - width * 0.5f;
        const float baseline = centre.y + capHeight * 0.5f;
        for (char c : text) {
            int bw = 0, bh = 0, xo = 0, yo = 0;
            unsigned char* bmp = stbtt_GetCodepointBitmap(&info_, scale, scale, c, &bw, &bh, &xo, &yo);
            // xo and yo lead from the pen on the baseline to the bitmap's top left corner. Only
            // the drawn position is rounded; the pen keeps its fraction, so rounding errors do not
            // add up along the text.
            const int ox = static_cast<int>(std::lround(pen)) + xo, oy = static_cast<int>(std::lround(baseline)) + yo;
            for (int y = 0; y < bh; ++y)
                for (int x = 0; x < bw; ++x) {
                    const int tx = ox + x, ty = oy + y;
                    if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
                    float& m = mask[static_cast<std::size_t>(ty * w + tx)];
                    // Glyph boxes may overlap, and the larger coverage wins, so the mask stays
                    // within 0 to 1.
                    m = std::max(m, static_cast<float>(bmp[y * bw + x]) / 255.0f);
                }
            // stb_truetype allocates a bitmap for the glyph, and this loop owns it.
            stbtt_FreeBitmap(bmp, nullptr);
            int adv = 0, lsb = 0;
            stbtt_GetCodepointHMetrics(&info_, c, &adv, &lsb);
            pen += static_cast<float>(adv) * scale;
        }
        return mask;
    }
    void Draw(Picture& pic, const std::string& text, float size, vec2 centre, vec4 colour, float outline = 0.0f,
              vec4 outlineColour = vec4(0, 0, 0, 1)) const {
        const std::vector<float> mask = Mask(text, size, pic.w, pic.h, centre);
        if (outline > 0.0f) {
            // Grow the mask by the outline width (a disc of samples) and paint it below.
            const int r = static_cast<int>(std::ceil(outline));
            for (int y = 0; y < pic.h; ++y)
                for (int x = 0; x < pic.w; ++x) {
                    float m = 0;
                    for (int dy = -r; dy <= r; ++dy)
                        for (int dx = -r; dx <= r; ++dx) {
                            // Keeps offsets within the disc, so the outline is round at corners.
                            // With outline 7, (7, 0) counts because 49 is not above 49, while (5,
                            // 5) gives 50 and is left out.
                            if (static_cast<float>(dx * dx + dy * dy) > outline * outline) continue;
                            const int sx = x + dx, sy = y + dy;
                            if (sx < 0 || sy < 0 || sx >= pic.w || sy >= pic.h) continue;
                            // The strongest coverage within reach becomes the outline's coverage,
                            // which also keeps the soft edge of the glyphs. The outline fills the
                            // area under the letters too, so the text has to be painted after it.
                            m = std::max(m, mask[static_cast<std::size_t>(sy * pic.w + sx)]);
                        }
                    pic.Blend(x, y, outlineColour, m);
                }
        }
        for (int y = 0; y < pic.h; ++y)
            for (int x = 0; x < pic.w; ++x) pic.Blend(x, y, colour, mask[static_cast<std::size_t>(y * pic.w + x)]);
    }

private:
    // info_ points into this buffer, so the bytes must live unchanged as long as the font is used.
    // Pass a Font by reference: a copy's info_ would still point at the first one's bytes.
    std::vector<unsigned char> data_;
    stbtt_fontinfo info_{};
};

vec2 Polar(vec2 c, float r, float degreesFromUp) {
    // Clockwise from straight up, as the dial reads.
    const float a = glm::radians(degreesFromUp);
    // y grows downwards, hence the minus: 0 degrees lands above c, 90 at c + (r, 0) and 180 below
    // c.
    return c + vec2(std::sin(a), -std::cos(a)) * r;
}

// A countdown badge: a big outlined digit (or GO!) in a ring, centred on a wide picture.
Picture Countdown(const Font& font, const std::string& text, unsigned colour) {
    // Drawn at twice the final size, so the 7-pixel outline ends up 3.5 pixels wide.
    Picture badge(256, 256);
    const vec2 c{128, 128};
    badge.Fill(Circle(c, 118), Hex(0x000000, 0.35f));
    badge.Fill(Ring(c, 108, 10), Hex(0xffffff, 0.95f));
    font.Draw(badge, text, text.size() > 1 ? 120.0f : 170.0f, c, Hex(colour), 7.0f, Hex(0x1a1a1a));
    Picture out(192, 128);
    // The 128-pixel badge leaves 64 of the 192 columns free, 32 on either side.
    out.Paste(badge.Resized(128, 128), 32, 0);
    return out;
}

// The speedometer's face: the needle turns from 132 degrees left of up (standstill) clockwise by
// 3 degrees per m/s; the marks are in km/h.
Picture Speedometer(const Font& font) {
    Picture p(512, 512);
    const vec2 c{256, 256};
    p.Fill(Circle(c, 250), Hex(0x101418, 0.78f));
    p.Fill(Ring(c, 240, 6), Hex(0xdfe6ee));
    for (int kmh = 0; kmh <= 300; kmh += 10) {
        // Divided by 3.6 to get m/s, then 3 degrees for each: 0 km/h is at -132, 100 km/h at about
        // -48.7 and 300 km/h at 118 degrees. A change of this scale must be matched wherever the
        // needle is turned.
        const float angle = -132.0f + 3.0f * (static_cast<float>(kmh) / 3.6f);
        const bool major = kmh % 50 == 0;
        const vec4 colour = kmh >= 220 ? Hex(0xff4a3a) : Hex(0xffffff);
        // Marks share their outer end at radius 228, just inside the rim, and the major ones reach
        // further in, towards their number at 156.
        p.Fill(Segment(Polar(c, 228, angle), Polar(c, major ? 192 : 210, angle), major ? 8.0f : 4.0f), colour);
        if (major) font.Draw(p, std::to_string(kmh), 40.0f, Polar(c, 156, angle), colour);
    }
    font.Draw(p, "km/h", 34.0f, {256, 178}, Hex(0xb8c4d0)); // above the hub: the gear shows below it
    p.Fill(Circle(c, 26), Hex(0x2a2f36));
    return p.Resized(256, 256);
}

// The needle turns about the picture's centre: a red pointer above it, a dark tail below.
Picture Needle() {
    Picture p(64, 256);
    // The base goes 4 pixels below the centre at y = 128, so pointer and tail overlap without a
    // gap. The hub, painted last, hides the joint.
    p.Fill(Polygon({{24, 132}, {40, 132}, {33, 6}, {31, 6}}), Hex(0xff3b2f));
    p.Fill(Polygon({{27, 128}, {37, 128}, {35, 170}, {29, 170}}), Hex(0x2a2f36));
    p.Fill(Circle({32, 128}, 10), Hex(0xdfe6ee));
    return p.Resized(32, 128);
}

// A round touch button with a symbol drawn by `symbol` on a 192-pixel face.
Picture RoundButton(const std::function<void(Picture&)>& symbol) {
    Picture p(192, 192);
    const vec2 c{96, 96};
    // The gradient runs over the disc's own extent, 96 - 90 = 6 to 96 + 90 = 186.
    p.Fill(Circle(c, 90), Vertical(Hex(0x3b4653, 0.78f), Hex(0x141a20, 0.78f), 6, 186));
    p.Fill(Ring(c, 86, 5), Hex(0xffffff, 0.85f));
    // The symbol goes on top of the finished face, in its 192-pixel coordinates. The picture is
    // returned at that size, and callers reduce it.
    symbol(p);
    return p;
}

// w and h are the final size; the coordinates below are in doubled pixels. The ribs fill the upper
// part and the label sits 40 pixels above the bottom.
Picture Pedal(const Font& font, int w, int h, unsigned top, unsigned bottom, const std::string& label) {
    const int scale = 2; // drawn at twice the size, then reduced
    const float W = static_cast<float>(w * scale), H = static_cast<float>(h * scale);
    Picture p(w * scale, h * scale);
    const vec2 c{W / 2, H / 2};
    // With the centre as half size, subtracting 8 leaves a margin of 8 pixels on each side
    // whatever the proportions.
    p.Fill(Box(c, c - 8.0f, 22), Vertical(Hex(top, 0.9f), Hex(bottom, 0.9f), 8, H - 8));
    // The difference between margins 8 and 14 leaves a frame 6 pixels wide, 3 after the reduction.
    p.Fill(Cut(Box(c, c - 8.0f, 22), Box(c, c - 14.0f, 18)), Hex(0xffffff, 0.8f));
    // The 110 pixels keep room for the label. A height of 192 gives H = 384 and 274 / 34, so 8
    // ribs; a height of 128 gives H = 256 and 146 / 34, so 4.
    const int ribs = std::max(2, static_cast<int>((H - 110.0f) / 34.0f));
    for (int i = 0; i < ribs; ++i)
        p.Fill(Box({W / 2, 36.0f + static_cast<float>(i) * 34.0f}, {W / 2 - 44, 7}, 7), Hex(0x000000, 0.35f));
    font.Draw(p, label, std::min(W / 5.0f, 44.0f), {W / 2, H - 40}, Hex(0xffffff), 2.0f, Hex(0x000000, 0.6f));
    return p.Resized(w, h);
}

// A car seen from the side for the vehicle carousel.
Picture CarCard(unsigned body, unsigned dark) {
    // Painted from back to front, so the order matters: the body's top at y = 110 covers the lower
    // edges of cabin and windows, and the wheels cover the body. The car faces right.
    Picture p(512, 256);
    p.Fill(Box({256, 236}, {200, 8}, 8), Hex(0x000000, 0.25f));                       // shadow
    p.Fill(Polygon({{150, 120}, {196, 58}, {336, 58}, {386, 120}}), Hex(dark));       // cabin
    p.Fill(Polygon({{168, 116}, {204, 70}, {262, 70}, {262, 116}}), Hex(0xbfe3f5));  // windows
    p.Fill(Polygon({{274, 116}, {274, 70}, {330, 70}, {366, 116}}), Hex(0xbfe3f5));
    p.Fill(Box({256, 156}, {216, 46}, 30), Vertical(Hex(body), Hex(dark), 110, 200)); // body
    p.Fill(Box({256, 146}, {200, 3}, 2), Hex(0xffffff, 0.35f));                       // trim
    p.Fill(Box({462, 140}, {10, 10}, 4), Hex(0xfff4b0));                              // head light
    p.Fill(Box({50, 140}, {8, 10}, 4), Hex(0xff4030));                                // tail light
    for (float x : {138.0f, 378.0f}) {
        p.Fill(Circle({x, 200}, 44), Hex(0x16181b));
        p.Fill(Circle({x, 200}, 22), Hex(0xc9ced4));
        p.Fill(Circle({x, 200}, 8), Hex(0x4a5058));
    }
    return p.Resized(256, 128);
}

// The bytes must be unsigned: a negative char would spread its sign into the upper bits of crc.
uint32_t Crc32(const unsigned char* data, std::size_t size) {
    // PNG wants the register to start with all bits set and to be inverted at the end; an empty
    // input therefore gives 0.
    uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // Subtracting the low bit from zero gives all ones or zero, so the polynomial is applied
        // just when that bit is set, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

// PNG stores numbers with the high byte first, whatever the machine's own order: 258 becomes the
// bytes 0, 0, 1, 2.
void PutBigEndian(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xffu);
}

// Puts a tEXt chunk right after the PNG's header chunk (signature 8 bytes, IHDR 25 bytes).
bool AddPngComment(const std::string& path, const std::string& text) {
    std::string png;
    {
        // The inner block closes the file before the same path is opened again for writing.
        std::ifstream in(path, std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), {});
    }
    constexpr std::size_t afterHeader = 8 + 25;
    // Also catches a file that could not be read, which gives an empty string. Nothing has been
    // written at this point.
    if (png.size() < afterHeader) return false;
    // The chunk's type, its keyword, a zero byte as separator, then the text. The zero is added as
    // a char because a string literal would end at it.
    const std::string body = std::string("tEXtComment") + '\0' + text;
    std::string chunk;
    // The length counts the data without the 4 bytes of the type, while the CRC below covers both.
    // For the text "abc" the body has 15 bytes, the length says 11 and the chunk takes 23.
    PutBigEndian(chunk, static_cast<uint32_t>(body.size() - 4));
    chunk += body;
    PutBigEndian(chunk, Crc32(reinterpret_cast<const unsigned char*>(body.data()), body.size()));
    png.insert(afterHeader, chunk);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

constexpr const char* kNote = "Written by tools/sprites/make_sprites: change the generator and run it again, not this file.";

} // namespace

// Returns 2 for wrong arguments and 1 when the font cannot be loaded. A picture that cannot be
// annotated gives a warning and the run goes on.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sprites OUTPUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // Makes missing parent folders too and accepts a folder that already exists; a failure throws.
    std::filesystem::create_directories(dir);
    Font font;
    if (!font.Load("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")) {
        std::fprintf(stderr, "make_sprites: DejaVu Sans Bold is missing (fonts-dejavu-core)\n");
        return 1;
    }
    int written = 0;
    // Save has to come first, because AddPngComment edits the file on disk. The count includes
    // pictures whose comment could not be added.
    auto save = [&](const std::string& name, const Picture& p) {
        p.Save(dir + "/" + name + ".png");
        if (!AddPngComment(dir + "/" + name + ".png", kNote)) std::fprintf(stderr, "make_sprites: cannot annotate %s\n", name.c_str());
        ++written;
    };
    const vec4 white = Hex(0xffffff);

    save("three", Countdown(font, "3", 0xffd23a));
    save("two", Countdown(font, "2", 0xffa43a));
    save("one", Countdown(font, "1", 0xff6a3a));
    save("go", Countdown(font, "GO!", 0x5df06a));
    save("speedometer", Speedometer(font));
    save("needle", Needle());

    save("arrow_left", RoundButton([&](Picture& p) { p.Fill(Polygon({{52, 96}, {120, 52}, {120, 140}}), white); }).Resized(128, 128));
    // The left arrow mirrored about x = 96: 52 becomes 140 and 120 becomes 72.
    save("arrow_right", RoundButton([&](Picture& p) { p.Fill(Polygon({{140, 96}, {72, 52}, {72, 140}}), white); }).Resized(128, 128));
    save("pause", RoundButton([&](Picture& p) {
        p.Fill(Box({76, 96}, {11, 34}, 4), white);
        p.Fill(Box({116, 96}, {11, 34}, 4), white);
    }).Resized(96, 96));
    save("camera", RoundButton([&](Picture& p) {
        p.Fill(Box({96, 104}, {46, 30}, 8), white);
        p.Fill(Box({96, 70}, {16, 8}, 3), white);
        p.Fill(Circle({96, 104}, 19), Hex(0x1c232b));
        p.Fill(Circle({96, 104}, 11), white);
    }).Resized(96, 96));
    save("reset", RoundButton([&](Picture& p) {
        // The triangle cuts a gap into the ring at the upper right, and the arrowhead below is
        // placed there.
        p.Fill(Cut(Ring({96, 96}, 40, 12), Polygon({{96, 96}, {150, 40}, {150, 96}})), white);
        p.Fill(Polygon({{128, 42}, {150, 78}, {112, 76}}), white);
    }).Resized(96, 96));
    save("handbrake", RoundButton([&](Picture& p) { font.Draw(p, "P", 96.0f, {96, 96}, Hex(0xff5a4a)); }).Resized(128, 128));
    save("pedal_gas", Pedal(font, 128, 192, 0x3fa34d, 0x1d5c27, "GAS"));
    save("pedal_brake", Pedal(font, 128, 128, 0xc4453a, 0x6b1d17, "BRAKE"));

    {   // the guide arrow, pointing up
        Picture p(256, 384);
        // The head and shaft together are not convex, so they are joined from two shapes. The
        // shaft starts at y = 144, above the head's base at 150, which leaves no seam.
        const Sdf arrow = Union(Polygon({{128, 16}, {240, 150}, {16, 150}}), Box({128, 256}, {48, 112}, 8));
        // Subtracting 7 from the distance grows the shape by 7 pixels, which shows as a dark
        // border once the arrow itself is painted over it. The reduction to a quarter leaves 1.75
        // pixels of it.
        p.Fill([&](vec2 q) { return arrow(q) - 7.0f; }, Hex(0x0b3d16, 0.9f));
        p.Fill(arrow, Vertical(Hex(0x8dff7a), Hex(0x1faa3a), 16, 368));
        save("arrow_up", p.Resized(64, 96));
    }
    for (bool on : {false, true}) {   // the ignition key, off and turned on
        Picture p(256, 256);
        p.Fill(Circle({128, 128}, 110), Hex(0x1b1f24, 0.8f));
        p.Fill(Ring({128, 128}, 104, 6), on ? Hex(0x5df06a) : Hex(0x8a949e));
        const float turn = on ? 90.0f : 0.0f;
        // The bow lies opposite the tip. Off, the key points up from (128, 158) to (128, 42); on,
        // it points right from (98, 128) to (214, 128).
        const vec2 bow = Polar({128, 128}, 30, turn + 180.0f), tip = Polar({128, 128}, 86, turn);
        p.Fill(Segment(bow, tip, 18), Hex(0xd8dde3));
        p.Fill(Circle(bow, 34), Hex(0xd8dde3));
        p.Fill(Circle(bow, 12), Hex(0x1b1f24));
        font.Draw(p, on ? "ON" : "OFF", 30.0f, {128, 208}, on ? Hex(0x5df06a) : Hex(0xc0c8d0));
        save(on ? "key_on" : "key_off", p.Resized(128, 128));
    }
    {   // the steering wheel
        Picture p(256, 256);
        const vec2 c{128, 128};
        p.Fill(Ring(c, 104, 22), Hex(0x22272d));
        p.Fill(Ring(c, 114, 3), Hex(0x5b6570));
        // Spokes to the right, left and bottom; with none at the top, the picture shows which way
        // it is turned, as does the red mark below.
        for (float a : {90.0f, 270.0f, 180.0f}) p.Fill(Segment(c, Polar(c, 100, a), 22), Hex(0x2d333a));
        p.Fill(Circle(c, 30), Hex(0x3a424b));
        p.Fill(Box(Polar(c, 104, 0), {6, 14}, 2), Hex(0xff4a3a));
        save("wheel", p);
    }
    {   // currency coin
        Picture p(128, 128);
        p.Fill(Circle({64, 64}, 58), Vertical(Hex(0xffe27a), Hex(0xd99a12), 6, 122));
        p.Fill(Ring({64, 64}, 46, 5), Hex(0xfff3b8));
        font.Draw(p, "$", 64.0f, {64, 64}, Hex(0xa8690a));
        save("coin", p.Resized(96, 96));
    }
    {   // the jerrycan of the fuel game
        Picture p(128, 128);
        p.Fill(Box({64, 72}, {38, 48}, 10), Vertical(Hex(0xff5a3a), Hex(0xb8261a), 24, 120));
        p.Fill(Box({80, 20}, {12, 10}, 3), Hex(0x2a2f36));
        p.Fill(Segment({38, 50}, {90, 100}, 7), Hex(0xffffff, 0.5f));
        // Both strokes are half transparent, so white reaches 0.75 where they cross.
        p.Fill(Segment({90, 50}, {38, 100}, 7), Hex(0xffffff, 0.5f));
        save("jerrycan", p.Resized(96, 96));
    }
    {   // a gift box pick-up
        Picture p(128, 128);
        p.Fill(Box({64, 78}, {46, 38}, 6), Vertical(Hex(0xff4f7b), Hex(0xc21d4a), 40, 116));
        p.Fill(Box({64, 44}, {52, 12}, 5), Hex(0xff6f92));
        // The ribbon's half heights equal those of the box and the lid, and radius 0 keeps its
        // ends square.
        p.Fill(Box({64, 78}, {8, 38}, 0), Hex(0xffd84a));
        p.Fill(Box({64, 44}, {8, 12}, 0), Hex(0xffd84a));
        p.Fill(Ring({50, 24}, 11, 6), Hex(0xffd84a));
        p.Fill(Ring({78, 24}, 11, 6), Hex(0xffd84a));
        save("gift", p.Resized(96, 96));
    }
    {   // star (records)
        Picture p(128, 128);
        std::vector<vec2> star;
        // Corners every 36 degrees from straight up: even ones are the tips at radius 58, odd ones
        // the notches at 24.
        for (int i = 0; i < 10; ++i) star.push_back(Polar({64, 68}, i % 2 ? 24.0f : 58.0f, static_cast<float>(i) * 36.0f));
        // Not convex: a pentagon and five points.
        std::vector<vec2> inner;
        for (int i = 1; i < 10; i += 2) inner.push_back(star[static_cast<std::size_t>(i)]);
        p.Fill(Polygon(inner), Hex(0xffcf33));
        // Each tip forms a triangle with the notches on both sides; i + 9 is i - 1 modulo 10, so
        // tip 0 takes corners 1 and 9.
        for (int i = 0; i < 10; i += 2)
            p.Fill(Polygon({star[static_cast<std::size_t>(i)], star[static_cast<std::size_t>((i + 1) % 10)],
                            star[static_cast<std::size_t>((i + 9) % 10)]}),
                   Hex(0xffcf33));
        save("star", p.Resized(96, 96));
    }
    {   // the checkpoint's sign: a chequered banner
        Picture p(256, 128);
        p.Fill(Box({128, 64}, {124, 60}, 10), Hex(0x1b1f24));
        // Nine columns of 27 pixels span x from 6.5 to 249.5 and four rows of 28 span y from 8 to
        // 120, so the outer cells end beneath the yellow frame painted last.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 9; ++x)
                p.Fill(Box({20.0f + static_cast<float>(x) * 27.0f, 22.0f + static_cast<float>(y) * 28.0f}, {13.5f, 14}, 0),
                       (x + y) % 2 ? Hex(0x111111) : Hex(0xffffff));
        p.Fill(Cut(Box({128, 64}, {124, 60}, 10), Box({128, 64}, {118, 54}, 6)), Hex(0xffcf33));
        save("checkpoint_sign", p.Resized(128, 64));
    }
    {   // padlock (locked vehicles)
        Picture lock(128, 128);
        // The shackle is a whole ring; the body painted next starts at y = 52 and hides its lower
        // half.
        lock.Fill(Ring({64, 50}, 26, 10), Hex(0xc8d0d8));
        lock.Fill(Box({64, 84}, {40, 32}, 8), Vertical(Hex(0xf0c040), Hex(0xb08010), 52, 116));
        lock.Fill(Circle({64, 80}, 8), Hex(0x3a2a08));
        lock.Fill(Box({64, 94}, {3, 10}, 2), Hex(0x3a2a08));
        save("lock", lock.Resized(96, 96));
    }
    {   // button background, white so its colour tints it
        Picture button(128, 128);
        button.Fill(Box({64, 64}, {60, 60}, 26), Vertical(Hex(0xffffff), Hex(0xe2e6ea), 4, 124));
        save("button", button.Resized(64, 64));
    }
    save("car_red", CarCard(0xe8372c, 0x8f1c15));
    save("car_blue", CarCard(0x2f8be6, 0x164e8a));
    save("car_yellow", CarCard(0xffcf33, 0xb38a10));
    std::printf("make_sprites: wrote %d pictures to %s\n", written, dir.c_str());
    return 0;
}
