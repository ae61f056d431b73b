#include "game/autopilot/TurnRound.h"

#include <algorithm>
#include <cmath>

namespace dt {
namespace {

constexpr float kTurnSpeed = 3.0f;    // m/s on each leg: full lock still holds
constexpr float kMaxSpeed = 4.0f;     // m/s: faster than this, brake before turning round
constexpr float kRoomAhead = 2.0f;    // m of room in front that ends a forward leg
constexpr float kRoomBehind = 1.5f;   // m of room behind that ends a backward leg
constexpr float kForwardLeg = 4.0f;   // s at most forward
constexpr float kBackLeg = 3.0f;      // s at most backward
constexpr float kStillLimit = 0.6f;   // s without moving that end a leg
constexpr float kGiveUp = 15.0f;      // s: a turn that has not come round by then is dropped
constexpr float kMinLeg = 0.4f;       // s a leg lasts at least, so a boxed-in car does not dither
constexpr float kRest = 3.0f;         // s without turns after one that went nowhere

} // namespace

bool TurnRound::Begin(float angle, float speed, float dt) {
    if (Active()) return true;
    rest_ = std::max(0.0f, rest_ - dt);
    if (rest_ > 0.0f || std::abs(angle) < kStartAngle || speed > kMaxSpeed) return false;
    side_ = angle >= 0.0f ? 1 : -1;
    total_ = 0.0f;
    idle_ = 0;
    Shift(1);
    return true;
}

void TurnRound::Shift(int gear) {
    if (leg_ > 0.0f) idle_ = moved_ < 0.3f ? idle_ + 1 : 0;
    gear_ = gear;
    leg_ = still_ = moved_ = 0.0f;
}

AutopilotControls TurnRound::Step(float angle, float speed, float ahead, float behind, float dt) {
    AutopilotControls c;
    leg_ += dt;
    total_ += dt;
    moved_ += std::abs(speed) * dt;
    still_ = std::abs(speed) < 0.3f ? still_ + dt : 0.0f;
    const bool stuck = leg_ > 1.0f && still_ > kStillLimit;
    if (std::abs(angle) < kDoneAngle || total_ > kGiveUp) {
        side_ = 0;   // round (or given up): the caller drives on
        return c;
    }
    const bool settled = leg_ > kMinLeg;
    if (gear_ > 0) {
        if ((settled && ahead < kRoomAhead) || leg_ > kForwardLeg || stuck) Shift(-1);
    } else {
        // Back until the way lies well enough ahead for the forward leg to finish the turn.
        if ((settled && behind < kRoomBehind) || leg_ > kBackLeg || stuck || std::abs(angle) < 70.0f) Shift(1);
    }
    if (idle_ >= 2) {   // boxed in: leave it to the caller for a while
        side_ = 0;
        rest_ = kRest;
        return c;
    }
    // Each leg swings the nose the same way: forward with the lock to that side, backward with
    // the opposite lock. The other pedal brakes first, so the car stops before it changes way.
    c.steer = static_cast<float>(side_ * gear_);
    const float want = kTurnSpeed * static_cast<float>(gear_);
    const float off = want - speed;
    if (gear_ > 0) {
        if (off > 0.0f) c.throttle = std::clamp(off * 0.5f, 0.3f, 1.0f);
        else c.brake = std::clamp(-off * 0.5f, 0.0f, 1.0f);
    } else {
        if (off < 0.0f) c.throttle = -std::clamp(-off * 0.5f, 0.3f, 1.0f);
        else c.brake = std::clamp(off * 0.5f, 0.0f, 1.0f);
    }
    return c;
}

} // namespace dt
