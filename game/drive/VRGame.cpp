/*
 * Runs one drive from the chosen vehicle to the end screen. Open takes the vehicle index, binds
 * the controller, interior and camera, and prepares the counters for gameType. Update then goes
 * through stages: the ignition delay set by Engine, an optional countdown, and the rules of that
 * type, which feed the HUD and the score. Pick-ups and gates feed in through IncraseFuelValue,
 * IncraseCountPickUpItems and NextCheckpoint. Running out of time or fuel, or reaching the last
 * gate, leads to GameOver, which books records and currency. Open must come before the game steps,
 * because they dereference carController.
 */
#include "game/drive/VRGame.h"

#include <cmath>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SafeMath.h"
#include "engine/core/Statics.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Screen.h"
#include "engine/stock/FollowCamera.h"
#include "engine/stock/TutorialController.h"
#include "engine/vehicle/EngineSound.h"
#include "engine/vehicle/VehicleInput.h"
#include "game/audio/VRAudioPlayer.h"
#include "game/drive/BestScore.h"
#include "game/drive/ClockText.h"
#include "engine/core/DesignerData.h"
#include "game/drive/GameUIController.h"
#include "game/economy/RewardedVideoController.h"
#include "game/frontend/VRSelect.h"

namespace dt {

void VRGame::Describe(TypeBuilder<VRGame>& type) {
    type.Field("isStart", &VRGame::isStart);
    type.Field("is2dMode", &VRGame::is2dMode);
    type.Field("isOneCarController", &VRGame::isOneCarController);
    type.Field("gameType", &VRGame::gameType);

    type.Field("distanceContainer", &VRGame::distanceContainer, Required);
    type.Field("currentDistance", &VRGame::currentDistance);

    type.Field("collectedItemContainer", &VRGame::collectedItemContainer, Required);
    type.Field("countPickUpItems", &VRGame::countPickUpItems);

    type.Field("checkpointContainer", &VRGame::checkpointContainer, Required);
    // Demanded only for the Checkpoints type; the other types open no gate.
    type.Field("checkpoints", &VRGame::checkpoints, RequiredNonEmpty).When("gameType", "Checkpoints");
    type.Field("nextCheckpoint", &VRGame::nextCheckpoint);
    type.Field("nextCheckpointIndex", &VRGame::nextCheckpointIndex);
    type.Field("ArrowPointer", &VRGame::ArrowPointer, Required);
    type.Field("distanceLabel", &VRGame::distanceLabel, Required);
    type.Field("timerIncreaseLabel", &VRGame::timerIncreaseLabel, Required);
    type.Field("distanceToNextChepoint", &VRGame::distanceToNextChepoint);

    type.Field("scene3D", &VRGame::scene3D, Required);
    // Not marked Required because both branches of Open assign it.
    type.Field("carController", &VRGame::carController);
    type.Field("car", &VRGame::car, Optional);   // only levels without the shared car have one
    type.Field("viewsCarInside", &VRGame::viewsCarInside, RequiredNonEmpty);
    // Open switches the views before it picks the vehicle's interior, so a level starts with one.
    type.Field("carInside", &VRGame::carInside, Required);
    type.Field("bodies", &VRGame::bodies, Optional);   // may be shorter than the vehicle list
    type.Field("vehicleCamera", &VRGame::vehicleCamera, Required);
    type.Field("insideCamera", &VRGame::insideCamera, Required);
    type.Field("resetButton", &VRGame::resetButton, Required);
    type.Field("isInside", &VRGame::isInside);
    type.Field("roads", &VRGame::roads, Optional);

    type.Field("carSpeed", &VRGame::carSpeed);
    type.Field("carGear", &VRGame::carGear);

    type.Field("carDummy", &VRGame::carDummy, Required);
    // Not marked Required because Lever::Start supplies it at run time through SetLeverSprite.
    type.Field("keySprite", &VRGame::keySprite);
    type.Field("leverOn", &VRGame::leverOn, Optional);

    type.Field("fuelSlider", &VRGame::fuelSlider, Required);
    type.Field("fuelValue", &VRGame::fuelValue);
    type.Field("factorFuelDecrease", &VRGame::factorFuelDecrease);
    type.Field("jerrycanValue", &VRGame::jerrycanValue);
    type.Field("jerrycanValueRandom", &VRGame::jerrycanValueRandom);
    type.Field("helpFactorFuelSlider", &VRGame::helpFactorFuelSlider);

    type.Field("isIncraseTimer", &VRGame::isIncraseTimer);
    type.Field("timerDecreaseLabel", &VRGame::timerDecreaseLabel, Required);
    type.Field("timeToGameOver", &VRGame::timeToGameOver);

    type.Field("isCountdown", &VRGame::isCountdown);
    type.Field("timerCountdown", &VRGame::timerCountdown);
    type.Field("countdownSprite", &VRGame::countdownSprite, Required);
    type.Field("countdownScale", &VRGame::countdownScale, Required);
    // Countdown uses pictures 0 to 3 and sounds 0 and 1, so a level with a countdown needs at
    // least four pictures and two sounds.
    type.Field("countdown", &VRGame::countdown, RequiredNonEmpty);
    type.Field("countDownSounds", &VRGame::countDownSounds, RequiredNonEmpty);

    type.Field("pickUpItemSound", &VRGame::pickUpItemSound, Required);
    type.Field("startEngine", &VRGame::startEngine, Required);
    type.Field("cityNoise", &VRGame::cityNoise, Optional);

    type.Operation("GameSettingsInitialization", &VRGame::GameSettingsInitialization);
    type.Operation("ChengeCameraState", &VRGame::ChengeCameraState);
    type.Operation("Engine", &VRGame::Engine);
    type.Operation("ResetCar", &VRGame::ResetCar);
    type.Operation("IncraseFuelValue", &VRGame::IncraseFuelValue);
    type.Operation("IncraseCountPickUpItems", &VRGame::IncraseCountPickUpItems);
    type.Operation("GameOver", &VRGame::GameOver);
    type.Operation("SaveRecordsByTypeGame", &VRGame::SaveRecordsByTypeGame);
    type.Operation("AddCurrencyByType", &VRGame::AddCurrencyByType);
    type.Operation("Close", &VRGame::Close);
}

namespace {

// A component on the object or, failing that, below it (inactive parts included).
template <class T>
T& PartOf(SceneObject& obj, const char* what) {
    if (T* t = obj.GetComponent<T>()) return *t;
    if (T* t = obj.GetComponentInChildren<T>(true)) return *t;
    // Callers get a reference and need no null test; a missing part ends here, with the object's
    // path in the message.
    throw ConfigurationFault(fmt::format("'{}' has no {}", obj.Path(), what));
}

void PlayOnce(const std::shared_ptr<SoundClip>& clip) { VRAudioPlayer::Instance->PlaySound(clip); }

} // namespace

// ---------------------------------------------------------------- creation and Open

void VRGame::OnCreate() {
    // Set here rather than in Start because Lever, PickUpItem and Rudder read it in their own
    // Start.
    Instance = this;
    Screen::SetSleepTimeout(Screen::NeverSleep);
    Time::SetTimeScale(0);   // the world stands still behind the selection screen
}

// UpdateDistance, UpdateSpeed and UpdateGear use GameUI without a null test, so a level with this
// component needs the HUD as well.
void VRGame::Start() { GameUI = GameUIController::Instance; }

void VRGame::Open(int32_t index) {
    if (is2dMode) {
        carInside = At(viewsCarInside, index, "viewsCarInside");
        carInside->SetActive(true);
    } else {
        // Outside 2D mode the game counts as started at once, so Engine returns without effect; in
        // 2D mode isStart is left for Engine to set.
        isStart = true;
    }

    // Twice: the view ends as it started, with cameras and interior view matching it.
    ChengeCameraState();
    ChengeCameraState();

    if (isOneCarController) {
        carController = &PartOf<VehicleController>(*carDummy, "VehicleController");
        // The input stays off until Countdown enters its last picture window, which switches it on
        // again.
        if (isCountdown) PartOf<VehicleInput>(*carDummy, "VehicleInput").SetEnabled(false);
        // The controller stays off until the ignition delay ends in Update. Rudder also treats the
        // shared car as not live while it is disabled.
        if (gameType == GameType::LimitedFuel) carController->SetEnabled(false);
        carInside = At(viewsCarInside, index, "viewsCarInside");
        // With three bodies, vehicles 0 to 2 get one shown; for vehicle 3 the test fails and no
        // body is activated.
        if (index < static_cast<int64_t>(bodies.size())) At(bodies, index, "bodies")->SetActive(true);
    } else {
        carController = &PartOf<VehicleController>(*car, "VehicleController");
        // The car waits for the "go" picture, as the shared car does.
        if (isCountdown) PartOf<VehicleInput>(*car, "VehicleInput").SetEnabled(false);
    }

    FollowCamera* rig = vehicleCamera->GetComponentInParent<FollowCamera>();
    if (!rig) throw ConfigurationFault(fmt::format("'{}' has no FollowCamera on it or above", vehicleCamera->Path()));
    rig->SetTarget(&carDummy->GetTransform());

    // Resets the counters while the time scale is not yet raised by Open, so the scene becomes
    // active with its game type prepared.
    GameSettingsInitialization();
    scene3D->SetActive(true);
    if (cityNoise) VRAudioPlayer::Instance->PlayLoopSound(cityNoise, 0.0f, "");
    Time::SetTimeScale(1);
    if (TutorialController::Exists()) TutorialController::Instance->StartTutorial(0);
}

void VRGame::GameSettingsInitialization() {
    auto show = [](bool distanceOn, bool collectOn, bool checkpointOn, bool arrowOn, VRGame& g) {
        g.distanceContainer->SetActive(distanceOn);
        g.collectedItemContainer->SetActive(collectOn);
        g.checkpointContainer->SetActive(checkpointOn);
        g.ArrowPointer->Object().SetActive(arrowOn);
    };
    // Each playable type resets its own counter and shows its own part of the HUD; None leaves the
    // containers as the level has them.
    switch (gameType) {
    case GameType::CollectedItem:
        countPickUpItems = 0;
        timeInSeconds = timeToGameOver;
        show(false, true, false, false, *this);
        break;
    case GameType::LimitedFuel:
        currentDistance = 0;
        show(true, false, false, false, *this);
        break;
    case GameType::Checkpoints:
        nextCheckpointIndex = 0;
        if (!checkpoints.empty()) {
            nextCheckpoint = checkpoints.front();
            nextCheckpoint->SetActive(true);
        }
        show(false, false, true, true, *this);
        break;
    case GameType::None:
        break;
    }
    // Update holds the game steps back while timerCountdown is above 0, so without a countdown a
    // configured value must be cleared or the steps would never begin.
    if (!isCountdown) timerCountdown = 0;
}

// ---------------------------------------------------------------- the frame

void VRGame::Update() {
    if (isStart) {
        if (delayStart > 0) {
            // Unscaled time makes the wait last as long as the ignition sound, whatever the time
            // scale is.
            delayStart -= Time::UnscaledDeltaTime();
            if (delayStart <= 0) {
                // The ignition delay has just ended: the car appears; the game steps start next frame.
                if (isOneCarController) {
                    if (!carDummy->ActiveSelf()) carDummy->SetActive(true);
                    if (gameType == GameType::LimitedFuel) {
                        // Undoes what Open did for this type: the controller is enabled again and
                        // the body is handed back to physics.
                        carController->SetEnabled(true);
                        Rigidbody* body = carController->Body();
                        // Body may return null at this point, so the Rigidbody is then searched
                        // for on the controller's object and below it.
                        if (!body) body = &PartOf<Rigidbody>(carController->Object(), "Rigidbody");
                        body->SetKinematic(false);
                    }
                } else {
                    car->SetActive(true);
                }
                if (is2dMode) Time::SetTimeScale(1);
            }
        } else {
            if (isCountdown) Countdown();
            // The countdown keeps running below 0 to show its last picture, while the game steps
            // already run from 0 downward.
            if (!(timerCountdown > 0)) {
                switch (gameType) {
                case GameType::CollectedItem:
                    UpdateTime();
                    break;
                case GameType::Checkpoints:
                    // A straight line between the two positions, not the length of the road.
                    distanceToNextChepoint =
                        glm::distance(DrivenCar().GetTransform().Position(), nextCheckpoint->GetTransform().Position());
                    UpdateTime();
                    distanceLabel->SetText(MetresText(distanceToNextChepoint));
                    break;
                case GameType::LimitedFuel:
                    // Must precede UpdateFuelValue, which burns fuel for the distance measured
                    // here in the same frame.
                    UpdateDistance();
                    UpdateFuelValue();
                    break;
                case GameType::None:
                    break;
                }
                UpdateUI();
                // Must precede UpdateGear, which passes the carSpeed stored here to the gear
                // label.
                UpdateSpeed();
                UpdateGear();
            }
        }
    }
    // Stands outside the isStart test, so the arrow already points at the gate before the game
    // starts; it rests once GameOver hides it.
    ArrowStep();
}

void VRGame::ArrowStep() {
    if (gameType != GameType::Checkpoints || !ArrowPointer->Object().ActiveSelf()) return;
    ArrowPointer->LookAt(nextCheckpoint->GetTransform().Position(), math::Up());
    // Only the turn about the vertical is kept.
    ArrowPointer->SetLocalEulerAngles(Vector3(0, ArrowPointer->LocalEulerAngles().y, 0));
}

bool VRGame::EnterCountdownWindow(int picture, int sound, bool resetTween) {
    const std::shared_ptr<Sprite>& next = At(countdown, picture, "countdown");
    // The picture on display doubles as the record of the current window, so sound and tween start
    // once per window and not every frame. Neighbouring entries of countdown must therefore be
    // different sprites, and the sprite shown beforehand must differ from the first.
    if (countdownSprite->sprite == next) return false;   // this window has run already
    countdownSprite->SetSprite(next);
    PlayOnce(At(countDownSounds, sound, "countDownSounds"));
    if (resetTween) countdownScale->ResetToBeginning();
    countdownScale->PlayForward();
    return true;
}

void VRGame::Countdown() {
    // Counting stops at the first value of -1 or less, which keeps the timer in the hiding branch
    // below from then on.
    if (timerCountdown > -1) {
        timerCountdown -= Time::DeltaTime();
        SceneObject& picture = countdownSprite->Object();
        if (!picture.ActiveSelf()) picture.SetActive(true);
    }
    const float t = timerCountdown;
    // A timer starting at 3.5 shows nothing for half a second, then pictures 0, 1 and 2 for about
    // a second each, and picture 3 from just below 0 down to -0.9.
    if (t >= 3) {
        // nothing shows yet
    } else if (t >= 2) {
        EnterCountdownWindow(0, 1, false);
    } else if (t >= 1) {
        EnterCountdownWindow(1, 1, true);
    } else if (t >= 0) {
        EnterCountdownWindow(2, 1, true);
    } else if (t >= -0.9f) {
        // The true result comes once, on entering the window, so the input and the reset button
        // are switched on a single time.
        if (EnterCountdownWindow(3, 0, true)) {
            PartOf<VehicleInput>(DrivenCar(), "VehicleInput").SetEnabled(true);
            resetButton->SetActive(true);
        }
    } else {
        countdownSprite->Object().SetActive(false);
    }
}

void VRGame::UpdateTime() {
    TextLabel* label;
    if (isIncraseTimer) {
        timeInSeconds += Time::DeltaTime();
        label = &*timerIncreaseLabel;
    } else {
        // GameOver comes one frame after the time runs out: 0.01 s less a 0.02 s frame leaves
        // -0.01, and the next call finds it no longer above 0.
        if (timeInSeconds > 0) timeInSeconds -= Time::DeltaTime();
        else GameOver();
        label = &*timerDecreaseLabel;
    }
    const ClockParts clock = SplitClock(timeInSeconds);
    seconds = clock.seconds;
    minutes = clock.minutes;
    label->SetText(ClockText(minutes, seconds));
}

void VRGame::UpdateDistance() {
    // The absolute value makes reversing count as driving too: -20 m/s over a 0.02 s frame adds
    // 0.4 m.
    distance = std::fabs(carController->ForwardSpeed() * Time::DeltaTime());
    currentDistance += distance;
    GameUI->UpdateDistanceLabel(TruncToInt(currentDistance));
}

void VRGame::UpdateFuelValue() {
    // Three cases: above 1 the tank is capped, from 0 to 1 it is drained, and below 0 the game
    // ends. A tank at exactly 0 is still drained, so the end comes on the frame after the value
    // turns negative.
    if (fuelValue > 1) {
        fuelValue = 1;   // a jerrycan overfilled the tank; no fuel is used in this frame
    } else if (fuelValue >= 0 && fuelValue <= 1) {
        // With a factor of 1, driving 2 m uses 0.02 of a tank, so a full one lasts about 100 m.
        fuelValue -= distance * factorFuelDecrease * 0.01f;
        const float h = helpFactorFuelSlider;
        // Squeezes the tank into the slider's range from h to 1 - h. With h at 0.1, an empty tank
        // gives 0.1, half a tank 0.5 and a full one 0.9.
        fuelSlider->SetValue(h + fuelValue * (1 - 2 * h));
    } else {
        GameOver();
    }
}

// The live score and the saved record both come from here, so they follow one rule: items, whole
// metres or whole seconds. For Checkpoints the seconds are elapsed or remaining time, depending on
// isIncraseTimer.
int32_t VRGame::CurrentScore() const {
    switch (gameType) {
    case GameType::CollectedItem: return countPickUpItems;
    case GameType::LimitedFuel: return TruncToInt(currentDistance);
    case GameType::Checkpoints: return TruncToInt(timeInSeconds);
    case GameType::None: break;
    }
    return 0;
}

void VRGame::UpdateUI() {
    if (gameType == GameType::None) return;
    BestScore::Instance->UpdateCurrentScore(CurrentScore(), 0);
}

void VRGame::UpdateSpeed() {
    carSpeed = carController->ForwardSpeed();
    GameUI->UpdateSpeedometer(carSpeed);
}

void VRGame::UpdateGear() {
    carGear = PartOf<EngineSound>(DrivenCar(), "EngineSound").CurrentGear();
    GameUI->UpdateGearLabel(carGear, carSpeed);
}

// The car reference is optional and is dereferenced only when the level has no shared car.
SceneObject& VRGame::DrivenCar() const { return isOneCarController ? *carDummy : *car; }

// ---------------------------------------------------------------- pick-ups and checkpoints

void VRGame::NextCheckpoint(SceneObject* currentCheckpoint) {
    // After the game moves on to the next gate, the one just passed no longer matches, so driving
    // through it again earns nothing.
    if (!currentCheckpoint || currentCheckpoint != nextCheckpoint.Get()) return;   // out of order

    RewardedVideoController& economy = *RewardedVideoController::Instance;
    // Every gate reached in order pays 100, the last one included, because the payment comes
    // before the test for the end.
    economy.currency = SaturatingAdd(economy.currency, 100);
    economy.SaveCurrency();
    economy.UpdateCurrencyUI();

    const int64_t count = static_cast<int64_t>(checkpoints.size());
    // With three gates the index goes 0, 1, 2; at 2 the test 2 < 2 fails, 2 + 1 equals the count,
    // and the game ends.
    if (nextCheckpointIndex < count - 1) {
        nextCheckpointIndex += 1;
        nextCheckpoint = At(checkpoints, nextCheckpointIndex, "checkpoints");
        // currentCheckpoint still names the passed gate although nextCheckpoint has already moved
        // on, so the right one is hidden.
        currentCheckpoint->SetActive(false);
        nextCheckpoint->SetActive(true);
    } else if (static_cast<int64_t>(nextCheckpointIndex) + 1 == count) {
        GameOver();   // the last gate stays active
    }
}

void VRGame::IncraseFuelValue() {
    // With a jerrycanValue of 0.3 and a spread of 0.1, a can adds between 0.2 and 0.4 of a tank.
    // The sum may exceed 1 until UpdateFuelValue caps it.
    fuelValue += jerrycanValue + Random::Range(-jerrycanValueRandom, jerrycanValueRandom);
}

void VRGame::IncraseCountPickUpItems() { countPickUpItems = SaturatingAdd(countPickUpItems, 1); }

// ---------------------------------------------------------------- the end

void VRGame::GameOver() {
    // Ends the game steps from the next frame on; when Update itself led here, the rest of its
    // current pass still runs. It also stops the pick-up animation.
    isStart = false;
    if (carDummy) carDummy->SetActive(false);
    if (car) car->SetActive(false);
    // Records and currency are booked before ShowEndGame, so the end screen opens on results that
    // are already settled.
    SaveRecordsByTypeGame();
    AddCurrencyByType();
    VRSelect::Instance->ShowEndGame();
    ArrowPointer->Object().SetActive(false);
    Time::SetTimeScale(0);
}

void VRGame::SaveRecordsByTypeGame() {
    if (gameType == GameType::None) return;
    BestScore::Instance->SaveRecords(CurrentScore());
}

void VRGame::AddCurrencyByType() {
    // Pays by the same figures as the score: items collected, or whole metres, so 350.7 m counts
    // as 350.
    switch (gameType) {
    case GameType::CollectedItem:
        RewardedVideoController::Instance->AddCurrency(countPickUpItems, -1);
        break;
    case GameType::LimitedFuel:
        RewardedVideoController::Instance->AddCurrency(TruncToInt(currentDistance), -1);
        break;
    case GameType::Checkpoints:   // paid per checkpoint
    case GameType::None:
        break;
    }
}

void VRGame::Close() {
    // Leaves isStart and the time scale alone; Open and GameOver govern those.
    scene3D->SetActive(false);
    VRAudioPlayer::Instance->StopLoopSound("");
}

// ---------------------------------------------------------------- dashboard buttons

void VRGame::ChengeCameraState() {
    // A pure toggle: one of the two cameras is on at a time, and the interior shows only with the
    // inside one. Two calls restore the state, which Open relies on.
    if (isInside) {
        vehicleCamera->SetActive(true);
        insideCamera->SetActive(false);
        carInside->SetActive(false);
        isInside = false;
    } else {
        vehicleCamera->SetActive(false);
        insideCamera->SetActive(true);
        carInside->SetActive(true);
        isInside = true;
    }
}

void VRGame::Engine() {
    // isStart is set straight away, so turning the key again during the delay neither replays the
    // sound nor restarts the wait.
    if (isStart) return;
    isStart = true;
    PlayOnce(startEngine);
    // The clip's length becomes the ignition delay that Update counts down before showing the car.
    // It must be above 0, since a zero delay skips that branch.
    delayStart = NeedAsset(startEngine, "startEngine", "a sound clip").Length();
    if (leverOn) keySprite->SetSprite(leverOn);
}

void VRGame::ResetCar() {
    // Prefers the nearest spot on the road, placing the car there with that spot's heading;
    // without roads, or when Nearest finds none, the controller's own reset takes over.
    RoadLanes::Spot spot;
    if (roads && roads->Nearest(carController->GetTransform().Position(), spot)) {
        carController->ResetOnto(spot.position, spot.yaw);
        return;
    }
    carController->ResetVehicle();
}

// Called from Lever::Start; Engine uses the picture only when leverOn is set.
void VRGame::SetLeverSprite(SpriteImage* newSprite) { keySprite = newSprite; }

DT_REGISTER_COMPONENT(VRGame)
DT_STATIC_RESET(VRGame::Instance.Reset())

} // namespace dt
