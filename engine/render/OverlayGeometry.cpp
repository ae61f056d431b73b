/*
 * Cuts an overlay quad down to its filled part and appends it as triangles. Each shape is
 * described in the unit square, and one helper maps those points to rotated pixels and matching
 * texture coordinates. A partial fill therefore crops the picture rather than squeezing it.
 */
#include "engine/render/OverlayGeometry.h"

#include <algorithm>
#include <cmath>

namespace dt {

void BuildOverlayTriangles(const OverlayQuad& quad, glm::vec4 uv, std::vector<OverlayVertex>& out) {
    // Written as negated comparisons so that a NaN size is refused along with zero and negative
    // ones.
    if (!(quad.size.x > 0.0f) || !(quad.size.y > 0.0f)) return;
    const float fill = std::isfinite(quad.fillAmount) ? std::clamp(quad.fillAmount, 0.0f, 1.0f) : 0.0f;
    // FillMethod::None ignores the amount, so only the other methods vanish at zero.
    if (quad.fill != FillMethod::None && fill <= 0.0f) return;

    const glm::vec2 pivot = quad.position + quad.pivot * quad.size;
    const float angle = glm::radians(std::isfinite(quad.rotation) ? quad.rotation : 0.0f);
    const float c = std::cos(angle), s = std::sin(angle);
    // A point of the unit square (y down) to a vertex: rotated counter-clockwise as seen on screen.
    auto vertex = [&](glm::vec2 t) {
        const glm::vec2 p = quad.position + t * quad.size - pivot;
        // With y down, 90 degrees takes the offset (1, 0), to the right, to (0, -1), which is up.
        const glm::vec2 r{p.x * c + p.y * s, -p.x * s + p.y * c};
        // Only the texture is mirrored; the filled side stays where it is.
        const float tu = quad.flipX ? 1.0f - t.x : t.x;
        return OverlayVertex{pivot + r, {uv.x + (uv.z - uv.x) * tu, uv.y + (uv.w - uv.y) * t.y}, quad.colour};
    };
    auto rect = [&](glm::vec2 a, glm::vec2 b) {
        const OverlayVertex v00 = vertex(a), v10 = vertex({b.x, a.y}), v11 = vertex(b), v01 = vertex({a.x, b.y});
        out.insert(out.end(), {v00, v10, v11, v00, v11, v01});
    };

    switch (quad.fill) {
    case FillMethod::None: rect({0, 0}, {1, 1}); return;
    case FillMethod::Horizontal:
        if (quad.fillFromEnd) rect({1.0f - fill, 0}, {1, 1});
        else rect({0, 0}, {fill, 1});
        return;
    case FillMethod::Vertical:
        // Normally the fill rises from the bottom: 0.25 covers y from 0.75 to 1. From the end it
        // hangs from the top.
        if (quad.fillFromEnd) rect({0, 0}, {1, fill});
        else rect({0, 1.0f - fill}, {1, 1});
        return;
    case FillMethod::Radial360: {
        // Sweep from straight up, clockwise (or counter-clockwise), over the square's edge:
        // a point at sweep angle a lies where the ray from the centre meets the edge.
        const float sweep = fill * 360.0f;
        const float dirSign = quad.fillFromEnd ? -1.0f : 1.0f;
        auto edge = [&](float degrees) {
            const float a = glm::radians(degrees) * dirSign;
            const glm::vec2 d{std::sin(a), -std::cos(a)};
            // Dividing by the larger component pushes the direction out to the square's edge: 45
            // degrees clockwise gives exactly the corner (1, 0).
            const float m = std::max(std::abs(d.x), std::abs(d.y));
            return glm::vec2(0.5f) + d / m * 0.5f;
        };
        const OverlayVertex centre = vertex({0.5f, 0.5f});
        float prev = 0.0f;
        // The stops are the four corners and the closing top point, so no triangle cuts across a
        // corner. A fill of 0.25 sweeps 90 degrees and gives two triangles, 0 to 45 and 45 to 90.
        for (float stop : {45.0f, 135.0f, 225.0f, 315.0f, 360.0f}) {
            const float end = std::min(stop, sweep);
            if (end > prev) out.insert(out.end(), {centre, vertex(edge(prev)), vertex(edge(end))});
            prev = end;
            if (stop >= sweep) break;
        }
        return;
    }
    }
}

} // namespace dt
