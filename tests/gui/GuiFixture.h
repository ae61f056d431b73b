#pragma once
// Opens one GL renderer for the gui tests. With no X display the tests use SDL's offscreen
// driver (EGL), so they run under Xvfb and without it.
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace dt::test {

inline std::unique_ptr<Renderer> OpenTestRenderer(int width = 320, int height = 240) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions options;
    options.title = "drivetown test";
    options.width = width;
    options.height = height;
    options.resizable = false;
    std::string error;
    auto renderer = CreateGlRenderer(options, &error);
    EXPECT_TRUE(renderer) << "no GL renderer: " << error;
    return renderer;
}

// Mean colour of a square of pixels around (x, y), 0..255 per channel.
inline glm::vec3 MeanColour(const Image& image, int x, int y, int radius = 2) {
    glm::vec3 sum{0.0f};
    int n = 0;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            if (x + dx < 0 || y + dy < 0 || x + dx >= image.width || y + dy >= image.height) continue;
            sum += glm::vec3(image.At(x + dx, y + dy));
            ++n;
        }
    return n ? sum / static_cast<float>(n) : sum;
}

} // namespace dt::test
