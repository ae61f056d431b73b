#pragma once
// Turns an overlay quad (fill, flip, rotation) into triangles in pixels. Kept apart from the GL
// code so the shapes can be checked without a window.
#include "engine/render/RenderTypes.h"

#include <vector>

namespace dt {

struct OverlayVertex {
    glm::vec2 position; // pixels, y down
    glm::vec2 uv;
    glm::vec4 colour;
};

// Appends the triangles (three vertices each) of the visible part of `quad`; `uv` replaces
// quad.uv (the caller maps plain rectangles onto a white texel).
void BuildOverlayTriangles(const OverlayQuad& quad, glm::vec4 uv, std::vector<OverlayVertex>& out);

} // namespace dt
