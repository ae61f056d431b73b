#pragma once
// A picture from assets/Resources/<path>.png. Pixels load on first use (the renderer's); the
// headless engine only needs the name.
#include <memory>
#include <string>
#include <vector>

namespace dt {

class Sprite {
public:
    // "Sprites/three" -> assets/Resources/Sprites/three.png; nullptr with `error` when missing.
    static std::shared_ptr<Sprite> LoadAsset(const std::string& path, std::string& error);
    const std::string& Name() const { return name_; }
    const std::string& AssetPath() const { return path_; }
    const std::string& FilePath() const { return file_; }

private:
    std::string name_;
    std::string path_;
    std::string file_;
};

// Pixels made at run time (a device camera frame), shown by a TextureWidget.
class Texture {
public:
    Texture(int width, int height) { Resize(width, height); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    std::vector<unsigned char>& Pixels() { return rgba_; }
    const std::vector<unsigned char>& Pixels() const { return rgba_; }
    // New size (negative reads as 0); the pixels are cleared to transparent black.
    void Resize(int width, int height) {
        width_ = width > 0 ? width : 0;
        height_ = height > 0 ? height : 0;
        rgba_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
        Touch();
    }
    // Bumped on every change so that a renderer re-uploads.
    unsigned Version() const { return version_; }
    void Touch() { ++version_; }

private:
    int width_ = 0, height_ = 0;
    std::vector<unsigned char> rgba_;
    unsigned version_ = 0;
};

} // namespace dt
