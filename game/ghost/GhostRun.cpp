/*
 * Stores timed car poses, blends between them and turns them into text and back. Add keeps the
 * poses in time order, which the binary search in At relies on and Decode checks again. Encode
 * packs each pose into a fixed number of bytes, writes them as base64 and puts kMagic in front;
 * Decode undoes these steps in reverse and refuses the whole text at the first fault. A change to
 * the byte layout must be made in Encode, Decode and kPoseBytes together.
 */
#include "game/ghost/GhostRun.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace dt {
namespace {

constexpr const char* kMagic = "ghost1:";
// The sum is 18 bytes: time at offset 0, position at 4, rotation at 10. As 18 is a multiple of 3,
// each pose becomes exactly 24 base64 characters and Encode's text has no padding.
constexpr size_t kPoseBytes = 4 + 3 * 2 + 4 * 2;   // time in ms, position in cm, rotation
// 327 m is 32700 cm, just inside the 16-bit limit of 32767.
constexpr float kMetresMax = 327.0f;                // what a centimetre in 16 bits holds

const char* const kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string ToBase64(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The step through unsigned char keeps bytes above 127 from being sign-extended into the
        // upper bits.
        uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 2]));
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        // Missing bytes count as zero bits and their digits become '='. The single byte 1 gives
        // the digits 0 and 16, so the text is "AQ==".
        out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
    }
    return out;
}

std::optional<std::string> FromBase64(const std::string& text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t n = 0;
        int pad = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char ch = text[i + k];
            uint32_t v = 0;
            // Padding is accepted only in the last two places of the last group; elsewhere '='
            // fails the digit lookup.
            if (ch == '=' && k >= 2 && i + 4 == text.size()) {
                ++pad;
            } else {
                if (pad) return std::nullopt;   // digits after padding
                // strchr also finds the terminating zero, so a zero character must be kept away
                // from it or it would pass as digit 64.
                const char* at = ch ? std::strchr(kDigits, ch) : nullptr;
                if (!at) return std::nullopt;
                v = static_cast<uint32_t>(at - kDigits);
            }
            n = (n << 6) | v;
        }
        out += static_cast<char>((n >> 16) & 255);
        // One '=' means the group holds two bytes, two mean it holds one.
        if (pad < 2) out += static_cast<char>((n >> 8) & 255);
        if (pad < 1) out += static_cast<char>(n & 255);
    }
    return out;
}

void PutU32(std::string& out, uint32_t v) {
    // The lowest byte goes first, whatever the machine's own order: 1500 is written as DC 05 00 00
    // in hex.
    for (int s = 0; s < 32; s += 8) out += static_cast<char>((v >> s) & 255);
}
void PutI16(std::string& out, int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    out += static_cast<char>(u & 255);
    out += static_cast<char>(u >> 8);
}
uint32_t GetU32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
// Going through uint16_t brings the sign back: the bytes FF FF make 65535, which becomes -1.
int16_t GetI16(const unsigned char* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)); }

// Rounded and held within 16 bits (a non-number reads as 0).
int16_t Quantise(float v, float scale) {
    if (!std::isfinite(v)) return 0;
    // The clamp comes before the cast, so large values stop at the limit instead of wrapping. A
    // position of 1.234 m at scale 100 is stored as 123 and reads back as 1.23 m.
    return static_cast<int16_t>(std::lround(std::clamp(v * scale, -32767.0f, 32767.0f)));
}

} // namespace

void GhostRun::Add(float time, Vector3 position, Quaternion rotation) {
    // A pose with the same time as the last one is kept.
    if (!poses_.empty() && time < poses_.back().time) return;
    poses_.push_back({time, position, rotation});
}

GhostPose GhostRun::At(float time) const {
    if (poses_.empty()) return {};
    // Written as a negation so that a time that is not a number also gets the first pose.
    if (!(time > poses_.front().time)) return poses_.front();
    if (time >= poses_.back().time) return poses_.back();
    // Finds the first pose later than `time`. The two returns above rule out both ends, so `next`
    // can be read and has a pose before it. Between poses at 1.0 s and 1.5 s, a time of 1.2 s
    // gives f = 0.4.
    const auto next = std::upper_bound(poses_.begin(), poses_.end(), time,
                                       [](float t, const GhostPose& p) { return t < p.time; });
    const GhostPose& b = *next;
    const GhostPose& a = *(next - 1);
    const float span = b.time - a.time;
    const float f = span > 0.0f ? (time - a.time) / span : 1.0f;
    return {time, glm::mix(a.position, b.position, f), glm::slerp(a.rotation, b.rotation, f)};
}

std::string GhostRun::Encode() const {
    std::string bytes;
    bytes.reserve(poses_.size() * kPoseBytes);
    for (const GhostPose& p : poses_) {
        // Milliseconds from the start, held to what 32 bits count (about 49 days).
        const double ms = std::clamp(std::round(static_cast<double>(p.time) * 1000.0), 0.0, 4294967295.0);
        PutU32(bytes, static_cast<uint32_t>(ms));
        // A coordinate more than 327 m from the origin is held at that edge, so the ghost would
        // stop there on that axis.
        for (int i = 0; i < 3; ++i) PutI16(bytes, Quantise(std::clamp(p.position[i], -kMetresMax, kMetresMax), 100.0f));
        const Quaternion q = glm::normalize(p.rotation);
        for (float c : {q.w, q.x, q.y, q.z}) PutI16(bytes, Quantise(c, 32767.0f));
    }
    return kMagic + ToBase64(bytes);
}

std::optional<GhostRun> GhostRun::Decode(const std::string& text, std::string& why) {
    const std::string magic = kMagic;
    if (text.compare(0, magic.size(), magic) != 0) {
        why = "it does not start with \"" + magic + "\"";
        return std::nullopt;
    }
    const auto bytes = FromBase64(text.substr(magic.size()));
    if (!bytes) {
        why = "its poses are not base64";
        return std::nullopt;
    }
    // An empty run is refused here, which lets At and Duration work on at least one pose after a
    // successful Decode.
    if (bytes->empty() || bytes->size() % kPoseBytes != 0) {
        why = "it holds " + std::to_string(bytes->size()) + " bytes, not whole poses of " + std::to_string(kPoseBytes);
        return std::nullopt;
    }
    GhostRun run;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes->data());
    for (size_t at = 0; at < bytes->size(); at += kPoseBytes) {
        const unsigned char* p = data + at;
        GhostPose pose;
        pose.time = static_cast<float>(static_cast<double>(GetU32(p)) / 1000.0);
        for (int i = 0; i < 3; ++i) pose.position[i] = static_cast<float>(GetI16(p + 4 + 2 * i)) / 100.0f;
        const float w = GetI16(p + 10) / 32767.0f, x = GetI16(p + 12) / 32767.0f, y = GetI16(p + 14) / 32767.0f,
                    z = GetI16(p + 16) / 32767.0f;
        const Quaternion q(w, x, y, z);
        // A unit quaternion reads back with a length close to 1 after rounding. One near zero has
        // no direction that could be normalised.
        if (glm::length(q) < 0.5f) {
            why = "pose " + std::to_string(at / kPoseBytes) + " has no rotation";
            return std::nullopt;
        }
        // Rounding to milliseconds can make neighbouring times equal but cannot reverse them, so
        // only a step backwards is refused.
        if (!run.poses_.empty() && pose.time < run.poses_.back().time) {
            why = "pose " + std::to_string(at / kPoseBytes) + " goes back in time";
            return std::nullopt;
        }
        pose.rotation = glm::normalize(q);
        run.poses_.push_back(pose);
    }
    return run;
}

} // namespace dt
