/*
 * Plays cameras without a device: Open checks the permission, then the count, then the name, and
 * returns a stream that paints its picture on the CPU. The stream adds up the seconds passed to
 * ReadFrame and draws from that clock alone, so the same calls move the bar the same way. A stream
 * keeps no link to its backend, so a later change of permission does not stop one already open.
 */
#include "engine/platform/FakeCameraBackend.h"

#include "engine/render/FontAtlas.h"
#include "engine/render/Sprite.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dt {
namespace {

constexpr int kMinSide = 16, kMaxSide = 1920;

// The load is tried once, at first use; if it leaves the font unloaded, Write returns without
// drawing.
const FontAtlas& Font() {
    static const FontAtlas font = [] {
        FontAtlas f;
        f.Load(kDefaultFontPath, 32.0f);
        return f;
    }();
    return font;
}

// Fills up to but not including (x1, y1). The box is clipped to the texture, so callers may pass
// edges outside it, and a box wholly outside draws nothing.
void Fill(Texture& t, int x0, int y0, int x1, int y1, std::array<unsigned char, 3> c) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, t.Width()), y1 = std::min(y1, t.Height());
    auto& px = t.Pixels();
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(t.Width()) + static_cast<size_t>(x)) * 4;
            px[i] = c[0], px[i + 1] = c[1], px[i + 2] = c[2], px[i + 3] = 255;
        }
}

// White text with its top-left corner at (x, y), `size` pixels high, sampled from the font atlas.
void Write(Texture& t, const std::string& text, float x, float y, float size) {
    const FontAtlas& font = Font();
    if (!font.Loaded()) return;
    const Image& atlas = font.AtlasImage();
    std::vector<FontAtlas::GlyphQuad> quads;
    font.Layout(text, size, {x, y}, 0, &quads);
    auto& px = t.Pixels();
    for (const auto& q : quads) {
        // Floor and ceil widen the box to every pixel the quad touches. The lower bound on w and h
        // keeps a quad of no size from dividing by zero below.
        const int qx0 = static_cast<int>(std::floor(q.p0.x)), qy0 = static_cast<int>(std::floor(q.p0.y));
        const int qx1 = static_cast<int>(std::ceil(q.p1.x)), qy1 = static_cast<int>(std::ceil(q.p1.y));
        const float w = std::max(q.p1.x - q.p0.x, 1e-3f), h = std::max(q.p1.y - q.p0.y, 1e-3f);
        for (int py = std::max(qy0, 0); py < std::min(qy1, t.Height()); ++py)
            for (int pxl = std::max(qx0, 0); pxl < std::min(qx1, t.Width()); ++pxl) {
                // The 0.5 samples at the pixel's centre. Border pixels can fall outside the quad,
                // so the atlas position is clamped before it is used as an index.
                const float u = q.uv0.x + (q.uv1.x - q.uv0.x) * ((static_cast<float>(pxl) + 0.5f - q.p0.x) / w);
                const float v = q.uv0.y + (q.uv1.y - q.uv0.y) * ((static_cast<float>(py) + 0.5f - q.p0.y) / h);
                const int ax = std::clamp(static_cast<int>(u * static_cast<float>(atlas.width)), 0, atlas.width - 1);
                const int ay = std::clamp(static_cast<int>(v * static_cast<float>(atlas.height)), 0, atlas.height - 1);
                const unsigned a = atlas.pixels[(static_cast<size_t>(ay) * static_cast<size_t>(atlas.width) + static_cast<size_t>(ax)) * 4 + 3];
                const size_t i = (static_cast<size_t>(py) * static_cast<size_t>(t.Width()) + static_cast<size_t>(pxl)) * 4;
                // Blends white over the pixel by the atlas's alpha: 200 under alpha 51 becomes
                // (200 * 204 + 255 * 51) / 255 = 211.
                for (int k = 0; k < 3; ++k) px[i + k] = static_cast<unsigned char>((px[i + k] * (255 - a) + 255 * a) / 255);
            }
    }
}

class FakeStream : public CameraStream {
public:
    // Requests out of range are clamped, not refused: a width of 0 gives 16, an fps of 0 gives one
    // frame a second.
    FakeStream(int index, int width, int height, int fps)
        : index_(index), width_(std::clamp(width, kMinSide, kMaxSide)), height_(std::clamp(height, kMinSide, kMaxSide)),
          period_(1.0 / std::clamp(fps, 1, 120)) {}

    bool ReadFrame(Texture& into, float seconds) override {
        // A NaN or infinite delta is dropped because it would stay in the clock for good; a
        // negative one would run it backwards.
        if (std::isfinite(seconds) && seconds > 0.0f) clock_ += seconds;
        // The first frame comes at once; later ones at the stream's rate.
        if (drawn_ && clock_ - lastFrame_ < period_) return false;
        if (into.Width() != width_ || into.Height() != height_) into.Resize(width_, height_);
        FakeCameraBackend::DrawPattern(into, index_, clock_);
        into.Touch();
        // Set to the clock, not moved on by one period, so missed frames are not made up. At 30
        // fps, polled every 0.02 s, every second call gives a frame.
        lastFrame_ = clock_;
        drawn_ = true;
        return true;
    }

private:
    int index_, width_, height_;
    double period_;
    double clock_ = 0.0, lastFrame_ = 0.0;
    bool drawn_ = false;
};

} // namespace

FakeCameraBackend::FakeCameraBackend(int count, CameraPermission permission)
    : count_(std::clamp(count, 0, 16)), permission_(permission) {}

std::string FakeCameraBackend::NameOf(int index) { return "Fake Camera " + std::to_string(index); }

std::vector<CameraDevice> FakeCameraBackend::List() {
    std::vector<CameraDevice> out;
    for (int i = 0; i < count_; ++i) out.push_back({NameOf(i)});
    return out;
}

std::unique_ptr<CameraStream> FakeCameraBackend::Open(const std::string& name, int width, int height, int fps,
                                                      std::string& error) {
    if (!PermissionHeld()) {
        error = "no camera permission";
        return nullptr;
    }
    if (count_ == 0) {
        error = "no camera";
        return nullptr;
    }
    // An empty name keeps index 0 as the default camera. Otherwise -1 stands for no match, and
    // since names differ by number at most one index fits.
    int index = 0;
    if (!name.empty()) {
        index = -1;
        for (int i = 0; i < count_; ++i)
            if (NameOf(i) == name) index = i;
        if (index < 0) {
            error = "no camera named '" + name + "'";
            return nullptr;
        }
    }
    ++opened_;
    return std::make_unique<FakeStream>(index, width, height, fps);
}

void FakeCameraBackend::DrawPattern(Texture& t, int index, double seconds) {
    const int w = t.Width(), h = t.Height();
    if (w <= 0 || h <= 0) return;
    // Colour bars; each camera starts them at another bar, so the feeds look different.
    static constexpr std::array<std::array<unsigned char, 3>, 6> bars{{
        {200, 200, 40}, {40, 190, 200}, {40, 190, 60}, {190, 60, 60}, {60, 60, 190}, {120, 120, 120}}};
    // Computing each edge from b leaves no gaps when w is not a multiple of 6: at w = 100 they
    // fall at 0, 16, 33, 50, 66, 83 and 100.
    for (int b = 0; b < 6; ++b)
        Fill(t, b * w / 6, 0, (b + 1) * w / 6, h, bars[static_cast<size_t>((b + index) % 6)]);
    // A dark bar that sweeps left to right once every two seconds.
    const double phase = std::fmod(std::max(seconds, 0.0) * 0.5, 1.0);
    // At 1.5 s and w = 320 the phase is 0.75, so the bar is centred on 240 and covers 224 to 256.
    // Near the sides Fill cuts it off.
    const int sweep = static_cast<int>(phase * w);
    Fill(t, sweep - w / 20, h / 5, sweep + w / 20, h * 4 / 5, {20, 20, 20});
    // Corner markers: magenta at the top left, cyan at the top right.
    Fill(t, 0, 0, w / 6, h / 5, {255, 0, 255});
    Fill(t, w - w / 6, 0, w, h / 5, {0, 255, 255});
    // The camera's name on a strip along the bottom.
    Fill(t, 0, h - h / 5, w, h, {25, 25, 30});
    // Sizes scale with the frame: at 640 by 480 the strip starts at row 384, and the text at row
    // 398.4 with a height of 62.4 ends inside it.
    Write(t, NameOf(index), static_cast<float>(w) * 0.04f, static_cast<float>(h - h / 5) + static_cast<float>(h) * 0.03f,
          static_cast<float>(h) * 0.13f);
}

} // namespace dt
