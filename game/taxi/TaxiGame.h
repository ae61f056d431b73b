#pragma once
// The taxi game. One order at a time waits in the city with the arrow pointing at it; stopping in
// its pick-up zone picks the passenger up and turns the arrow to the drop-off point; stopping
// there delivers, credits coins and offers the next order. Running a waiting passenger over
// cancels the order and offers another. The game lasts `GameTime` seconds; when the clock runs
// out the end-of-game panel shows and nothing changes the coins, counts or orders any more.
//
// Units: seconds, metres per second (the car's signed forward speed), world positions in metres.
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"

namespace dt {

class Order;

class TaxiGame : public Behaviour {
public:
    static inline Ref<TaxiGame> Instance;   // the controller created last

    // A pick-up or delivery happens only below this speed reading, so reversing passes.
    static constexpr float StopSpeed = 0.1f;

    Ref<VehicleController> Car;                  // the taxi; only its speed is read
    std::vector<Ref<SceneObject>> Bodies;        // body per vehicle index
    std::vector<Ref<SceneObject>> InsideViews;   // interior per vehicle index
    Ref<SceneObject> Select3D;                   // the 3D selection display, hidden on Open
    float Timer = 0;                             // seconds left
    float GameTime = 0;                          // seconds in a game
    Ref<SceneObject> InsideCamera;
    Ref<SceneObject> outsideCamera;
    Ref<SceneObject> InsideView;                 // shown with the in-car camera
    std::vector<Ref<SceneObject>> Orders;        // every order; Order.id = position here
    Vector3 curDestination{0, 0, 0};             // where the arrow points
    int32_t curRide = 0;                         // id of the order riding; -1 after a delivery
    Ref<SceneObject> Arrow;
    Ref<SceneObject> simpleControls;
    Ref<SceneObject> accelerometerControls;
    Ref<TextLabel> endGameScoreLabel;            // the coin figure of the end-of-game panel
    int32_t CoinsForPass = 0;                    // base coins for one delivery
    int32_t curCoins = 0;                        // coin tally of this game
    int32_t curCompleteOrders = 0;               // deliveries in this game

    static void Describe(TypeBuilder<TaxiGame>& type);
    void OnCreate() override;
    void Start() override;
    void Update() override;

    void Open(int32_t index);
    // Offers order `index` (a position in Orders, or -1 for a random one) in the waiting look.
    void NextPass(int32_t index);
    void StartRide(Order& order);
    void CompleteRide(Order& order);
    void RunOver(Order& order);
    void SwitchCamera();
    void SelectAcceleration();
    void SelectSimpleControls();

    // The clock has run out: the game is over until another Open.
    bool Ended() const { return isStart && Timer <= 0; }
    bool IsStart() const { return isStart; }
    bool Inside() const { return inside; }
    int32_t ItemIndex() const { return itemIndex; }

private:
    void UpdateArrow();
    bool Stopped() const { return Car->ForwardSpeed() < StopSpeed; }
    // The whole-number multiplier of the vehicle for the tally; 1, with one logged line per
    // game, when the vehicle index lies outside the economy's multiplier table.
    int32_t TallyMultiplier();
    // Logs one line for each order whose data cannot be played as it stands.
    void CheckOrders();

    bool isStart = false;
    bool inside = false;
    int32_t itemIndex = 0;
    bool multiplierFaultLogged = false;
};

} // namespace dt
