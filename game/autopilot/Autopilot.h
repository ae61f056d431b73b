#pragma once
// A driver for the player's car that plays a level the way a person would: it only says which
// controls to hold and which on-screen button to tap, and the caller feeds those to the game
// through the input axes and the pointer. It presses play on the selection screen, turns the
// ignition key, follows the roads to the objective of the game (the nearest pick-up, the next
// gate, jerrycans within reach, the taxi order on offer, or a tour of the city), slows for what a
// ray ahead meets, turns round in the road when the way lies behind, and backs out when stuck.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/autopilot/AutopilotControls.h"
#include "game/autopilot/RoadGraph.h"
#include "game/autopilot/TurnRound.h"

namespace dt {

class Engine;
class TaxiGame;
class VehicleController;
class VRGame;

class Autopilot {
public:
    // The controls for the next frame; `dt` is the frame's length.
    AutopilotControls Decide(Engine& engine, float dt);
    bool Finished() const { return finished_; }   // the end-of-game panel is up
    // Started on the main menu, it plays every mode in turn: it goes along the mode carousel to
    // the next card, plays its first level to the end-of-game panel and goes back to the menu.
    bool Touring() const { return touring_; }

private:
    bool ChooseOnMenu(Engine& engine, const std::function<bool(const std::string&)>& tap);
    void Plan(Engine& engine, Vector3 car, Vector3 heading);
    AutopilotControls Drive(const VehicleController& car, float dt);

    RoadGraph roads_;
    Ref<VRGame> builtGame_;    // the level controller the graph was built for
    Ref<TaxiGame> builtTaxi_;
    std::vector<Vector3> path_;
    Vector3 goal_{0, 0, 0};
    bool haveGoal_ = false;
    bool stopAtGoal_ = false;  // halt on the goal (taxi bays and drop-offs) instead of driving through
    float sincePlan_ = 1e9f;
    float sincePress_ = 1e9f;
    float stuck_ = 0.0f;       // seconds slow while trying to go
    float backing_ = 0.0f;     // seconds left of backing out
    float sinceBackOut_ = 1e9f;  // seconds since it last backed out
    TurnRound turn_;           // turning round in the road when the way lies behind
    int tour_ = 0;             // how many tour points were chosen
    float freeDriven_ = 0.0f;  // seconds of free driving so far
    bool finished_ = false;
    bool touring_ = false;     // playing every mode in turn from the main menu
    int32_t mode_ = 0;         // the mode card to play next on a tour
    float endShown_ = 0.0f;    // seconds the end-of-game panel has been up
};

} // namespace dt
