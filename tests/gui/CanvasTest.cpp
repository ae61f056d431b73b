// UI canvases: layout against the reference resolution and anchors, pointer hits on buttons,
// and the widgets drawn for real.
#include "../support/EngineFixture.h"
#include "GuiFixture.h"

#include "engine/render/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Widgets.h"
#include "engine/ui/backend/CanvasSystem.h"

namespace dt {

// A target for button bindings that counts its calls.
class GuiCounter : public Behaviour {
public:
    int pressed = 0, released = 0, clicked = 0;
    // The names given here are what a binding's "call" in the scene JSON refers to.
    static void Describe(TypeBuilder<GuiCounter>& type) {
        type.Operation("Press", &GuiCounter::Press);
        type.Operation("Release", &GuiCounter::Release);
        type.Operation("Click", &GuiCounter::Click);
    }
    void Press() { ++pressed; }
    void Release() { ++released; }
    void Click() { ++clicked; }
};
DT_REGISTER_COMPONENT(GuiCounter)

namespace {

// Sizes are in units of the 1280 x 720 reference, and positions count upwards from the anchor:
// Corner's -10, -10 from the top right becomes 10 from the top on screen. The tests below rely on
// these numbers. Cover is a child of Pedal and takes its top right 50 x 50, x 190..240 and y
// 260..310.
const char* kHud = R"([
  {"name": "Target", "components": [{"type": "GuiCounter"}]},
  {"name": "Other", "components": [{"type": "GuiCounter"}]},
  {"name": "UI", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}], "children": [
    {"name": "Corner", "components": [
      {"type": "UIRect", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "position": [-10, -10], "size": [100, 50]},
      {"type": "Panel", "color": [1, 0, 0, 1]}]},
    {"name": "Bar", "components": [
      {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "size": [0, 40]},
      {"type": "Slider", "value": 0.25, "fillColor": [0, 1, 0, 1], "backgroundColor": [0, 0, 1, 1]}]},
    {"name": "Pedal", "components": [
      {"type": "UIRect", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5], "position": [40, 0], "size": [200, 200]},
      {"type": "Panel", "color": [1, 1, 0, 1]},
      {"type": "Button",
       "onPress": [{"target": "@Target:GuiCounter", "call": "Press"}],
       "onRelease": [{"target": "@Target:GuiCounter", "call": "Release"}],
       "onClick": [{"target": "@Target:GuiCounter", "call": "Click"}]}],
     "children": [
      {"name": "Cover", "components": [
        {"type": "UIRect", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "size": [50, 50]},
        {"type": "Button", "onClick": [{"target": "@Other:GuiCounter", "call": "Click"}]}]}]},
    {"name": "Needle", "rotation": [0, 0, 90], "components": [
      {"type": "UIRect", "position": [300, 0], "size": [200, 20]},
      {"type": "Panel", "color": [1, 1, 1, 1]}]},
    {"name": "Title", "components": [
      {"type": "UIRect", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "position": [0, -80], "size": [600, 80]},
      {"type": "TextLabel", "text": "READY", "fontSize": 60, "color": [1, 1, 1, 1]}]}
  ]}
])";

// Layout and pointer tests that need no renderer: the screen size is passed in as a plain number
// pair where a rectangle is asked for.
class CanvasLayout : public test::EngineTest {
protected:
    GuiCounter& Counter(const char* name) { return *Find(name)->GetComponent<GuiCounter>(); }
    // Returns left, top, right, bottom in pixels, with y running down from the top of the screen.
    glm::vec4 Rect(const char* path, glm::vec2 screen) {
        glm::vec2 a, b;
        EXPECT_TRUE(CanvasSystem::Of(*engine).ScreenRect(*Find(path), screen, a, b)) << path;
        return {a, b};
    }
};

TEST_F(CanvasLayout, AnchorsSpreadTheReferenceLayoutOverAnyWindowShape) {
    LoadScene(kHud);
    struct Case { glm::vec2 screen; glm::vec4 corner; glm::vec4 bar; };
    // The scale is the smaller of the width and height ratios. At 640 x 720 that is min(0.5, 1) =
    // 0.5, so Corner's 100 x 50 shrinks to 50 x 25 and its margin of 10 to 5, giving 585..635 by
    // 5..30. Bar is anchored to both sides and so spans the full width at any scale.
    const Case cases[] = {
        {{1280, 720}, {1170, 10, 1270, 60}, {0, 680, 1280, 720}},
        {{2560, 720}, {2450, 10, 2550, 60}, {0, 680, 2560, 720}},  // wide: scale 1, more room
        {{640, 720}, {585, 5, 635, 30}, {0, 700, 640, 720}},       // narrow: scale 0.5
    };
    for (const Case& c : cases) {
        const glm::vec4 corner = Rect("UI/Corner", c.screen), bar = Rect("UI/Bar", c.screen);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(corner[i], c.corner[i], 1e-3f) << c.screen.x << " corner " << i;
            EXPECT_NEAR(bar[i], c.bar[i], 1e-3f) << c.screen.x << " bar " << i;
        }
    }
    // A quarter turn about the pivot stands the needle upright around the point (940, 360).
    const glm::vec4 needle = Rect("UI/Needle", {1280, 720});
    // Unturned, the needle is 200 x 20 around that point; turned, it is 20 wide and 200 tall, so
    // 940 ± 10 by 360 ± 100.
    EXPECT_NEAR(needle.x, 930, 1e-3f);
    EXPECT_NEAR(needle.y, 260, 1e-3f);
    EXPECT_NEAR(needle.z, 950, 1e-3f);
    EXPECT_NEAR(needle.w, 460, 1e-3f);
}

// The counters are not reset between steps, so each expected number includes the presses before
// it. The first argument of the pointer calls tells the fingers apart.
TEST_F(CanvasLayout, PointersPressReleaseAndClickTheTopmostLiveButton) {
    LoadScene(kHud);
    auto& canvas = CanvasSystem::Of(*engine);
    GuiCounter& target = Counter("Target");
    GuiCounter& other = Counter("Other");
    // Pedal spans x 40..240, y 260..460 at 1280 x 720.
    canvas.PointerDown(0, {100, 400});
    EXPECT_EQ(target.pressed, 1);
    EXPECT_EQ(target.released, 0);
    canvas.PointerUp(0, {100, 400});
    EXPECT_EQ(target.released, 1);
    EXPECT_EQ(target.clicked, 1);

    // Released elsewhere: a release, no click (a pedal let go off its picture).
    canvas.PointerDown(3, {100, 400});
    canvas.PointerUp(3, {700, 100});
    EXPECT_EQ(target.released, 2);
    EXPECT_EQ(target.clicked, 1);

    // Two fingers on one pedal: it stays held until the last one lifts.
    canvas.PointerDown(1, {100, 400});
    canvas.PointerDown(2, {120, 420});
    canvas.PointerUp(1, {100, 400});
    EXPECT_EQ(target.released, 2);
    canvas.PointerUp(2, {120, 420});
    EXPECT_EQ(target.released, 3);

    // The child drawn over the pedal's corner takes the hit there.
    canvas.PointerDown(0, {230, 270});
    canvas.PointerUp(0, {230, 270});
    // The point (230, 270) is inside both Pedal and Cover, and Cover wins.
    EXPECT_EQ(other.clicked, 1);
    // One click from the first press and one from each of the two fingers; a fourth would mean
    // that the press on Cover had also reached the pedal.
    EXPECT_EQ(target.clicked, 3);

    // Inactive, disabled, not interactable or scaled to nothing: no hit.
    auto* pedal = Find("UI/Pedal");
    // Each condition is undone before the next is set, so that a miss has a single cause; the last
    // check shows that the button is live again.
    pedal->GetComponent<Button>()->interactable = false;
    EXPECT_FALSE(canvas.IsPointerOverButton({100, 400}));
    pedal->GetComponent<Button>()->interactable = true;
    pedal->GetTransform().SetLocalScale({0, 0, 1});
    EXPECT_FALSE(canvas.IsPointerOverButton({100, 400}));
    pedal->GetTransform().SetLocalScale({1, 1, 1});
    Find("UI")->SetActive(false);
    EXPECT_FALSE(canvas.IsPointerOverButton({100, 400}));
    Find("UI")->SetActive(true);
    EXPECT_TRUE(canvas.IsPointerOverButton({100, 400}));

    // Focus lost while held: released.
    canvas.PointerDown(0, {100, 400});
    // Pointer 0 is still down here and no PointerUp follows, so the fourth release can only come
    // from this call.
    canvas.ReleaseAll();
    EXPECT_EQ(target.released, 4);
    EXPECT_FALSE(pedal->GetComponent<Button>()->IsHeld());
}

// Draws the canvas through a real 640 x 360 renderer and checks the pixels. The suite opens the
// renderer once and its tests share it, while SetUp attaches it to the engine for each test.
class CanvasDrawing : public test::EngineTest {
protected:
    static void SetUpTestSuite() { renderer = test::OpenTestRenderer(640, 360); }
    static void TearDownTestSuite() { renderer.reset(); }
    void SetUp() override {
        ASSERT_TRUE(renderer);
        const glm::ivec2 size = renderer->DrawableSize();
        // The layout must use the size of the surface that is read back, which is asked of the
        // renderer and not assumed.
        Screen::SetSize(size.x, size.y);
        RenderSystem::Of(*engine).SetRenderer(renderer.get());
        CanvasSystem::Of(*engine);
    }
    // The render system gets a bare pointer and the suite keeps ownership, so the pointer is taken
    // back after each test.
    void TearDown() override { RenderSystem::Of(*engine).SetRenderer(nullptr); }
    Image Shot() {
        Frames(1);
        // Read before Present, since the back buffer need not keep its contents once it has been
        // shown.
        Image image = renderer->ReadPixels();
        renderer->Present();
        return image;
    }
    static inline std::unique_ptr<Renderer> renderer;
};

TEST_F(CanvasDrawing, WidgetsDrawInTheirRectanglesOverTheScene) {
    LoadScene(std::string(R"([{"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "backgroundColor": [0, 0, 0, 1]}]}])"));
    LoadScene(kHud);
    const Image image = Shot();
    // The points below are given in reference units and multiplied by s: (1220, 35) is read at
    // pixel (610, 17).
    const float s = static_cast<float>(image.width) / 1280.0f; // 0.5 at 640 x 360
    auto at = [&](float x, float y) { return test::MeanColour(image, static_cast<int>(x * s), static_cast<int>(y * s), 1); };
    EXPECT_GT(at(1220, 35).x, 250.0f);      // the red corner panel
    EXPECT_LT(at(1220, 35).y, 5.0f);
    // A value of 0.25 fills x 0..320 of the 1280, so 100 lies in the fill and 1000 in the
    // background.
    EXPECT_GT(at(100, 710).y, 250.0f);      // slider fill over the first quarter
    EXPECT_GT(at(1000, 710).z, 250.0f);     // its background beyond
    EXPECT_GT(at(100, 400).x, 250.0f);      // the yellow pedal
    EXPECT_LT(at(700, 300).x + at(700, 300).y + at(700, 300).z, 5.0f); // the black sky between
    // The title's text: white pixels inside its box, none just below it.
    int white = 0, below = 0;
    // The title is 600 x 80 around (640, 80), hence x 340..940 and y 40..120. The second sample
    // lies 90 units lower, at 130..210, and so clears the box entirely.
    for (int y = static_cast<int>(40 * s); y < static_cast<int>(120 * s); ++y)
        for (int x = static_cast<int>(340 * s); x < static_cast<int>(940 * s); ++x) {
            const auto p = image.At(x, y);
            if (p.x > 200 && p.y > 200 && p.z > 200) ++white;
            const auto q = image.At(x, y + static_cast<int>(90 * s));
            if (q.x > 200 && q.y > 200 && q.z > 200) ++below;
        }
    EXPECT_GT(white, 100);
    EXPECT_EQ(below, 0);
    // Opacity 0 hides the text.
    Find("UI/Title")->GetComponent<TextLabel>()->SetOpacity(0.0f);
    // The change of opacity shows only in a newly drawn frame, so another shot is taken.
    const Image hidden = Shot();
    EXPECT_LT(test::MeanColour(hidden, static_cast<int>(640 * s), static_cast<int>(80 * s), 6).x, 5.0f);
}

TEST_F(CanvasDrawing, AClickOnAButtonsScreenRectangleRunsItsBoundOperation) {
    LoadScene(kHud);
    Shot();
    glm::vec2 a, b;
    // Asked for in the drawable's own pixels: at scale 0.5 the pedal spans 20..120 by 130..230,
    // with its centre at (70, 180), clear of Cover's corner.
    ASSERT_TRUE(CanvasSystem::Of(*engine).ScreenRect(*Find("UI/Pedal"), glm::vec2(renderer->DrawableSize()), a, b));
    const glm::vec2 centre = (a + b) * 0.5f;
    // The picture is there on screen...
    const Image image = Shot();
    EXPECT_GT(test::MeanColour(image, static_cast<int>(centre.x), static_cast<int>(centre.y), 1).y, 250.0f);
    // ...and a click there runs the binding.
    CanvasSystem::Of(*engine).PointerDown(0, centre);
    CanvasSystem::Of(*engine).PointerUp(0, centre);
    EXPECT_EQ(Find("Target")->GetComponent<GuiCounter>()->clicked, 1);
}

} // namespace
} // namespace dt
