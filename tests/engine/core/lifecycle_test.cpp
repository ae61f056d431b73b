/*
 * Runs small scenes through the engine and checks which callbacks they get, in what order and how
 * often. A test builds objects from scene text or in code, steps frames, then reads the shared
 * call log, the error log or its references. The call log outlives a frame, so tests clear it just
 * before the step they want to judge. References also serve as probes of lifetime: they turn false
 * once their object is gone, where a raw pointer would dangle.
 */
#include <algorithm>

#include "tests/engine/core/TestBehaviours.h"
#include "tests/support/EngineFixture.h"

using namespace dt;
using namespace dt::test;

namespace {
class LifecycleTest : public EngineTest {
protected:
    // The log is shared by all tests in the process, while gtest builds a new fixture for each
    // test, so each starts with an empty log.
    LifecycleTest() { Calls().clear(); }
    // Finds the first entry only, so "a.Update" means its first tick however many follow; -1 means
    // it was never logged.
    int IndexOf(const std::string& call) {
        auto it = std::find(Calls().begin(), Calls().end(), call);
        return it == Calls().end() ? -1 : static_cast<int>(it - Calls().begin());
    }
    int CountOf(const std::string& call) { return static_cast<int>(std::count(Calls().begin(), Calls().end(), call)); }
};
} // namespace

TEST_F(LifecycleTest, CreationRunsForEveryObjectBeforeAnyFirstTick) {
    LoadScene(R"([
      {"name": "A", "components": [{"type": "Recorder", "label": "a"}]},
      {"name": "B", "components": [{"type": "Recorder", "label": "b"}]},
      {"name": "Off", "active": false, "components": [{"type": "Recorder", "label": "off"}]},
      {"name": "C", "components": [{"type": "Recorder", "label": "c", "enabled": false}]}
    ])");
    // Loaded: OnCreate for all active objects first, then OnEnable for enabled behaviours.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a.OnCreate", "b.OnCreate", "c.OnCreate", "a.OnEnable", "b.OnEnable"}));
    Frames(1);
    EXPECT_LT(IndexOf("a.Start"), IndexOf("a.Update"));
    EXPECT_LT(IndexOf("b.Start"), IndexOf("a.Update"));   // all Starts before the first Update
    EXPECT_EQ(CountOf("c.Start"), 0);                     // disabled: no tick
    EXPECT_EQ(CountOf("off.OnCreate"), 0);                // inactive: nothing at all
    EXPECT_EQ(CountOf("off.Update"), 0);

    Calls().clear();
    // SetActive runs the callbacks before it returns. Creation had been put off while the object
    // was inactive, and Start still waits for the next frame.
    Find("Off")->SetActive(true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"off.OnCreate", "off.OnEnable"}));
    Frames(1);
    EXPECT_LT(IndexOf("off.Start"), IndexOf("off.Update"));
    Find("Off")->SetActive(false);
    Calls().clear();
    Frames(2);
    EXPECT_EQ(CountOf("off.Update"), 0);
}

TEST_F(LifecycleTest, DestroyRunsAtEndOfFrameAndTakesChildren) {
    LoadScene(R"([
      {"name": "P", "components": [{"type": "Recorder", "label": "p"}],
       "children": [{"name": "K", "components": [{"type": "Recorder", "label": "k"}]}]}
    ])");
    Frames(1);
    SceneObject* p = Find("P");
    Ref<SceneObject> child(Find("P/K"));
    // Called between frames, this only marks p; the next frame takes it down at its end, child
    // included.
    engine->Destroy(p);
    EXPECT_TRUE(child);   // still there until the frame ends
    Calls().clear();
    Frames(1);
    EXPECT_FALSE(child);
    EXPECT_EQ(CountOf("p.OnDisable"), 1);
    EXPECT_EQ(CountOf("k.OnDestroy"), 1);
    EXPECT_EQ(Find("P"), nullptr);
}

TEST_F(LifecycleTest, TimedDestroyWaitsInGameTime) {
    auto* o = engine->CreateObject("T");
    Ref<SceneObject> ref(o);
    engine->Destroy(o, 1.0f);
    // At scale 0 game time stands still, so 120 frames use up none of the one-second delay; the 61
    // frames at scale 1 must cover it all.
    Time::SetTimeScale(0);
    Frames(120);
    EXPECT_TRUE(ref);
    Time::SetTimeScale(1);
    Frames(61);
    EXPECT_FALSE(ref);
}

// target is left unset, so Linker.Update throws when it follows it. The engine catches that around
// the one callback, logs an error naming class, callback, object and field, and goes on to R.
TEST_F(LifecycleTest, EmptyReferenceFaultsOneCallbackAndTheNextBehaviourRuns) {
    LoadScene(R"([
      {"name": "L", "components": [{"type": "Linker", "useTarget": true}]},
      {"name": "R", "components": [{"type": "Recorder", "label": "r"}]}
    ])");
    Frames(1);
    EXPECT_EQ(Errors(), 1);
    EXPECT_EQ(Log::Lines().back().text, "Linker.Update on 'L': field 'target' is not set (a reference to SceneObject)");
    EXPECT_EQ(CountOf("r.Update"), 1);
}

TEST_F(LifecycleTest, ReferenceEmptiesWhenTargetIsDestroyedAndStaysEmptyWhenItsSlotIsReused) {
    LoadScene(R"([
      {"name": "L", "components": [{"type": "Linker", "target": "@T", "useTarget": true}]},
      {"name": "T"}
    ])");
    Frames(1);
    EXPECT_EQ(CountOf("Linker.sees.T"), 1);
    const Handle old = Find("T")->GetHandle();
    engine->DestroyImmediate(Find("T"));
    // The freed slot goes to the next object; the stale reference must not see it.
    SceneObject* next = engine->CreateObject("Next");
    // Without the same index the checks below would prove nothing about reuse; with it, the
    // reference has to tell the two objects apart by more than the index.
    ASSERT_EQ(next->GetHandle().index, old.index);
    auto& linker = *Find("L")->GetComponent<Linker>();
    EXPECT_FALSE(linker.target);
    EXPECT_EQ(linker.target.Get(), nullptr);
    EXPECT_THROW(linker.target->Name(), MissingReference);
    Frames(1);
    // The throw caught by EXPECT_THROW above is not logged; the one error comes from Linker.Update
    // in this frame.
    EXPECT_EQ(Errors("field 'target' is not set"), 1);
    EXPECT_EQ(CountOf("Linker.sees.Next"), 0);
}

TEST_F(LifecycleTest, IndexOutOfRangeIsLoggedAtTheButtonBoundary) {
    auto* o = engine->CreateObject("X");
    auto* r = o->AddComponent<Recorder>();
    std::vector<int> items{1, 2};
    // Two items allow indexes 0 and 1, so At throws for 2; Guard catches it, logs it under the
    // name given here and returns false.
    EXPECT_FALSE(Engine::Guard(r, "Click", [&] { At(items, 2); }));
    EXPECT_EQ(Log::Lines().back().text, "Recorder.Click on 'X': index 2 is out of range (size 2)");
    EXPECT_TRUE(Engine::CallOperation(*r, "Ping"));
    EXPECT_FALSE(Engine::CallOperation(*r, "Nope"));
}

TEST_F(LifecycleTest, CopiesRemapReferencesInsideTheTreeAndKeepOthers) {
    LoadScene(R"([
      {"name": "Outside"},
      {"name": "Car", "components": [{"type": "Linker", "target": "@Car/Wheel", "recorder": "@Car/Wheel",
                                      "point": "@Car/Wheel", "list": ["@Outside", "@Car"]}],
       "children": [{"name": "Wheel", "components": [{"type": "Recorder", "label": "w"}]}]}
    ])");
    SceneObject* car = Find("Car");
    SceneObject* copy = engine->Instantiate(*car, Vector3{5, 0, 0}, Quaternion(1, 0, 0, 0));
    auto* l = copy->GetComponent<Linker>();
    SceneObject* wheelCopy = &copy->GetTransform().GetChild(0)->Object();
    // The one path @Car/Wheel filled three fields, each resolved by its type to the object, its
    // Recorder or its Transform. In the copy all three must lead to the copied wheel. Outside is
    // not part of the tree, so it stays shared, while @Car becomes the copy itself.
    EXPECT_EQ(l->target.Get(), wheelCopy);
    EXPECT_EQ(l->recorder.Get(), wheelCopy->GetComponent<Recorder>());
    EXPECT_EQ(l->point.Get(), &wheelCopy->GetTransform());
    EXPECT_EQ(l->list[0].Get(), Find("Outside"));
    EXPECT_EQ(l->list[1].Get(), copy);
    EXPECT_EQ(CountOf("w.OnCreate"), 2);   // the copy got its creation callbacks at once
}

TEST_F(LifecycleTest, TemplatesBuildWithRelativeReferences) {
    Json doc = Json::parse(R"({"format": 1, "objects": [{"name": "Spawner"}],
      "templates": {"Box": {"name": "Box", "components": [{"type": "Linker", "target": "@./Lid"}],
                            "children": [{"name": "Lid"}]}}})");
    // The template holds its own shared copy of the JSON, so it does not depend on doc.
    SpawnTemplate box{"Box", std::make_shared<const Json>(doc["templates"]["Box"]), "t.json", "/templates/Box", nullptr};
    SceneObject* a = engine->Instantiate(box, Vector3{1, 2, 3}, Quaternion(1, 0, 0, 0));
    SceneObject* b = engine->Instantiate(box, Vector3{4, 5, 6}, Quaternion(1, 0, 0, 0));
    // @./Lid is resolved from the object that holds the Linker; building twice shows that each box
    // finds its own Lid.
    EXPECT_EQ(a->GetComponent<Linker>()->target.Get(), &a->GetTransform().GetChild(0)->Object());
    EXPECT_EQ(b->GetComponent<Linker>()->target.Get(), &b->GetTransform().GetChild(0)->Object());
    EXPECT_FLOAT_EQ(b->GetTransform().Position().z, 6.0f);
}

TEST_F(LifecycleTest, KeptObjectsSurviveClearScene) {
    auto* keep = engine->CreateObject("Keep");
    auto* child = engine->CreateObject("Child", &keep->GetTransform());
    engine->CreateObject("Go");
    engine->KeepAcrossLoads(child);   // keeps its root
    engine->ClearScene();
    // Keep survives although only its child was named, and Child stays under it.
    EXPECT_NE(Find("Keep"), nullptr);
    EXPECT_NE(Find("Keep/Child"), nullptr);
    EXPECT_EQ(Find("Go"), nullptr);
}

namespace {
// Behaviours that override different callbacks, and one that inherits Update from another.
class LateOnly : public Behaviour {
public:
    void LateUpdate() override { Calls().push_back(Object().Name() + ".Late"); }
};
class UpdateOnly : public Behaviour {
public:
    void Update() override { Calls().push_back(Object().Name() + ".Update"); }
};
// Update comes by inheritance alone, so the engine must count an override made in a base class as
// this class's too.
class UpdateAndFixed : public UpdateOnly {
public:
    void FixedUpdate() override { Calls().push_back(Object().Name() + ".Fixed"); }
};
// Overrides nothing; created between the others, it must not disturb their order.
class Silent : public Behaviour {};
} // namespace

// Each callback reaches only the classes that override it, in creation order, frame after frame,
// also after others are destroyed, disabled and enabled again, or created between frames.
TEST_F(LifecycleTest, EachCallbackReachesItsOverridersInCreationOrder) {
    engine->CreateObject("a")->AddComponent<UpdateOnly>();
    engine->CreateObject("s1")->AddComponent<Silent>();
    engine->CreateObject("b")->AddComponent<LateOnly>();
    Behaviour* c = engine->CreateObject("c")->AddComponent<UpdateAndFixed>();
    engine->CreateObject("s2")->AddComponent<Silent>();
    Behaviour* d = engine->CreateObject("d")->AddComponent<UpdateOnly>();
    // The phase comes first, creation order second: b was made before c, yet b.Late is last
    // because LateUpdate follows every Update. Each frame of 0.02 s is expected to hold one fixed
    // step, so c.Fixed appears once.
    const std::vector<std::string> frame = {"c.Fixed", "a.Update", "c.Update", "d.Update", "b.Late"};
    for (int i = 0; i < 3; ++i) {
        Calls().clear();
        engine->Frame(0.02f);
        EXPECT_EQ(Calls(), frame) << "frame " << i;
    }
    engine->Destroy(&d->Object());
    c->SetEnabled(false);
    // Runs with c disabled and removes d at its end, so the set of callbacks has changed twice
    // before c returns.
    engine->Frame(0.02f);
    c->SetEnabled(true);
    engine->CreateObject("e")->AddComponent<LateOnly>();
    engine->Frame(0.02f);   // e starts
    Calls().clear();
    engine->Frame(0.02f);
    // c is back at its place by creation, between a and the late callbacks, in both phases it
    // overrides; e, the newest, follows b.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"c.Fixed", "a.Update", "c.Update", "b.Late", "e.Late"}));
}
