// Anti-aliasing of the screen's frame, drawn for real and read back: a hard diagonal edge comes
// out blended, while flat areas and the overlay's text keep exactly the pixels they have without it.
#include "GuiFixture.h"

#include <glm/gtc/matrix_transform.hpp>

namespace dt {
namespace {

class AntiAliasingTest : public ::testing::TestWithParam<AntiAliasing> {
protected:
    static void SetUpTestSuite() { renderer = test::OpenTestRenderer(); }
    static void TearDownTestSuite() { renderer.reset(); }
    void SetUp() override { ASSERT_TRUE(renderer); }
    void TearDown() override {
        if (renderer) renderer->SetAntiAliasing(AntiAliasing::Off);
    }

    // A white unlit sheet whose left edge runs through the screen's centre, 30 degrees off the
    // vertical, on black; white text in the black top-left corner.
    static Image Draw(AntiAliasing mode) {
        renderer->SetAntiAliasing(mode);
        FrameSettings s;
        s.camera.background = {0, 0, 0, 1};
        renderer->BeginFrame(s);
        MeshInstance sheet;
        sheet.mesh = MeshKind::Quad;
        sheet.material.unlit = true;
        sheet.model = glm::translate(glm::mat4(1.0f), {0, 0, 5}) * glm::rotate(glm::mat4(1.0f), glm::radians(30.0f), {0, 0, 1}) *
                      glm::scale(glm::translate(glm::mat4(1.0f), {10, 0, 0}), glm::vec3(20.0f));
        renderer->DrawMesh(sheet);
        TextStyle text;
        text.size = 24;
        renderer->DrawText("AA", {8, 8}, text);
        renderer->EndFrame();
        Image image = renderer->ReadPixels();
        renderer->Present();
        return image;
    }
    static bool Between(const Image& image, int x, int y) {
        const int g = image.At(x, y).y;
        return g > 16 && g < 239;
    }
    // Rows near the centre that hold a pixel between black and white.
    static int BlendedRows(const Image& image) {
        int rows = 0;
        for (int y = image.height / 2 - 40; y < image.height / 2 + 40; ++y)
            for (int x = 0; x < image.width; ++x)
                if (Between(image, x, y)) {
                    ++rows;
                    break;
                }
        return rows;
    }
    static bool SameBlock(const Image& a, const Image& b, int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (a.At(x, y) != b.At(x, y)) return false;
        return true;
    }

    static inline std::unique_ptr<Renderer> renderer;
};

TEST_P(AntiAliasingTest, BlendsTheDiagonalEdgeAndLeavesFlatAreasAndTextAlone) {
    const Image hard = Draw(AntiAliasing::Off);
    const Image smooth = Draw(GetParam());
    EXPECT_EQ(BlendedRows(hard), 0) << "without anti-aliasing the edge is a hard step";
    EXPECT_GE(BlendedRows(smooth), 40) << "the edge should be blended on half the rows or more";
    // Well inside the sheet and the background nothing changes.
    const int cx = hard.width / 2, cy = hard.height / 2;
    EXPECT_TRUE(SameBlock(hard, smooth, cx + 60, cy - 10, 20, 20));
    EXPECT_TRUE(SameBlock(hard, smooth, cx - 90, cy - 10, 20, 20));
    EXPECT_EQ(smooth.At(cx + 70, cy).y, 255);
    EXPECT_EQ(smooth.At(cx - 80, cy).y, 0);
    // The text is drawn after the pass: its pixels are exactly those of the frame without it.
    int lit = 0;
    for (int y = 8; y < 40; ++y)
        for (int x = 8; x < 50; ++x) lit += hard.At(x, y).y > 128;
    EXPECT_GT(lit, 20) << "the text should be there";
    EXPECT_TRUE(SameBlock(hard, smooth, 4, 4, 50, 36));
}

INSTANTIATE_TEST_SUITE_P(Modes, AntiAliasingTest, ::testing::Values(AntiAliasing::Fxaa, AntiAliasing::Multisample4x),
                         [](const auto& mode) { return mode.param == AntiAliasing::Fxaa ? std::string("Fxaa") : std::string("Multisample4x"); });

} // namespace
} // namespace dt
