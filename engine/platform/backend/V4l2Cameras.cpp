/*
 * Finds Linux video capture nodes and turns their YUYV frames into RGBA textures. Listing, the
 * permission check and opening each rescan the nodes, so no device list is kept between calls.
 * Opening resolves a name to a node path and hands it to a stream, which sets the format, asks for
 * a rate, maps and queues buffers, and only then starts streaming. From then on the caller polls
 * for frames, and each buffer taken from the driver is given back to it.
 */
#include "engine/platform/backend/V4l2Cameras.h"

#include "engine/render/Sprite.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace dt {
namespace {

// Scan tries /dev/video0 to /dev/video63; nodes with higher numbers are not found.
constexpr int kMaxNodes = 64;

// Repeats a call that a signal interrupted. Other failures come back with errno intact, including
// the EAGAIN that ends the loop in ReadFrame.
int Ioctl(int fd, unsigned long request, void* arg) {
    int r;
    do r = ioctl(fd, request, arg);
    while (r == -1 && errno == EINTR);
    return r;
}

struct Node {
    std::string path, name;
};

// Sets `name` only when it returns true.
bool IsCapture(int fd, std::string& name) {
    v4l2_capability cap{};
    if (Ioctl(fd, VIDIOC_QUERYCAP, &cap) != 0) return false;
    // `capabilities` covers the whole physical device, `device_caps` just the node that was
    // opened. A camera may also expose a metadata node, which the first field alone would let
    // through.
    const std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) return false;
    name.assign(reinterpret_cast<const char*>(cap.card), strnlen(reinterpret_cast<const char*>(cap.card), sizeof cap.card));
    return true;
}

// Capture nodes in number order; a second camera with the same card name gets " #2".
std::vector<Node> Scan(bool* anyOpened = nullptr) {
    std::vector<Node> nodes;
    for (int i = 0; i < kMaxNodes; ++i) {
        const std::string path = "/dev/video" + std::to_string(i);
        const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        // Numbers can have gaps, so a node that does not open does not end the search.
        if (fd < 0) continue;
        std::string name;
        if (IsCapture(fd, name)) {
            if (anyOpened) *anyOpened = true;
            // Counts the plain name and the suffixed ones: three cameras called "Cam" become
            // "Cam", "Cam #2" and "Cam #3".
            int same = 1;
            for (const Node& n : nodes)
                if (n.name == name || n.name.rfind(name + " #", 0) == 0) ++same;
            if (same > 1) name += " #" + std::to_string(same);
            nodes.push_back({path, name});
        }
        close(fd);
    }
    return nodes;
}

class V4l2Stream : public CameraStream {
public:
    // Also cleans up after a Start that failed halfway: `buffers_` holds just the mappings that
    // succeeded, and a negative `fd_` means nothing was opened.
    ~V4l2Stream() override {
        if (fd_ < 0) return;
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        Ioctl(fd_, VIDIOC_STREAMOFF, &type);
        for (const Buffer& b : buffers_) munmap(b.start, b.length);
        close(fd_);
    }

    // Meant to be called once per object, since it overwrites `fd_` and appends to `buffers_`. On
    // failure it releases nothing itself; that is left to the destructor.
    bool Start(const std::string& path, int width, int height, int fps, std::string& error) {
        fd_ = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) return Fail("cannot open " + path + ": " + std::strerror(errno), error);
        v4l2_format fmt{};
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        fmt.fmt.pix.width = static_cast<std::uint32_t>(std::clamp(width, 16, 4096));
        fmt.fmt.pix.height = static_cast<std::uint32_t>(std::clamp(height, 16, 4096));
        fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
        fmt.fmt.pix.field = V4L2_FIELD_ANY;
        // The driver may change the request to the nearest thing it supports and writes the result
        // back into `fmt`, so the pixel format is checked and the size read again afterwards.
        if (Ioctl(fd_, VIDIOC_S_FMT, &fmt) != 0) return Fail("the camera refuses the format", error);
        if (fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_YUYV) return Fail("the camera offers no YUYV frames", error);
        width_ = static_cast<int>(std::min<std::uint32_t>(fmt.fmt.pix.width, 8192));
        height_ = static_cast<int>(std::min<std::uint32_t>(fmt.fmt.pix.height, 8192));
        // Rows may be padded, so the driver's row length counts, but never less than two bytes per
        // pixel: 1280 for a width of 640, even if it reports 0.
        stride_ = static_cast<int>(std::max<std::uint32_t>(fmt.fmt.pix.bytesperline, static_cast<std::uint32_t>(width_) * 2));

        v4l2_streamparm parm{};
        parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        parm.parm.capture.timeperframe.numerator = 1;
        parm.parm.capture.timeperframe.denominator = static_cast<std::uint32_t>(std::clamp(fps, 1, 120));
        Ioctl(fd_, VIDIOC_S_PARM, &parm);   // a hint: some cameras have one fixed rate

        v4l2_requestbuffers req{};
        req.count = 4;
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        // The driver may grant a different number than the four requested and stores it in
        // `req.count`. With a single buffer it would have none to fill while a frame is being
        // read.
        if (Ioctl(fd_, VIDIOC_REQBUFS, &req) != 0 || req.count < 2) return Fail("the camera gives no stream buffers", error);
        for (std::uint32_t i = 0; i < req.count; ++i) {
            v4l2_buffer buf{};
            buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buf.memory = V4L2_MEMORY_MMAP;
            buf.index = i;
            if (Ioctl(fd_, VIDIOC_QUERYBUF, &buf) != 0) return Fail("cannot query a stream buffer", error);
            void* p = mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buf.m.offset);
            if (p == MAP_FAILED) return Fail("cannot map a stream buffer", error);
            // Recorded before queueing, so the destructor unmaps it if the next call fails. The
            // position in `buffers_` equals the driver's buffer index, which ReadFrame relies on.
            buffers_.push_back({p, buf.length});
            if (Ioctl(fd_, VIDIOC_QBUF, &buf) != 0) return Fail("cannot queue a stream buffer", error);
        }
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Ioctl(fd_, VIDIOC_STREAMON, &type) != 0) return Fail("the camera does not start streaming", error);
        return true;
    }

    bool ReadFrame(Texture& into, float) override {
        // Takes every frame that is ready and keeps the newest.
        bool got = false;
        for (;;) {
            v4l2_buffer buf{};
            buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buf.memory = V4L2_MEMORY_MMAP;
            if (Ioctl(fd_, VIDIOC_DQBUF, &buf) != 0) break;   // EAGAIN: nothing (more) ready
            // Skips incomplete frames: with a stride of 1280 and 480 rows, fewer than 614400 bytes
            // are not converted.
            if (buf.index < buffers_.size() &&
                static_cast<std::size_t>(buf.bytesused) >= static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height_)) {
                if (into.Width() != width_ || into.Height() != height_) into.Resize(width_, height_);
                YuyvToRgba(static_cast<const std::uint8_t*>(buffers_[buf.index].start), width_, height_, stride_,
                           into.Pixels().data());
                got = true;
            }
            // Skipped frames are given back too, or the driver would run out of buffers. This has
            // to follow the conversion, because a queued buffer may be overwritten.
            Ioctl(fd_, VIDIOC_QBUF, &buf);
        }
        if (got) into.Touch();
        return got;
    }

private:
    struct Buffer {
        void* start;
        std::size_t length;
    };
    static bool Fail(const std::string& what, std::string& error) {
        error = what;
        return false;
    }
    int fd_ = -1;
    int width_ = 0, height_ = 0, stride_ = 0;
    std::vector<Buffer> buffers_;
};

class V4l2Cameras : public CameraBackend {
public:
    // Suffixes depend on the nodes present at the moment: once the first "Cam" is unplugged, the
    // former "Cam #2" is listed as "Cam".
    std::vector<CameraDevice> List() override {
        std::vector<CameraDevice> out;
        for (const Node& n : Scan()) out.push_back({n.name});
        return out;
    }
    void RequestPermission() override {}
    // Also false when no capture device is attached, not just when access is denied.
    bool PermissionHeld() override {
        bool opened = false;
        Scan(&opened);
        return opened;
    }
    std::unique_ptr<CameraStream> Open(const std::string& name, int width, int height, int fps,
                                       std::string& error) override {
        const std::vector<Node> nodes = Scan();
        // An empty name takes the lowest-numbered camera; with no nodes, begin() equals end() and
        // the error below applies.
        auto it = name.empty() ? nodes.begin()
                               : std::find_if(nodes.begin(), nodes.end(), [&](const Node& n) { return n.name == name; });
        if (it == nodes.end()) {
            error = name.empty() ? "no camera" : "no camera named '" + name + "'";
            return nullptr;
        }
        auto stream = std::make_unique<V4l2Stream>();
        if (!stream->Start(it->path, width, height, fps, error)) return nullptr;
        return stream;
    }
};

std::uint8_t Clamp8(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

} // namespace

std::unique_ptr<CameraBackend> MakeV4l2Cameras() { return std::make_unique<V4l2Cameras>(); }

// `dst` must hold width * height * 4 bytes, with no padding between rows.
void YuyvToRgba(const std::uint8_t* src, int width, int height, int stride, std::uint8_t* dst) {
    const int pairs = std::max(width, 0) / 2;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = src + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        std::uint8_t* d = dst + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
        for (int p = 0; p < pairs; ++p, s += 4) {
            // Both pixels of a pair share one u and v, stored with 128 as zero.
            const int u = s[1] - 128, v = s[3] - 128;
            for (int k = 0; k < 2; ++k) {
                // Fixed point with 8 fractional bits; adding 128 rounds before the shift. With
                // neutral chroma, luma 16 gives 0 and luma 235 gives (298 * 219 + 128) >> 8 = 255.
                // Values beyond that range are clamped.
                const int c = 298 * (s[k * 2] - 16);
                *d++ = Clamp8((c + 409 * v + 128) >> 8);
                *d++ = Clamp8((c - 100 * u - 208 * v + 128) >> 8);
                *d++ = Clamp8((c + 516 * u + 128) >> 8);
                *d++ = 255;
            }
        }
        // An odd last column repeats its neighbour.
        if (width % 2 == 1 && width > 1) {
            std::memcpy(d, d - 4, 4);
        }
    }
}

} // namespace dt
