/*
 * Holds RGBA8 pictures and moves them between memory and files through the stb libraries. Pixel
 * access, loading and writing all rely on the same layout: four bytes per pixel and rows without
 * padding.
 */
#include "engine/render/Image.h"

#include "engine/core/Log.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>

namespace dt {

// Negative sizes become 0 and give an empty picture.
Image::Image(int w, int h, glm::u8vec4 fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = fill.x;
        pixels[i + 1] = fill.y;
        pixels[i + 2] = fill.z;
        pixels[i + 3] = fill.w;
    }
}

glm::u8vec4 Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // Pixel (1, 2) of a picture 10 wide starts at byte (2 * 10 + 1) * 4 = 84.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

void Image::Set(int x, int y, glm::u8vec4 c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    pixels[i] = c.x;
    pixels[i + 1] = c.y;
    pixels[i + 2] = c.z;
    pixels[i + 3] = c.w;
}

Image LoadImage(const std::string& path) {
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb convert to RGBA; `channels` reports what the file had and is not
    // needed.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        Log::Error("Cannot read image '" + path + "': " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown error"));
        return {};
    }
    Image image;
    image.width = w;
    image.height = h;
    // Copies the pixels, because stb owns its buffer and it is freed on the next line.
    image.pixels.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(data);
    return image;
}

bool WritePng(const std::string& path, const Image& image) {
    // The last argument is the row length in bytes.
    if (image.Empty() || !stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
        Log::Error("Cannot write PNG '" + path + "'");
        return false;
    }
    return true;
}

} // namespace dt
