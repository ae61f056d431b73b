#pragma once
// A small taxi level for the taxi tests: the taxi (tag "Car", held at an exact speed by the
// scripted double) with two bodies, two interior views and the arrow above it; `orders` orders
// along +Z, each with its pick-up zone at the order, the passenger beside the road and the
// drop-off point 30 m further on; the selection screen, the HUD (time bar, counter), the end
// panel, records and economy. Tests patch the objects array before loading it.
#include <string>

#include "engine/core/Time.h"
#include "engine/ui/Widgets.h"
#include "game/taxi/Order.h"
#include "game/taxi/TaxiGame.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/ScriptedDrive.h"

namespace dt::test {

class TaxiTest : public EngineTest {
public:
    static constexpr float kDt = 0.02f;   // one physics step per frame
    static constexpr float kSpacing = 60;  // metres between two orders along +Z

    ~TaxiTest() override;

    static Json Level(int orders);
    // The component `type` on the object at `path` of the level ("Orders/Order1").
    static Json& Comp(Json& level, const std::string& path, const std::string& type);

    // Loads the level and runs its first frame: the selection screen.
    TaxiGame& Load(const Json& level);
    TaxiGame& Load(int orders) { return Load(Level(orders)); }
    void Click(const std::string& path) { Find(path)->GetComponent<Button>()->Click(); }
    void Step(int n = 1) { Frames(n, kDt); }

    TaxiGame& Game() { return *TaxiGame::Instance; }
    Order& OrderAt(int i) { return *Find("Orders/Order" + std::to_string(i))->GetComponent<Order>(); }
    bool Active(const std::string& path) { return Find(path)->ActiveInHierarchy(); }
    bool ActiveSelf(const std::string& path) { return Find(path)->ActiveSelf(); }
    // "hidden", "waiting", "riding" or "mixed" for order i.
    std::string Look(int i);
    // The order in view, or -1 when none or more than one is.
    int OrderInView(int orders);
    std::string Text(const std::string& path) { return Find(path)->GetComponent<TextLabel>()->text; }
    int32_t Currency();
    int32_t Record();
    // Holds the taxi at `speed` m/s and runs two steps, so its speed reading is exactly that.
    void Drive(float speed);
    // Places the taxi (at rest) with its centre at `position`.
    void Place(const Vector3& position);
};

} // namespace dt::test
