#pragma once
// Anti-aliasing of the screen's frame. The world (meshes, sky, particles) is drawn into an
// offscreen target the size of the drawable; Finish then puts it into the window, either through
// one full-screen FXAA pass (luma edges found, a short search along each edge, the pixel blended
// across it) or by resolving four samples a pixel. The overlay is drawn after Finish, straight
// into the window, so text and HUD stay sharp.
#include "engine/render/Renderer.h"

#include <epoxy/gl.h>

#include <string>

namespace dt {

class GlPostProcess {
public:
    GlPostProcess() = default;
    GlPostProcess(const GlPostProcess&) = delete;
    GlPostProcess& operator=(const GlPostProcess&) = delete;

    // Compiles the pass; needs the current GL context.
    bool Open(std::string& error);
    // Frees the GL objects while the context is still current.
    void Close();

    // The framebuffer to draw this frame's world into: the offscreen target for `mode` at `size`
    // pixels (made again when either changes), or 0 (the window) when the mode is Off or the
    // target cannot be made (one error line; then the frame is drawn without anti-aliasing).
    GLuint Begin(AntiAliasing mode, glm::ivec2 size);
    // Puts the world drawn since Begin into the window and leaves the window's framebuffer
    // bound. Returns the draw calls it made (0 when Begin gave the window).
    int Finish();

    // Memory of the offscreen target, colour and depth.
    long long Bytes() const { return bytes_; }

private:
    bool Make();
    void Release();

    GLuint program_ = 0, vao_ = 0;
    GLint texelU_ = -1, sceneU_ = -1;
    GLuint framebuffer_ = 0, colourTexture_ = 0, colourBuffer_ = 0, depth_ = 0;
    AntiAliasing mode_ = AntiAliasing::Off;   // what the target was made for
    glm::ivec2 size_{0};
    bool failed_ = false;                     // the target for mode_ and size_ could not be made
    bool failureLogged_ = false;
    bool active_ = false;                     // the frame since Begin draws into the target
    long long bytes_ = 0;
};

} // namespace dt
