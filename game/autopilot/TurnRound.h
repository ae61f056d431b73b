#pragma once
// Turning the car round in the road when the way on lies behind it, as a driver does in a
// street too narrow for a U-turn: forward on full lock, back on the opposite lock, forward
// again, until the way lies ahead. Each leg ends early when the kerb, a wall or a car comes
// close, or when the car stops moving.
#include "game/autopilot/AutopilotControls.h"

namespace dt {

class TurnRound {
public:
    // Degrees off the way on (either side) from which the car turns round instead of steering.
    static constexpr float kStartAngle = 110.0f;
    // Degrees off within which the turn is done and normal driving goes on.
    static constexpr float kDoneAngle = 35.0f;

    bool Active() const { return side_ != 0; }
    // Starts a turn when the way on (`angle` degrees, positive to the right) lies behind and the
    // car is slow enough (`speed`, m/s forward) to turn; true when a turn is under way. After a
    // turn that got nowhere (boxed in front and behind) none starts for a few seconds, so the
    // caller's own way out of trouble gets its chance.
    bool Begin(float angle, float speed, float dt);
    // One frame of the turn: `ahead` and `behind` are the free metres in front of the nose and
    // behind the tail. Ends the turn (Active() false) once the way lies ahead.
    AutopilotControls Step(float angle, float speed, float ahead, float behind, float dt);
    void Cancel() { side_ = 0; }

private:
    void Shift(int gear);

    int side_ = 0;        // +1 turning to the right, -1 to the left; 0 when not turning
    int gear_ = 1;        // +1 the forward leg, -1 the backward one
    float leg_ = 0.0f;    // seconds into the leg
    float still_ = 0.0f;  // seconds the car has not moved in this leg
    float total_ = 0.0f;  // seconds into the whole turn
    float moved_ = 0.0f;  // metres driven in this leg
    int idle_ = 0;        // legs in a row that went nowhere
    float rest_ = 0.0f;   // seconds before another turn may start
};

} // namespace dt
