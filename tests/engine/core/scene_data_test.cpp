/*
 * Feeds small JSON scenes to the loader and checks both what gets built and what gets reported.
 * Faulty data goes through two paths: LoadScene fills lastErrors while the engine still builds
 * what it can, and SceneLoader::Check reads a file from disk with no engine set up by the test.
 * The scene manager test lays out a temporary asset folder and steps frames by hand to see when a
 * swap happens. Course, declared near the end, exists to exercise the rules for required arrays.
 */
#include <filesystem>
#include <fstream>

#include "tests/engine/core/TestBehaviours.h"
#include "tests/support/EngineFixture.h"
#include "engine/scene/SceneManager.h"
#include "engine/core/Assets.h"
#include "tests/support/Scratch.h"

using namespace dt;
using namespace dt::test;

TEST_F(EngineTest, FieldsReadFromSceneData) {
    // A refers to a component of B, which comes later in the array, so references have to resolve
    // whatever the order of the objects. "@B" would name an object; "@B:Recorder" names a
    // component on it.
    LoadScene(R"([{"name": "A", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0],
                   "components": [{"type": "Linker", "target": "@A", "count": -4, "speed": 2,
                                   "recorder": "@B:Recorder"}]},
                  {"name": "B", "components": [{"type": "Recorder", "label": "b"}]}])");
    auto* l = Find("A")->GetComponent<Linker>();
    EXPECT_EQ(l->count, -4);
    EXPECT_FLOAT_EQ(l->speed, 2.0f);
    EXPECT_EQ(l->target.Get(), Find("A"));
    EXPECT_EQ(l->recorder->label, "b");
    EXPECT_EQ(Find("A")->Tag(), "Player");
    // The yaw of 90 degrees turns forward from +Z to +X, so x is close to 1 and needs a tolerance.
    EXPECT_NEAR(Find("A")->GetTransform().Forward().x, 1.0f, 1e-5);
}

TEST_F(EngineTest, DataErrorsNameFilePointerAndProblem) {
    LoadScene(R"([{"name": "A", "components": [{"type": "Linker", "target": "@Nowhere", "count": "three",
                                                 "colour": 1}, {"type": "Nope"}]}])",
              true);
    // Asserted, not just expected, because the lines below index four elements.
    ASSERT_EQ(lastErrors.size(), 4u);
    std::vector<std::string> texts;
    for (auto& e : lastErrors) texts.push_back(e.ToString());
    // The list does not follow the order of the text: the unknown type of component 1 precedes the
    // faults of component 0, and 'target', written first, comes last.
    EXPECT_EQ(texts[0], "test.json: /objects/0/components/1/type: unknown component type 'Nope'");
    EXPECT_EQ(texts[1], "test.json: /objects/0/components/0/colour: unknown field 'colour' of Linker");
    EXPECT_EQ(texts[2], "test.json: /objects/0/components/0/count: field 'count' of Linker: expected a whole number, got a string");
    EXPECT_EQ(texts[3], "test.json: /objects/0/components/0/target: field 'target' of Linker: no object at \"@Nowhere\"");
}

TEST(SceneCheckTest, CheckReportsEveryProblemIncludingUnsetRequiredReferences) {
    const auto dir = ScratchDir("check");
    const auto file = (dir / "bad.json").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Check opens it.
    std::ofstream(file) << R"({"format": 1, "objects": [
        {"name": "A", "components": [{"type": "Linker", "count": 1.5}]}],
      "templates": {"T": {"name": "T", "components": [{"type": "Linker", "target": "@./Missing"}]}}})";
    // Object A gives two errors, 1.5 for a whole number and a target never set; the template gives
    // the third, so templates are checked even when nothing uses them.
    auto errors = SceneLoader::Check(file);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].message.find("expected a whole number"), std::string::npos);
    EXPECT_NE(errors[1].message.find("required field 'target' of Linker on 'A' is not set"), std::string::npos);
    EXPECT_EQ(errors[2].pointer, "/templates/T/components/0/target");
}

TEST_F(EngineTest, SceneManagerLoadsByNameOnAWorkerAndSwapsAtFrameStart) {
    const auto dir = ScratchDir("scene-manager");
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes/One.json") << R"({"format": 1, "objects": [{"name": "First"}]})";
    std::ofstream(dir / "scenes/Two.json") << R"({"format": 1, "objects": [{"name": "Second"}]})";
    // The root is static state that outlives this test's engine, so it is put back at the end.
    const std::string oldRoot = Assets::Root();
    Assets::SetRoot(dir.string());
    auto& scenes = SceneManager::Get();
    // The names come from the files under scenes, without their extension.
    EXPECT_EQ(scenes.SceneNames(), (std::vector<std::string>{"One", "Two"}));
    ASSERT_TRUE(scenes.LoadNow("One"));
    auto* keep = engine->CreateObject("Keeper");
    engine->KeepAcrossLoads(keep);

    auto op = scenes.LoadAsync("Two");
    ASSERT_TRUE(op);
    EXPECT_TRUE(scenes.IsLoading());
    EXPECT_NE(Find("First"), nullptr);   // nothing swaps until a whole frame has run
    Frames(1);
    EXPECT_TRUE(scenes.IsLoading());
    EXPECT_NE(Find("First"), nullptr);
    // This second frame does the swap. First goes with its scene, while Keeper stays because it
    // was marked with KeepAcrossLoads.
    Frames(1);
    EXPECT_FALSE(scenes.IsLoading());
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(Find("First"), nullptr);
    EXPECT_NE(Find("Second"), nullptr);
    EXPECT_NE(Find("Keeper"), nullptr);
    EXPECT_EQ(engine->SceneName(), "Two");

    // Names are never paths.
    for (const char* bad : {"../One", "/etc/passwd", "Missing", "One.json", ""}) {
        // A refused name gives a null operation at once and logs one error, hence five errors for
        // five names. "One.json" fails although One exists, as the extension is no part of a name.
        EXPECT_EQ(scenes.LoadAsync(bad), nullptr) << bad;
    }
    EXPECT_EQ(Errors("is not a known scene"), 5);
    Assets::SetRoot(oldRoot);
}

TEST_F(EngineTest, NumbersBeyondTheFloatRangeAreRefused) {
    // Both numbers are valid doubles, but a float ends near 3.4e38, so 1e300 and -1e39 cannot be
    // stored.
    LoadScene(R"([{"name": "A", "position": [0, 1e300, 0], "components": [{"type": "Linker", "speed": -1e39}]}])", true);
    ASSERT_EQ(lastErrors.size(), 2u);
    EXPECT_NE(lastErrors[0].message.find("out of range"), std::string::npos);
    EXPECT_NE(lastErrors[1].message.find("out of range"), std::string::npos);
    EXPECT_FLOAT_EQ(Find("A")->GetComponent<Linker>()->speed, 1.5f);   // left at its default
}

namespace {
// A behaviour whose per-frame work indexes its arrays: `gates` only in the "race" mode.
class Course : public Behaviour {
public:
    // The default matters to the checks: data that leaves the mode out counts as "free", so its
    // gates are not required.
    std::string mode = "free";
    std::vector<Ref<SceneObject>> gates;
    std::vector<std::string> signs;
    static void Describe(TypeBuilder<Course>& t) {
        t.Field("mode", &Course::mode);
        // The requirement holds only while mode equals "race"; signs below are needed in both
        // modes.
        t.Field("gates", &Course::gates, RequiredNonEmpty).When("mode", "race");
        t.Field("signs", &Course::signs, RequiredNonEmpty);
    }
};
DT_REGISTER_COMPONENT(Course)
} // namespace

TEST(SceneCheckTest, EmptyArraysThatAFieldRequiresAreReported) {
    const auto dir = ScratchDir("check-arrays");
    struct Case {
        // A fragment of JSON, spliced in after the component's type.
        const char* fields;
        // An empty list means the data must pass. The wording separates two faults: [] "is empty",
        // while a missing array or one holding only null "is not set".
        std::vector<std::string> expected;   // problems, in order
    } cases[] = {
            {R"("mode": "race", "gates": ["@G"], "signs": ["a"])", {}},
            {R"("mode": "free", "gates": [], "signs": ["a"])", {}},   // not needed in this mode
            {R"("signs": ["a"])", {}},
            {R"("mode": "race", "gates": [], "signs": [])",
             {"required field 'gates' of Course on 'C' is empty (it needs at least one element)",
              "required field 'signs' of Course on 'C' is empty (it needs at least one element)"}},
            {R"("mode": "race", "signs": ["a"])", {"required field 'gates' of Course on 'C' is not set"}},
            {R"("mode": "race", "gates": [null], "signs": ["a"])", {"required field 'gates' of Course on 'C' is not set"}},
    };
    for (const Case& c : cases) {
        const auto file = (dir / "course.json").string();
        // Opening the file again truncates it, so each case replaces the last. Object G is in each
        // version, which lets "@G" resolve.
        std::ofstream(file) << R"({"format": 1, "objects": [{"name": "G"},
            {"name": "C", "components": [{"type": "Course", )" << c.fields << "}]}]}";
        std::vector<std::string> got;
        for (const DataError& e : SceneLoader::Check(file)) got.push_back(e.message);
        // Whole lists are compared, so an extra problem or another order fails as well.
        EXPECT_EQ(got, c.expected) << c.fields;
    }
}
