#pragma once
// The driving game: one controller for the collect, fuel and checkpoint games and free driving
// (`gameType`). The selection screen calls Open with the chosen vehicle; from then on the
// per-frame loop runs the optional ignition delay and start countdown, the clock, distance and
// fuel, pushes the dashboard values to the HUD and the running score to the records, and ends
// the game (GameOver: record, currency, end-of-game panel, world frozen).
//
// Units: metres, metres per second (signed, negative in reverse), seconds, fuel as a fraction
// of a tank (0..1), degrees.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/SoundClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Widgets.h"
#include "engine/stock/RoadLanes.h"
#include "engine/vehicle/VehicleController.h"
#include "game/drive/GameTypes.h"

namespace dt {

class GameUIController;

class VRGame : public Behaviour {
public:
    static inline Ref<VRGame> Instance;

    // Game state and kind.
    bool isStart = false;              // the game is running
    bool is2dMode = false;             // ignition mode: the game starts with the ignition key
    bool isOneCarController = false;   // one shared car `carDummy` instead of the dedicated `car`
    GameType gameType = GameType::None;

    // Distance game.
    Ref<SceneObject> distanceContainer;
    float currentDistance = 0;         // metres driven in this run

    // Collect game.
    Ref<SceneObject> collectedItemContainer;
    int32_t countPickUpItems = 0;

    // Checkpoint game.
    Ref<SceneObject> checkpointContainer;
    std::vector<Ref<SceneObject>> checkpoints;   // in driving order
    Ref<SceneObject> nextCheckpoint;
    int32_t nextCheckpointIndex = 0;
    Ref<Transform> ArrowPointer;                 // 3D arrow turned toward the next checkpoint
    Ref<TextLabel> distanceLabel;                // metres to the next checkpoint
    Ref<TextLabel> timerIncreaseLabel;           // the clock while it counts up
    float distanceToNextChepoint = 0;

    // Location and player car.
    Ref<SceneObject> scene3D;                    // root of the city
    Ref<VehicleController> carController;        // the car being driven; set by Open
    Ref<SceneObject> car;                        // the dedicated car (without isOneCarController)
    std::vector<Ref<SceneObject>> viewsCarInside;   // interior view per vehicle index
    Ref<SceneObject> carInside;                  // the interior view in use; the level sets the first one
    std::vector<Ref<SceneObject>> bodies;        // body per vehicle index of the shared car
    Ref<SceneObject> vehicleCamera;              // outside camera; the follow rig is on it or above
    Ref<SceneObject> insideCamera;
    Ref<SceneObject> resetButton;                // shown from the start picture of the countdown
    bool isInside = false;                       // the interior camera is in use
    Ref<RoadLanes> roads;                        // optional: ResetCar puts the car on the nearest lane

    // Dashboard, as last read.
    float carSpeed = 0;
    int32_t carGear = 0;                         // 0-based

    // Ignition mode.
    Ref<SceneObject> carDummy;                   // the shared car; also the follow camera's target
    Ref<SpriteImage> keySprite;                  // the ignition key picture (registered by Lever)
    std::shared_ptr<Sprite> leverOn;             // optional: picture of the key turned on

    // Fuel.
    Ref<Slider> fuelSlider;
    float fuelValue = 0;                         // fraction of a tank; starts at the designer's value
    float factorFuelDecrease = 0;                // hundredths of a tank per metre
    float jerrycanValue = 0;                     // fraction of a tank a jerrycan adds
    float jerrycanValueRandom = 0;               // half-width of the random spread on top
    float helpFactorFuelSlider = 0;              // margin kept free at each end of the gauge

    // Clock.
    bool isIncraseTimer = false;                 // a stopwatch instead of a count-down clock
    Ref<TextLabel> timerDecreaseLabel;
    float timeToGameOver = 0;                    // seconds on the clock of a collect game

    // Countdown.
    bool isCountdown = false;
    float timerCountdown = 0;                    // seconds of countdown left
    Ref<SpriteImage> countdownSprite;
    Ref<ScaleTween> countdownScale;
    std::vector<std::shared_ptr<Sprite>> countdown;            // one picture per window
    std::vector<std::shared_ptr<SoundClip>> countDownSounds;   // 0: start, 1: tick

    // Sounds.
    std::shared_ptr<SoundClip> pickUpItemSound;
    std::shared_ptr<SoundClip> startEngine;      // its length is the ignition delay
    std::shared_ptr<SoundClip> cityNoise;        // optional: looped ambience

    static void Describe(TypeBuilder<VRGame>& type);
    void OnCreate() override;
    void Start() override;
    void Update() override;

    void Open(int32_t index);
    void GameSettingsInitialization();
    void ChengeCameraState();
    void Engine();   // the ignition key
    void ResetCar();
    void SetLeverSprite(SpriteImage* newSprite);
    void NextCheckpoint(SceneObject* currentCheckpoint);
    void IncraseFuelValue();
    void IncraseCountPickUpItems();
    void GameOver();
    void SaveRecordsByTypeGame();
    void AddCurrencyByType();
    void Close();

    // Per-frame steps.
    void Countdown();
    void UpdateTime();
    void UpdateDistance();
    void UpdateFuelValue();
    void UpdateUI();
    void UpdateSpeed();
    void UpdateGear();

    // Run-time state that tests and tools read.
    float TimeInSeconds() const { return timeInSeconds; }
    float DelayStart() const { return delayStart; }

private:
    // The score of this kind of game as the records take it.
    int32_t CurrentScore() const;
    SceneObject& DrivenCar() const;
    void ArrowStep();
    // Runs a countdown window once: on the first frame its picture is not yet shown.
    bool EnterCountdownWindow(int picture, int sound, bool resetTween);

    Ref<GameUIController> GameUI;
    float distance = 0;        // metres driven in the last frame
    float delayStart = 0;      // seconds of ignition delay left, real time
    float timeInSeconds = 0;   // the clock
    int32_t seconds = 0;
    int32_t minutes = 0;
};

} // namespace dt
