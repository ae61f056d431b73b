#pragma once
// Device cameras on Linux through V4L2 (/dev/video*): capture devices listed by their card
// names, opened for memory-mapped streaming of YUYV frames, read without blocking. The camera
// permission is whether a capture device can be opened (file access to the device node).
#include <cstdint>
#include <memory>

#include "engine/platform/CameraBackend.h"

namespace dt {

std::unique_ptr<CameraBackend> MakeV4l2Cameras();

// Packed YUYV 4:2:2 (two pixels in four bytes, BT.601 limited range) to RGBA. `stride` is the
// source row length in bytes; `width` is rounded down to even.
void YuyvToRgba(const std::uint8_t* src, int width, int height, int stride, std::uint8_t* dst);

} // namespace dt
