#include "game/autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/adsdk/AdOverlay.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/stock/RoadLanes.h"
#include "engine/stock/WaypointCircuit.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"
#include "game/drive/PickUpItem.h"
#include "game/drive/VRGame.h"
#include "game/frontend/Menu.h"
#include "game/taxi/Order.h"
#include "game/taxi/TaxiGame.h"

namespace dt {
namespace {

constexpr float kReach = 7.0f;          // m: a road point this close counts as passed
constexpr float kDirect = 40.0f;        // m: this close, drive straight at the goal when nothing is between
constexpr float kCruise = 18.0f;        // m/s on a straight
constexpr float kCornering = 6.0f;      // m/s in the sharpest bends
constexpr float kLookAhead = 14.0f;     // m of ray ahead for obstacles
constexpr float kReplan = 1.0f;         // s between route plans
constexpr float kStopWithin = 2.5f;     // m from a stop goal where the car halts
constexpr float kStopApproach = 25.0f;  // m from a stop goal where it starts to slow
constexpr float kPlanAhead = 40.0f;     // m of route ahead whose bends set the speed
constexpr float kDeceleration = 5.0f;   // m/s² of braking counted on before a bend
constexpr float kFreeDrive = 60.0f;     // s of touring in free driving before it finishes
constexpr float kEndPause = 4.0f;       // s on a tour that the end-of-game panel stays before the menu
constexpr float kHalfWidth = 1.0f;      // m from the middle of the car to its side, and a little
constexpr float kNoShortCut = 5.0f;     // s after backing out of trouble without straight shots at the goal
constexpr float kBackOnto = 12.0f;      // m: a stop goal this close behind is reversed onto

float Flat(Vector3 a, Vector3 b) {
    a.y = b.y = 0.0f;
    return glm::length(a - b);
}

// Degrees from the car's heading to `point`, positive to the right.
float AngleTo(const Transform& t, Vector3 point) {
    const Vector3 local = glm::inverse(t.Rotation()) * (point - t.Position());
    return std::atan2(local.x, local.z) * math::Rad2Deg;
}

// A button on screen that can be tapped and calls `operation` (by its binding), or nullptr.
SceneObject* ButtonCalling(Engine& engine, const std::string& operation) {
    for (SceneObject* o : engine.Objects()) {
        const Button* b = o->GetComponent<Button>();
        if (!b || !b->interactable || !o->ActiveInHierarchy()) continue;
        for (const ButtonBinding& binding : b->onClick)
            if (binding.call == operation) return o;
    }
    return nullptr;
}

// Whether a car at `from` can drive straight to `to`: three rays at bumper height, down the
// middle and along both sides, meet nothing solid on the way.
bool ClearWay(Vector3 from, Vector3 to, const Rigidbody* ignore) {
    Vector3 along = to - from;
    along.y = 0.0f;
    const float d = glm::length(along);
    if (d < 1.0f) return true;
    along /= d;
    const Vector3 side = Vector3(along.z, 0.0f, -along.x) * kHalfWidth;
    for (const Vector3 offset : {Vector3(0, 0, 0), side, -side})
        if (Physics::Raycast(from + offset + Vector3(0, 0.6f, 0), along, d, ignore)) return false;
    return true;
}

} // namespace

bool Autopilot::ChooseOnMenu(Engine& engine, const std::function<bool(const std::string&)>& tap) {
    const Menu* menu = nullptr;
    for (SceneObject* o : engine.Objects())
        if (const Menu* m = o->GetComponent<Menu>(); m && o->ActiveInHierarchy()) menu = m;
    if (!menu || menu->Modes.empty()) return false;
    touring_ = true;   // started from the main menu: every mode in turn
    const int32_t mode = mode_ % static_cast<int32_t>(menu->Modes.size());
    if (menu->ChooseLevel && menu->ChooseLevel->ActiveInHierarchy()) {
        // The level list of the mode: its first level.
        for (size_t i = 0; i < menu->levels.size(); ++i) {
            const SceneObject* level = menu->levels[i].Get();
            if (level && level->ActiveInHierarchy() && (i >= menu->levelModes.size() || menu->levelModes[i] == mode)) {
                tap(level->Path());
                break;
            }
        }
        return true;
    }
    if (menu->MenuLevel && menu->MenuLevel->ActiveInHierarchy()) {
        // Along the carousel to the mode's card, then play.
        SceneObject* button = ButtonCalling(engine, menu->ModeIndex() == mode ? "Play" : "SwitchRight");
        if (button) tap(button->Path());
    }
    return true;
}

AutopilotControls Autopilot::Decide(Engine& engine, float dt) {
    AutopilotControls c;
    sincePress_ += dt;
    sincePlan_ += dt;
    auto tap = [&](const std::string& path) {
        if (sincePress_ < 0.5f) return false;   // one tap, then let the screen answer
        sincePress_ = 0.0f;
        c.press = path;
        return true;
    };
    // A full-screen advert takes the screen: close it as soon as it lets itself be closed.
    if (const AdOverlayState ad = AdOverlay::State(); ad.fullScreen != AdFormat::None) {
        c.closeAdvert = ad.closeAllowed;
        c.brake = 1.0f;
        return c;
    }
    if (SceneObject* end = engine.Find("UI/EndGame"); end && end->ActiveInHierarchy()) {
        finished_ = true;
        c.brake = 1.0f;
        // On a tour, a look at the result, then back to the menu for the next mode.
        if (touring_ && (endShown_ += dt) > kEndPause && tap("UI/EndGame/Menu")) {
            ++mode_;
            endShown_ = 0.0f;
        }
        return c;
    }
    finished_ = false;
    endShown_ = 0.0f;
    if (ChooseOnMenu(engine, tap)) return c;
    if (SceneObject* play = engine.Find("UI/Select/Play"); play && play->ActiveInHierarchy()) {
        tap("UI/Select/Play");
        return c;
    }
    VRGame* game = VRGame::Instance.Get();
    TaxiGame* taxi = TaxiGame::Instance.Get();
    const VehicleController* driven = nullptr;
    if (game && game->carController) {
        if (game->is2dMode && !game->isStart) {
            if (SceneObject* key = ButtonCalling(engine, "Engine")) tap(key->Path());
            return c;
        }
        // (not during the countdown: the car is held until "go")
        if (game->isStart && !(game->timerCountdown > 0.0f)) driven = game->carController.Get();
    } else if (taxi && taxi->Car && taxi->IsStart() && !taxi->Ended()) {
        driven = taxi->Car.Get();
    }
    if (!driven) return c;

    // A new level has a new controller: build its roads again.
    if (game ? builtGame_.Get() != game : builtTaxi_.Get() != taxi) {
        std::vector<const WaypointCircuit*> circuits;
        for (SceneObject* o : engine.Objects())
            if (const auto* w = o->GetComponent<WaypointCircuit>()) circuits.push_back(w);
        std::vector<Vector3> lanes;
        for (SceneObject* o : engine.Objects())
            if (const auto* r = o->GetComponent<RoadLanes>()) lanes.insert(lanes.end(), r->lanes.begin(), r->lanes.end());
        roads_.Build(circuits, lanes);
        builtGame_ = game;
        builtTaxi_ = game ? nullptr : taxi;
        path_.clear();
        tour_ = 0;
        freeDriven_ = 0.0f;
        turn_.Cancel();
    }
    // Free driving has no goal or clock: after a tour of a fair length it finishes the drive
    // from the pause panel, as a player would.
    if (game && game->gameType == GameType::None && (freeDriven_ += dt) > kFreeDrive) {
        SceneObject* finish = ButtonCalling(engine, "GameOver");
        SceneObject* pause = finish ? finish : ButtonCalling(engine, "Pause");
        if (pause) tap(pause->Path());
        c.brake = 1.0f;
        return c;
    }

    const VehicleController& car = *driven;
    // A goal that is driven through (a gate, a pick-up) is gone once reached: look for the next
    // one at once rather than brake for the one behind.
    const Transform& ct = car.GetTransform();
    if (haveGoal_ && !stopAtGoal_ &&
        (Flat(goal_, ct.Position()) < 4.0f || (Flat(goal_, ct.Position()) < 10.0f && std::abs(AngleTo(ct, goal_)) > 90.0f)))
        sincePlan_ = kReplan;
    if (sincePlan_ >= kReplan || path_.empty()) {
        sincePlan_ = 0.0f;
        Plan(engine, car.GetTransform().Position(), car.GetTransform().Forward());
    }
    return Drive(car, dt);
}

void Autopilot::Plan(Engine& engine, Vector3 car, Vector3 heading) {
    haveGoal_ = false;
    stopAtGoal_ = false;
    if (TaxiGame* taxi = TaxiGame::Instance.Get(); taxi && !VRGame::Instance) {
        // The order on offer: its pick-up bay while the passenger waits, then the drop-off.
        for (const auto& ref : taxi->Orders) {
            if (!ref || !ref->ActiveInHierarchy()) continue;
            const Order* order = ref->GetComponent<Order>();
            if (!order || !order->HasParts()) continue;
            const SceneObject* part = order->PassZone->ActiveInHierarchy() ? order->PassZone.Get()
                                    : order->Destination->ActiveInHierarchy() ? order->Destination.Get() : nullptr;
            if (!part) continue;
            goal_ = part->GetTransform().Position();
            haveGoal_ = stopAtGoal_ = true;
            break;
        }
    }
    VRGame* vr = VRGame::Instance.Get();
    const GameType type = vr ? vr->gameType : GameType::None;
    float best = 1e9f;
    // Pick-ups: every one in a collect game, jerrycans within reach otherwise.
    const float reach = type == GameType::CollectedItem ? 1e9f : 60.0f;
    // (On a tour of the modes it leaves the jerrycans, so that the fuel game ends with the tank.)
    if (type == GameType::CollectedItem || (type == GameType::LimitedFuel && !touring_))
        for (SceneObject* o : engine.Objects()) {
            if (!o->ActiveInHierarchy() || !o->GetComponent<PickUpItem>()) continue;
            const Vector3 p = o->GetTransform().Position();
            if (const float d = Flat(p, car); d < best && d < reach) {
                best = d;
                goal_ = p;
                haveGoal_ = true;
            }
        }
    if (type == GameType::Checkpoints && vr->nextCheckpoint) {
        goal_ = vr->nextCheckpoint->GetTransform().Position();
        haveGoal_ = true;
    }
    if (!haveGoal_ && !roads_.Empty()) {
        // (also free driving, and a taxi with no order in view)
        // A tour: far points of the road graph one after another, chosen by a fixed stride.
        const auto& nodes = roads_.Nodes();
        if (!path_.empty() && Flat(path_.back(), car) > kReach) {
            goal_ = path_.back();
        } else {
            ++tour_;
            goal_ = nodes[(static_cast<size_t>(tour_) * 7919u) % nodes.size()];
        }
        haveGoal_ = true;
    }
    // Mid-turn the heading says little about the way on: keep the route while the goal stays.
    if (turn_.Active() && haveGoal_ && !path_.empty() && Flat(goal_, path_.back()) < 1.0f) return;
    if (turn_.Active()) turn_.Cancel();
    // The way onto the roads must not cut through a block: only points in plain view count.
    const Rigidbody* body = VRGame::Instance && VRGame::Instance->carController ? VRGame::Instance->carController->Body()
                          : TaxiGame::Instance && TaxiGame::Instance->Car        ? TaxiGame::Instance->Car->Body()
                                                                                 : nullptr;
    auto inView = [car, body](Vector3 point) { return ClearWay(car, point, body); };
    path_ = haveGoal_ ? roads_.Path(car, heading, goal_, inView) : std::vector<Vector3>{};
    if (haveGoal_) path_.push_back(goal_);
}

AutopilotControls Autopilot::Drive(const VehicleController& car, float dt) {
    AutopilotControls c;
    const Transform& t = car.GetTransform();
    const Vector3 pos = t.Position();
    // Drop the road points already reached, and go straight at a goal in plain view.
    while (path_.size() > 1 && (Flat(path_.front(), pos) < kReach ||
                                (Flat(path_.front(), pos) < 2.0f * kReach && std::abs(AngleTo(t, path_.front())) > 100.0f &&
                                 std::abs(AngleTo(t, path_[1])) < 90.0f)))
        path_.erase(path_.begin());
    // (only when it lies roughly ahead, or close: a sharp turn off the road would cut a corner)
    sinceBackOut_ += dt;
    if (haveGoal_ && Flat(goal_, pos) < kDirect && (Flat(goal_, pos) < 15.0f || std::abs(AngleTo(t, goal_)) < 45.0f)) {
        if (!(sinceBackOut_ < kNoShortCut) && ClearWay(pos, goal_, car.Body())) path_.assign(1, goal_);
    }
    if (path_.empty()) {
        c.brake = 1.0f;
        return c;
    }
    // A stop goal (a taxi bay, a drop-off): come to a halt on it.
    if (stopAtGoal_ && Flat(goal_, pos) < kStopWithin) {
        c.brake = 1.0f;
        return c;
    }
    const Vector3 aim = path_.front();
    const float angle = AngleTo(t, aim);
    const float v = car.ForwardSpeed();

    // Free metres along a ray from the nose (or the tail), ignoring the road itself.
    const Vector3 nose = pos + t.Up() * 0.6f + t.Forward() * 2.5f, tail = pos + t.Up() * 0.6f - t.Forward() * 2.5f;
    auto room = [&](Vector3 from, Vector3 dir) {
        const auto hit = Physics::Raycast(from, glm::normalize(dir), kLookAhead, car.Body());
        return hit && hit->normal.y < 0.7f ? hit->distance : kLookAhead;
    };

    // A stop goal just overshot: back straight onto it, as a driver would, rather than go round.
    if (stopAtGoal_ && !turn_.Active() && Flat(goal_, pos) < kBackOnto) {
        if (const float a = AngleTo(t, goal_); std::abs(a) > 120.0f) {
            // Backing, the lock to one side takes the tail that way.
            c.steer = std::clamp((a > 0.0f ? 180.0f - a : -180.0f - a) / 30.0f, -1.0f, 1.0f);
            if (v > -2.5f) c.throttle = -0.6f;
            return c;
        }
    }
    // The way on lies behind: turn round in the road (braking first when going fast).
    if (turn_.Begin(angle, v, dt)) {
        c = turn_.Step(angle, v, room(nose, t.Forward()), room(tail, -t.Forward()), dt);
        if (turn_.Active()) return c;
    } else if (std::abs(angle) >= TurnRound::kStartAngle && v > 4.0f) {
        c.brake = 1.0f;
        return c;
    }

    c.steer = std::clamp(angle / 30.0f, -1.0f, 1.0f);
    // The speed for each bend ahead (the sharper, the slower), and no faster now than braking
    // leaves room for before it.
    const Vector3 facing = glm::normalize(Vector3(t.Forward().x, 0.0f, t.Forward().z));
    auto bendSpeed = [](float degrees) { return kCruise + (kCornering - kCruise) * std::clamp(degrees / 90.0f, 0.0f, 1.0f); };
    float speed = bendSpeed(std::abs(angle) * 1.5f);
    float run = Flat(pos, aim);
    for (size_t i = 1; i < path_.size() && run < kPlanAhead; ++i) {
        Vector3 leg = path_[i] - path_[i - 1];
        leg.y = 0.0f;
        const float length = glm::length(leg);
        if (length > 0.5f) {
            const float bend = std::acos(std::clamp(glm::dot(facing, leg / length), -1.0f, 1.0f)) * math::Rad2Deg;
            speed = std::min(speed, std::sqrt(bendSpeed(bend) * bendSpeed(bend) + 2.0f * kDeceleration * run));
        }
        run += length;
    }
    if (stopAtGoal_) speed = std::min(speed, 2.0f + kCruise * Flat(goal_, pos) / kStopApproach);

    // Something solid ahead (not the road): pass it on the freer side, slowing the closer it is.
    if (const float clear = room(nose, t.Forward()); clear < kLookAhead) {
        speed *= std::clamp(clear / kLookAhead, 0.4f, 1.0f);
        const float l = room(nose, t.Forward() * 2.0f - t.Right()), r = room(nose, t.Forward() * 2.0f + t.Right());
        c.steer = std::clamp(c.steer + (r >= l ? 0.7f : -0.7f) * (1.0f - clear / kLookAhead), -1.0f, 1.0f);
    }

    // Stuck against something: back out with the wheels turned the other way (while there is
    // room behind), then go on.
    if (backing_ > 0.0f) {
        backing_ -= dt;
        if (room(tail, -t.Forward()) < 1.0f) backing_ = 0.0f;
        c.throttle = -1.0f;
        c.steer = -c.steer;
        return c;
    }
    stuck_ = std::abs(v) < 0.7f ? stuck_ + dt : 0.0f;
    if (stuck_ > 1.5f) {
        stuck_ = 0.0f;
        backing_ = 1.5f;
        sinceBackOut_ = 0.0f;   // the straight way did not work: keep to the roads for a while
    }
    if (v < speed) c.throttle = std::clamp((speed - v) * 0.3f, 0.2f, 1.0f);
    else c.brake = std::clamp((v - speed) * 0.3f, 0.0f, 1.0f);
    return c;
}

} // namespace dt
