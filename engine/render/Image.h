#pragma once
// An RGBA8 picture in memory, rows from the top; PNG in and out.
#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace dt {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height * 4 bytes, RGBA, top row first

    Image() = default;
    Image(int w, int h, glm::u8vec4 fill = {0, 0, 0, 0});

    bool Empty() const { return width <= 0 || height <= 0; }
    // Out-of-range coordinates read as transparent black and are ignored on write.
    glm::u8vec4 At(int x, int y) const;
    void Set(int x, int y, glm::u8vec4 c);
};

// Returns an empty image (and logs one error line) when the file cannot be read.
Image LoadImage(const std::string& path);
// Returns false (and logs one error line) when the file cannot be written.
bool WritePng(const std::string& path, const Image& image);

} // namespace dt
