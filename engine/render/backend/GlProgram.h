#pragma once
// Compiling and linking the renderer's GLSL programs.
#include <epoxy/gl.h>

#include <string>

namespace dt {

// The linked program, or 0 with `error` set to the compiler's or linker's first lines.
GLuint Link(const char* vertex, const char* fragment, std::string& error);

} // namespace dt
