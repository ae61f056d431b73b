// The GL-free parts of the renderer: camera conventions, mesh shapes, overlay fills, text
// layout and particles.
#include "engine/core/Log.h"
#include "engine/render/CameraMath.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/MeshData.h"
#include "engine/render/OverlayGeometry.h"
#include "engine/render/ParticleEmitter.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace dt {
namespace {

// Feeds small worked inputs to the renderer's CPU-side builders and measures what comes back:
// pixels and rays from a camera, extents and winding of a mesh, area and coverage of overlay
// triangles, glyph quads, particle lists. Each test builds its own objects, so the order of tests
// does not matter. The log is the one global they touch, and the font failure test clears it
// before counting. Output vectors that are reused are cleared before the next call fills them, so
// that old entries are not measured again.
TEST(CameraMath, WorldPointsLandOnScreenByTheWorldConventions) {
    CameraView cam;
    cam.fieldOfView = 90.0f;
    const glm::vec2 vp{200, 100};
    struct Case { glm::quat rot; glm::vec3 world; glm::vec2 pixel; };
    // Turning +90 degrees about Y takes +Z to +X and the camera's right-hand side from +X to -Z.
    // The same turn about X takes +Z to -Y. The last three cases place their points along those
    // directions.
    const glm::quat yaw90 = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    const glm::quat pitchDown = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
    // With a 90-degree view the half height is tan 45 = 1 per unit of depth, and that is 50 pixels
    // here. The point (10, 0, 10) has x/z = 1, so it lands 50 pixels right of the centre: 100 + 50
    // = 150. Pixel y grows downward, so a point above the axis goes to 50 - 50 = 0.
    const Case cases[] = {
        {{1, 0, 0, 0}, {0, 0, 10}, {100, 50}},
        {{1, 0, 0, 0}, {10, 0, 10}, {150, 50}},  // 45 degrees right of a 90-degree-high view
        {{1, 0, 0, 0}, {0, 10, 10}, {100, 0}},   // top edge
        {yaw90, {10, 0, 0}, {100, 50}},          // a positive yaw looks toward +X
        {yaw90, {10, 0, -10}, {150, 50}},        // ... and -Z is then on its right
        {pitchDown, {0, -10, 0}, {100, 50}},     // a positive pitch looks down
    };
    for (const Case& c : cases) {
        cam.rotation = c.rot;
        const auto p = WorldToScreenPoint(cam, vp, c.world);
        // Stops the test here on an empty result, because the lines below dereference it.
        ASSERT_TRUE(p);
        EXPECT_NEAR(p->x, c.pixel.x, 1e-3f);
        EXPECT_NEAR(p->y, c.pixel.y, 1e-3f);
        EXPECT_GT(p->z, 0.0f);
        // The ray through that pixel passes through the point.
        const Ray ray = ScreenPointToRay(cam, vp, c.pixel);
        // Measured from the ray's own origin, so the check holds whether the ray begins at the
        // camera or further along the line.
        const glm::vec3 to = c.world - ray.origin;
        // The cross product's length goes with the sine of the angle between the two directions,
        // so it is near 0 when the ray runs along the line to the point.
        EXPECT_NEAR(glm::length(glm::cross(ray.direction, glm::normalize(to))), 0.0f, 1e-4f);
    }
    cam.rotation = {1, 0, 0, 0};
    // A point behind the camera gives no result. Dividing by its negative depth would otherwise
    // mirror it onto the screen as if it were ahead.
    EXPECT_FALSE(WorldToScreenPoint(cam, vp, {0, 0, -5}));
}

TEST(CameraMath, ProjectionPutsTheClipPlanesAtTheDepthRangeEnds) {
    CameraView cam;
    cam.nearClip = 0.5f;
    cam.farClip = 200.0f;
    const glm::mat4 proj = ProjectionMatrix(cam, 16.0f / 9.0f);
    // Projects a point straight ahead at distance z and does the perspective divide. The result is
    // the depth in the range -1 to 1, near plane to far plane.
    auto depth = [&](float z) { const glm::vec4 c = proj * glm::vec4(0, 0, z, 1); return c.z / c.w; };
    EXPECT_NEAR(depth(0.5f), -1.0f, 1e-4f);
    EXPECT_NEAR(depth(200.0f), 1.0f, 1e-4f);
    // Nonsense clip planes and aspect still give a finite matrix.
    cam.nearClip = -1.0f;
    cam.farClip = -5.0f;
    // A plain perspective matrix divides by the aspect, so 0 would put an infinity into it and
    // make NaN of the positions it is multiplied with.
    const glm::mat4 odd = ProjectionMatrix(cam, 0.0f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(odd[i][j]));
}

TEST(MeshData, EveryMeshFacesOutwardAndHasItsDocumentedSize) {
    struct Case { MeshKind kind; glm::vec3 extent; };
    const Case cases[] = {
        {MeshKind::Box, {0.5f, 0.5f, 0.5f}},   {MeshKind::Cylinder, {0.5f, 1.0f, 0.5f}},
        {MeshKind::Sphere, {0.5f, 0.5f, 0.5f}}, {MeshKind::Plane, {5.0f, 0.0f, 5.0f}},
        {MeshKind::Quad, {0.5f, 0.5f, 0.0f}},
    };
    for (const Case& c : cases) {
        const MeshData m = BuildMesh(c.kind);
        // The triangle loop reads indices i + 1 and i + 2 without a bounds check, so it relies on
        // a multiple of three.
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // Holds the largest absolute coordinate on each axis, which is the half size of a mesh
        // centred on the origin. The cylinder's (0.5, 1, 0.5) therefore means 1 across and 2 high,
        // and the plane is 10 by 10.
        glm::vec3 hi{0.0f};
        for (const MeshVertex& v : m.vertices) hi = glm::max(hi, glm::abs(v.position));
        EXPECT_NEAR(hi.x, c.extent.x, 1e-4f) << static_cast<int>(c.kind);
        EXPECT_NEAR(hi.y, c.extent.y, 1e-4f) << static_cast<int>(c.kind);
        EXPECT_NEAR(hi.z, c.extent.z, 1e-4f) << static_cast<int>(c.kind);
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &d = m.vertices[m.indices[i + 2]];
            // The order of the three vertices decides which way this cross product points. A
            // positive dot product with the summed vertex normals means that winding and shading
            // normals agree on the front side; a triangle wound the other way gives a negative
            // one.
            const glm::vec3 n = glm::cross(b.position - a.position, d.position - a.position);
            if (glm::length(n) < 1e-7f) continue; // the sphere's pole slivers
            EXPECT_GT(glm::dot(n, a.normal + b.normal + d.normal), 0.0f) << static_cast<int>(c.kind) << " triangle " << i / 3;
        }
    }
    // The quad's face looks toward -Z, at a camera that looks along +Z.
    EXPECT_EQ(BuildMesh(MeshKind::Quad).vertices[0].normal, glm::vec3(0, 0, -1));
}

// Adds up half the absolute cross product of each triangle, so winding does not matter and
// overlapping triangles count twice. A fill that covers some part twice therefore shows up as too
// much area. An empty list gives 0.
float Area(const std::vector<OverlayVertex>& v) {
    float a = 0;
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
        const glm::vec2 e1 = v[i + 1].position - v[i].position, e2 = v[i + 2].position - v[i].position;
        a += std::abs(e1.x * e2.y - e1.y * e2.x) * 0.5f;
    }
    return a;
}

TEST(OverlayGeometry, FillAmountsCoverThatShareOfTheRectangle) {
    // The share is the expected part of the whole area, and the two points are probes that the
    // fill must cover and must leave out. A negative x in the second marks a full fill, which has
    // no outside probe.
    struct Case { FillMethod method; float amount; bool fromEnd; float share; glm::vec2 inside, outside; };
    // The radial sweep is measured in the rectangle's own proportions, not in true degrees. 0.625
    // is five eighths, and from the top centre clockwise that ends exactly in the lower-left
    // corner, for 3125 of 5000 square pixels. A true 225-degree angle would meet the bottom edge
    // at x = 25 and cover only 2812.5.
    const Case cases[] = {
        {FillMethod::None, 0.2f, false, 1.0f, {95, 45}, {-1, -1}},
        {FillMethod::Horizontal, 0.3f, false, 0.3f, {25, 25}, {35, 25}},
        {FillMethod::Horizontal, 0.3f, true, 0.3f, {75, 25}, {65, 25}},
        {FillMethod::Vertical, 0.5f, false, 0.5f, {50, 40}, {50, 10}}, // from the bottom
        {FillMethod::Vertical, 0.5f, true, 0.5f, {50, 10}, {50, 40}},
        {FillMethod::Radial360, 0.25f, false, 0.25f, {60, 10}, {40, 10}},   // from the top, clockwise
        {FillMethod::Radial360, 0.25f, true, 0.25f, {40, 10}, {60, 10}},
        {FillMethod::Radial360, 0.625f, false, 0.625f, {30, 45}, {30, 10}}, // to the lower-left corner
        {FillMethod::Horizontal, 1.7f, false, 1.0f, {99, 1}, {-1, -1}},   // clamped
    };
    for (const Case& c : cases) {
        OverlayQuad q;
        q.position = {0, 0};
        q.size = {100, 50};
        q.fill = c.method;
        q.fillAmount = c.amount;
        q.fillFromEnd = c.fromEnd;
        std::vector<OverlayVertex> v;
        BuildOverlayTriangles(q, {0, 0, 1, 1}, v);
        // The whole quad is 100 x 50 = 5000 square pixels, so a share of 0.3 must come to 1500,
        // give or take one.
        EXPECT_NEAR(Area(v), 5000.0f * c.share, 1.0f) << static_cast<int>(c.method) << " " << c.amount;
        // A point lies in a triangle when it is on the same side of all three edges. Both signs
        // are accepted, so either winding works, and a zero counts as inside, so points on an edge
        // are covered.
        auto covers = [&](glm::vec2 p) {
            for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
                const glm::vec2 a = v[i].position, b = v[i + 1].position, d = v[i + 2].position;
                const float s1 = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
                const float s2 = (d.x - b.x) * (p.y - b.y) - (d.y - b.y) * (p.x - b.x);
                const float s3 = (a.x - d.x) * (p.y - d.y) - (a.y - d.y) * (p.x - d.x);
                if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) return true;
            }
            return false;
        };
        EXPECT_TRUE(covers(c.inside)) << static_cast<int>(c.method) << " " << c.amount;
        if (c.outside.x >= 0) {
            EXPECT_FALSE(covers(c.outside)) << static_cast<int>(c.method) << " " << c.amount;
        }
    }
}

TEST(OverlayGeometry, FlipRotationAndDegenerateInput) {
    OverlayQuad q;
    q.position = {10, 10};
    q.size = {20, 10};
    q.flipX = true;
    std::vector<OverlayVertex> v;
    // The four numbers are left, top, right and bottom of the picture area. The flip swaps only
    // left and right, so the first corner gets u = 0.3 and keeps v = 0.2.
    BuildOverlayTriangles(q, {0.1f, 0.2f, 0.3f, 0.4f}, v);
    // Two triangles of three vertices. The checks below also rely on the first vertex being the
    // top-left corner.
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].position, glm::vec2(10, 10));
    EXPECT_NEAR(v[0].uv.x, 0.3f, 1e-6f); // the left edge shows the picture's right edge
    EXPECT_NEAR(v[0].uv.y, 0.2f, 1e-6f);

    // A quarter turn counter-clockwise about the centre (20, 15): the top-left corner goes to
    // the bottom-left of the turned shape.
    q.flipX = false;
    q.rotation = 90.0f;
    v.clear();
    BuildOverlayTriangles(q, {0, 0, 1, 1}, v);
    // The corner (10, 10) is (-10, -5) from the centre. With y growing downward, a quarter turn
    // counter-clockwise takes (x, y) to (y, -x), here (-5, 10), and that ends at (15, 25).
    EXPECT_NEAR(v[0].position.x, 15.0f, 1e-4f);
    EXPECT_NEAR(v[0].position.y, 25.0f, 1e-4f);

    // A default quad, a NaN fill amount and a negative height must each give no triangles at all.
    // NaN needs its own case because every ordered comparison with it is false, so a range check
    // can let it through.
    for (OverlayQuad bad : {OverlayQuad{}, [] { OverlayQuad b; b.size = {10, 10}; b.fill = FillMethod::Radial360; b.fillAmount = NAN; return b; }(),
                            [] { OverlayQuad b; b.size = {10, -3}; return b; }()}) {
        v.clear();
        BuildOverlayTriangles(bad, {0, 0, 1, 1}, v);
        EXPECT_TRUE(v.empty());
    }
}

TEST(FontAtlas, DecodesUtf8AndReplacesMalformedBytes) {
    struct Case { std::string in; std::u32string out; };
    // The two bytes C3 A9 carry the bits 00011 and 101001, which join to E9. The euro sign's
    // literal is split before the 5 because a hex escape takes in every hex digit that follows it.
    // A malformed lead byte becomes one U+FFFD and the byte after it is decoded afresh, so the
    // bracket survives.
    const Case cases[] = {
        {"Go!", U"Go!"},
        {"caf\xC3\xA9", U"caf\u00E9"},
        {"\xE2\x82\xAC" "5", U"\u20AC5"},
        {"a\xC3", U"a\uFFFD"},          // cut short
        {"\xC3(x", U"\uFFFD(x"},        // bad continuation
        {"\xFF", U"\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.in), c.out) << c.in;
}

TEST(FontAtlas, LaysOutLinesAlignedAroundTheOrigin) {
    FontAtlas font;
    ASSERT_TRUE(font.Load(kDefaultFontPath));
    const glm::vec2 one = font.Measure("Score", 32.0f);
    EXPECT_GT(one.x, 60.0f);
    EXPECT_NEAR(one.y, font.LineHeight(32.0f), 1e-3f);
    // Width grows in proportion to the size, so doubling 32 to 64 doubles it.
    EXPECT_NEAR(font.Measure("Score", 64.0f).x, one.x * 2.0f, 1e-2f);
    const glm::vec2 two = font.Measure("Score\nScore!", 32.0f);
    EXPECT_NEAR(two.y, 2.0f * one.y, 1e-3f);
    // The width of a text with several lines is that of its widest line, here the one with the
    // exclamation mark.
    EXPECT_GT(two.x, one.x);
    // Unknown characters take the place of '?'.
    EXPECT_NEAR(font.Measure("\u4E00", 32.0f).x, font.Measure("?", 32.0f).x, 1e-3f);

    for (int align : {0, 1, 2}) {
        std::vector<FontAtlas::GlyphQuad> quads;
        font.Layout("Score", 32.0f, {500, 100}, align, &quads);
        ASSERT_EQ(quads.size(), 5u);
        const float left = quads.front().p0.x;
        const float expected = 500.0f - (align == 1 ? one.x / 2 : align == 2 ? one.x : 0.0f);
        EXPECT_NEAR(left, expected, 4.0f) << align;
        for (const auto& q : quads) {
            // The origin's y is the top of the line, not the baseline: the quads stay between 100
            // and 100 plus the line height, with one pixel to spare.
            EXPECT_GE(q.p0.y, 100.0f - 1.0f);
            EXPECT_LE(q.p1.y, 100.0f + one.y + 1.0f);
        }
    }
    // The white block that plain rectangles sample is opaque.
    const glm::vec2 w = font.WhiteUv() * 1024.0f;
    // Multiplying the UV by 1024 gives the texel, so this check depends on an atlas 1024 texels
    // wide and high.
    EXPECT_EQ(font.AtlasImage().At(static_cast<int>(w.x), static_cast<int>(w.y)).w, 255);
}

TEST(FontAtlas, MissingFileFailsWithOneErrorLine) {
    // The log is shared by the whole process, so errors left by earlier tests would otherwise be
    // counted below.
    Log::Clear();
    FontAtlas font;
    EXPECT_FALSE(font.Load("/nonexistent/font.ttf"));
    EXPECT_FALSE(font.Loaded());
    EXPECT_EQ(Log::Count(LogLevel::Error, "font"), 1);
    // A font that did not load measures any text as zero, so callers can still lay out with it.
    EXPECT_EQ(font.Measure("abc", 20.0f), glm::vec2(0.0f));
}

TEST(ParticleEmitter, EmitsAtItsRateUpToTheCapAndIsRepeatable) {
    const glm::mat4 at = glm::translate(glm::mat4(1.0f), {1, 2, 3});
    ParticleEmitter a(42), b(42);
    a.settings.rate = b.settings.rate = 20.0f;
    a.settings.lifetime = b.settings.lifetime = 10.0f;
    for (int i = 0; i < 50; ++i) {
        a.Simulate(0.02f, at);
        b.Simulate(0.02f, at);
    }
    // 50 steps of 0.02 s make one second, and at a rate of 20 that is 20 particles. Each step adds
    // only 0.4 of one, so the emitter has to carry the fraction over between steps. The lifetime
    // of 10 s keeps any from dying before the count.
    EXPECT_NEAR(a.Count(), 20, 1);
    std::vector<Particle> pa, pb;
    a.Collect(pa);
    b.Collect(pb);
    ASSERT_EQ(pa.size(), pb.size());
    // Compared exactly, not within a tolerance: the same seed and the same steps must give the
    // same particles in the same order.
    for (std::size_t i = 0; i < pa.size(); ++i) EXPECT_EQ(pa[i].position, pb[i].position);

    a.Restart();
    EXPECT_EQ(a.Count(), 0);
    for (int i = 0; i < 50; ++i) a.Simulate(0.02f, at);
    pa.clear();
    a.Collect(pa);
    ASSERT_EQ(pa.size(), pb.size());
    // b has run only once, so a match means that the run after Restart repeats the first one from
    // its beginning.
    EXPECT_EQ(pa.front().position, pb.front().position);

    ParticleEmitter capped(1);
    capped.settings.rate = 1000.0f;
    capped.settings.maxParticles = 30;
    // One second at this rate asks for 1000 particles at once, and emission stops at the cap of
    // 30.
    capped.Simulate(1.0f, at);
    EXPECT_EQ(capped.Count(), 30);
    // Steps that are not a number or run backwards must leave the count as it was.
    capped.Simulate(NAN, at);
    capped.Simulate(-1.0f, at);
    EXPECT_EQ(capped.Count(), 30);
}

TEST(ParticleEmitter, OneShotCycleStopsAndItsParticlesFallAndFade) {
    ParticleEmitter e(3);
    e.settings.looping = false;
    e.settings.duration = 0.5f;
    e.settings.burst = 5;
    // With no steady rate the burst is the only source, so the count is exactly 5. A speed of 0
    // leaves gravity as the only thing that moves them.
    e.settings.rate = 0.0f;
    e.settings.lifetime = 1.0f;
    e.settings.speed = 0.0f;
    e.settings.gravity = 1.0f;
    e.settings.startColour = {1, 1, 1, 1};
    e.settings.endColour = {1, 1, 1, 0};
    e.Simulate(0.1f, glm::mat4(1.0f));
    EXPECT_EQ(e.Count(), 5);
    // Together with the first step this makes 0.6 s, past the cycle's 0.5 s but within the
    // particles' 1 s, so emission has ended while particles remain.
    for (int i = 0; i < 5; ++i) e.Simulate(0.1f, glm::mat4(1.0f));
    EXPECT_FALSE(e.IsEmitting());
    std::vector<Particle> p;
    e.Collect(p);
    ASSERT_FALSE(p.empty());
    // A pull of just 1 unit per second squared would give a fall of about 0.18 in 0.6 s, so this
    // bound holds only if the gravity setting scales a stronger pull.
    EXPECT_LT(p[0].position.y, -0.5f);   // fallen under gravity
    EXPECT_LT(p[0].colour.w, 0.7f);      // fading
    // Ten more steps take the time to 1.6 s. The particles have outlived their 1 s, and without
    // looping no new ones replace them.
    for (int i = 0; i < 10; ++i) e.Simulate(0.1f, glm::mat4(1.0f));
    EXPECT_FALSE(e.IsAlive());
}

} // namespace
} // namespace dt
