#include "game/autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/stock/RoadLanes.h"
#include "engine/stock/WaypointCircuit.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"
#include "game/drive/PickUpItem.h"
#include "game/drive/VRGame.h"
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

float Flat(Vector3 a, Vector3 b) {
    a.y = b.y = 0.0f;
    return glm::length(a - b);
}

// Degrees from the car's heading to `point`, positive to the right.
float AngleTo(const Transform& t, Vector3 point) {
    const Vector3 local = glm::inverse(t.Rotation()) * (point - t.Position());
    return std::atan2(local.x, local.z) * math::Rad2Deg;
}

// The button that turns the ignition key, while it can be tapped.
SceneObject* IgnitionKey(Engine& engine) {
    for (SceneObject* o : engine.Objects()) {
        const Button* b = o->GetComponent<Button>();
        if (!b || !b->interactable || !o->ActiveInHierarchy()) continue;
        for (const ButtonBinding& binding : b->onClick)
            if (binding.call == "Engine") return o;
    }
    return nullptr;
}

} // namespace

AutopilotControls Autopilot::Decide(Engine& engine, float dt) {
    AutopilotControls c;
    sincePress_ += dt;
    sincePlan_ += dt;
    if (SceneObject* end = engine.Find("UI/EndGame"); end && end->ActiveInHierarchy()) {
        finished_ = true;
        c.brake = 1.0f;
        return c;
    }
    finished_ = false;
    auto tap = [&](const std::string& path) {
        if (sincePress_ < 0.5f) return false;   // one tap, then let the screen answer
        sincePress_ = 0.0f;
        c.press = path;
        return true;
    };
    if (SceneObject* play = engine.Find("UI/Select/Play"); play && play->ActiveInHierarchy()) {
        tap("UI/Select/Play");
        return c;
    }
    VRGame* game = VRGame::Instance.Get();
    TaxiGame* taxi = TaxiGame::Instance.Get();
    const VehicleController* driven = nullptr;
    if (game && game->carController) {
        if (game->is2dMode && !game->isStart) {
            if (SceneObject* key = IgnitionKey(engine)) tap(key->Path());
            return c;
        }
        if (game->isStart) driven = game->carController.Get();
    } else if (taxi && taxi->Car && taxi->IsStart() && !taxi->Ended()) {
        driven = taxi->Car.Get();
    }
    if (!driven) return c;

    const VehicleController& car = *driven;
    const void* city = game ? static_cast<const void*>(game) : taxi;   // a new level has a new controller: build its roads again
    if (city != builtFor_) {
        std::vector<const WaypointCircuit*> circuits;
        for (SceneObject* o : engine.Objects())
            if (const auto* w = o->GetComponent<WaypointCircuit>()) circuits.push_back(w);
        std::vector<Vector3> lanes;
        for (SceneObject* o : engine.Objects())
            if (const auto* r = o->GetComponent<RoadLanes>()) lanes.insert(lanes.end(), r->lanes.begin(), r->lanes.end());
        roads_.Build(circuits, lanes);
        builtFor_ = city;
        path_.clear();
        tour_ = 0;
    }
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
    if (type == GameType::CollectedItem || type == GameType::LimitedFuel)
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
    // The way onto the roads must not cut through a block: only points in plain view count.
    const Rigidbody* body = VRGame::Instance && VRGame::Instance->carController ? VRGame::Instance->carController->Body()
                          : TaxiGame::Instance && TaxiGame::Instance->Car        ? TaxiGame::Instance->Car->Body()
                                                                                 : nullptr;
    auto inView = [car, body](Vector3 point) {
        const Vector3 eye = car + Vector3(0, 0.8f, 0);
        Vector3 to = point - car;
        to.y = 0.0f;
        const float d = glm::length(to);
        return d < 1.0f || !Physics::Raycast(eye, to / d, d, body);
    };
    path_ = haveGoal_ ? roads_.Path(car, heading, goal_, inView) : std::vector<Vector3>{};
    if (haveGoal_) path_.push_back(goal_);
}

AutopilotControls Autopilot::Drive(const VehicleController& car, float dt) {
    AutopilotControls c;
    const Transform& t = car.GetTransform();
    const Vector3 pos = t.Position();
    // Drop the road points already reached, and go straight at a goal in plain view.
    while (path_.size() > 1 && Flat(path_.front(), pos) < kReach) path_.erase(path_.begin());
    if (haveGoal_ && Flat(goal_, pos) < kDirect) {
        const Vector3 eye = pos + Vector3(0, 0.8f, 0);
        Vector3 to = goal_ - eye;
        to.y = 0.0f;
        const float d = glm::length(to);
        if (d < 1.0f || !Physics::Raycast(eye, to / d, d, car.Body())) path_.assign(1, goal_);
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
    c.steer = std::clamp(angle / 30.0f, -1.0f, 1.0f);
    float speed = kCruise + (kCornering - kCruise) * std::clamp(std::abs(angle) / 60.0f, 0.0f, 1.0f);
    if (stopAtGoal_) speed = std::min(speed, 2.0f + kCruise * Flat(goal_, pos) / kStopApproach);

    // Something solid ahead (not the road): pass it on the freer side, slowing the closer it is.
    const Vector3 nose = pos + t.Up() * 0.6f + t.Forward() * 2.5f;
    auto room = [&](Vector3 dir) {
        const auto hit = Physics::Raycast(nose, glm::normalize(dir), kLookAhead, car.Body());
        return hit && hit->normal.y < 0.7f ? hit->distance : kLookAhead;
    };
    if (const float ahead = room(t.Forward()); ahead < kLookAhead) {
        speed *= std::clamp(ahead / kLookAhead, 0.4f, 1.0f);
        const float l = room(t.Forward() * 2.0f - t.Right()), r = room(t.Forward() * 2.0f + t.Right());
        c.steer = std::clamp(c.steer + (r >= l ? 0.7f : -0.7f) * (1.0f - ahead / kLookAhead), -1.0f, 1.0f);
    }

    const float v = car.ForwardSpeed();
    // Stuck against something: back out with the wheels turned the other way, then go on.
    if (backing_ > 0.0f) {
        backing_ -= dt;
        c.throttle = -1.0f;
        c.steer = -c.steer;
        return c;
    }
    stuck_ = std::abs(v) < 0.7f ? stuck_ + dt : 0.0f;
    if (stuck_ > 1.5f) {
        stuck_ = 0.0f;
        backing_ = 1.5f;
    }
    if (v < speed) c.throttle = std::clamp((speed - v) * 0.3f, 0.2f, 1.0f);
    else c.brake = std::clamp((v - speed) * 0.3f, 0.0f, 1.0f);
    return c;
}

} // namespace dt
