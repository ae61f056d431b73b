/*
 * Checks how CarPaint picks an atlas row for a car body by shifting the vertical texture offset of
 * its MeshRenderer. Cars writes a scene in which each body starts at offset (0.5, 0.125), and
 * Offset reads the value back after loading.
 */
#include "engine/render/MeshRenderer.h"
#include "game/traffic/CarPaint.h"
#include "tests/support/EngineFixture.h"

using namespace dt;
using namespace dt::test;

namespace {

// Cars whose CarPaint takes the rows `rows` (a JSON array) of an eight-row atlas.
std::string Cars(int count, const std::string& rows) {
    std::string objects;
    for (int i = 0; i < count; ++i) {
        if (i) objects += ",";
        objects += R"({"name": "Car)" + std::to_string(i) + R"(", "components": [
            {"type": "CarPaint", "body": "@Car)" + std::to_string(i) + R"(/Body:MeshRenderer", "rows": )" + rows + R"(}],
            "children": [{"name": "Body", "components": [{"type": "MeshRenderer", "uvOffset": [0.5, 0.125]}]}]})";
    }
    return R"({"format": 1, "objects": [)" + objects + "]}";
}

class CarPaintTest : public EngineTest {
protected:
    Vector2 Offset(int car) {
        return Find("Car" + std::to_string(car) + "/Body")->GetComponent<MeshRenderer>()->uvOffset;
    }
};

} // namespace

TEST_F(CarPaintTest, EachCarTakesTheNextRowAndTheRowsComeRoundAgain) {
    LoadScene(Cars(4, "[0, 3, 5]"));
    // The vertical offset is row / 8, so row 3 gives 0.375. The fourth car finds the three rows
    // used up and gets row 0 again.
    const float expected[] = {0.0f, 3 / 8.0f, 5 / 8.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(Offset(i).y, expected[i]) << "car " << i;
        EXPECT_FLOAT_EQ(Offset(i).x, 0.5f) << "the column offset stays";
    }
}

TEST_F(CarPaintTest, NoRowsKeepTheBodysOwnAndARowOutsideTheAtlasIsOneErrorLine) {
    LoadScene(Cars(1, "[]"));
    EXPECT_FLOAT_EQ(Offset(0).y, 0.125f);
    EXPECT_EQ(Errors(), 0);

    // Row 9 is refused for both cars: each keeps 0.125 and each logs its own line, hence two
    // errors.
    LoadScene(Cars(2, "[9]"), true);
    EXPECT_FLOAT_EQ(Offset(0).y, 0.125f);
    EXPECT_FLOAT_EQ(Offset(1).y, 0.125f);
    EXPECT_EQ(Errors("outside the atlas's 8 rows"), 2);
}
