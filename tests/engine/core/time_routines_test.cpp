/*
 * Steps an engine frame by frame and counts how often routines, delayed calls, fixed steps and
 * notification handlers run. Waiter holds small coroutines that bump a counter after each wait, so
 * a test starts some of them, runs a known number of frames and compares the counters. Listener
 * does the same for Notification, with one handler that edits the list while it is being raised.
 * The last test checks the ranges of Random and that a seed repeats its sequence.
 */
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/core/TestBehaviours.h"
#include "tests/support/EngineFixture.h"

using namespace dt;
using namespace dt::test;

namespace {
class Waiter : public Behaviour {
public:
    int fixedSteps = 0, gameWaits = 0, realWaits = 0, frames = 0, endOfFrames = 0, invoked = 0;
    void FixedUpdate() override { ++fixedSteps; }
    // Adds one for each completed half second of game time and never ends by itself, so it runs
    // until it is stopped or its owner goes.
    Routine GameLoop() {
        while (true) {
            co_await WaitSeconds(0.5f);
            ++gameWaits;
        }
    }
    Routine RealLoop() {
        while (true) {
            co_await WaitRealtime(0.5f);
            ++realWaits;
        }
    }
    Routine FrameLoop() {
        while (true) {
            co_await NextFrame();
            ++frames;
        }
    }
    // Waits once and finishes, so its counter stays at 1 however many frames follow.
    Routine EndLoop() {
        co_await WaitEndOfFrame();
        ++endOfFrames;
    }
    Routine Faulty() {
        co_await NextFrame();
        Ref<SceneObject> empty;
        // Using an empty reference raises a fault that ends this routine; the engine logs it and
        // the frame goes on.
        empty->Name();
        ++frames;   // never reached
    }
    // The shared pointer is taken by value, so the coroutine keeps its own share of the operation
    // while suspended.
    Routine WaitOp(std::shared_ptr<AsyncOperation> op) {
        co_await WaitFor(op);
        ++frames;
    }
    void Tick() { ++invoked; }
    // Order of the frame's steps, for the test of their sequence.
    std::vector<std::string> order;
    void Update() override {
        // Notes are taken only once a test has put a first entry in the list; other tests leave it
        // empty and it does not grow each frame.
        if (!order.empty()) order.push_back("Update");
    }
    void LateUpdate() override {
        if (!order.empty()) order.push_back("LateUpdate");
    }
    Routine NoteRoutine() {
        co_await NextFrame();
        order.push_back("routine");
    }
    void NoteInvoke() { order.push_back("invoke"); }
    static void Describe(TypeBuilder<Waiter>& t) {
        // These names are what Invoke and StartRoutine take as strings. The loops not listed here
        // are started by passing the routine itself, with a label if it is to be stopped by name.
        t.Operation("Tick", &Waiter::Tick);
        t.Operation("NoteInvoke", &Waiter::NoteInvoke);
        t.RoutineOperation("GameLoop", &Waiter::GameLoop);
    }
};
DT_REGISTER_COMPONENT(Waiter)

class RoutineTest : public EngineTest {
protected:
    // Initialised as the fixture is constructed, after its EngineTest base, so the engine must
    // already exist by then and not wait for SetUp.
    Waiter* w = engine->CreateObject("W")->AddComponent<Waiter>();
};
} // namespace

TEST_F(RoutineTest, TimeScaleZeroStopsGameTimeButNotRealTime) {
    w->StartRoutine("GameLoop");
    w->StartRoutine(w->RealLoop(), "real");
    w->Invoke("Tick", 1.0f);
    Frames(60);   // one second at scale 1
    EXPECT_EQ(w->gameWaits, 2);
    EXPECT_EQ(w->realWaits, 2);
    EXPECT_EQ(w->invoked, 1);
    // Fifty steps in one second means a fixed step of 0.02 s.
    EXPECT_EQ(w->fixedSteps, 50);

    Time::SetTimeScale(0);
    w->Invoke("Tick", 0.1f);
    // Two seconds of real time: four more half-second waits, 2 + 4 = 6.
    Frames(120);
    EXPECT_EQ(w->fixedSteps, 50);   // no physics steps
    EXPECT_EQ(w->gameWaits, 2);     // game-time waits stand still
    EXPECT_EQ(w->invoked, 1);       // delayed calls too
    EXPECT_EQ(w->realWaits, 6);     // real-time waits go on
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.0f);

    Time::SetTimeScale(1);
    // Twelve frames are 0.2 s of game time, enough for the 0.1 s call that was held while the
    // scale was zero.
    Frames(12);
    EXPECT_EQ(w->invoked, 2);
}

TEST_F(RoutineTest, DelayedCallsRunAfterRoutinesAndBeforeLateUpdate) {
    Frames(1);
    // The first entry switches on the notes in Update and LateUpdate.
    w->order = {"start"};
    w->Invoke("NoteInvoke", 0.0f);        // due in the next frame, like the routine
    w->StartRoutine(w->NoteRoutine());
    Frames(1);
    EXPECT_EQ(w->order, (std::vector<std::string>{"start", "Update", "routine", "invoke", "LateUpdate"}));
}

TEST_F(RoutineTest, StoppedByNameNeverResumesOthersGoOn) {
    w->StartRoutine(w->FrameLoop(), "frames");
    w->StartRoutine("GameLoop");
    Frames(3);
    EXPECT_EQ(w->frames, 3);
    // Stops by the label given at the start; GameLoop carries another name and goes on.
    w->StopRoutines("frames");
    Frames(60);
    EXPECT_EQ(w->frames, 3);
    EXPECT_GT(w->gameWaits, 0);
}

TEST_F(RoutineTest, DestroyedOwnerNeverResumes) {
    w->StartRoutine(w->FrameLoop(), "frames");
    Frames(2);
    engine->Destroy(&w->Object());
    Frames(1);   // destroyed at the end of this frame
    // Asks the engine, not w, because the component has gone with its object.
    EXPECT_EQ(engine->RoutineCount(), 0u);
}

TEST_F(RoutineTest, DeactivatedObjectStopsItsRoutines) {
    w->StartRoutine(w->FrameLoop(), "frames");
    Frames(2);
    w->Object().SetActive(false);
    // Switching back on does not revive the routine: deactivation ended it for good, even with no
    // frame in between.
    w->Object().SetActive(true);
    const int before = w->frames;
    Frames(5);
    EXPECT_EQ(w->frames, before);
}

TEST_F(RoutineTest, EndOfFrameAndOperationWaits) {
    auto op = std::make_shared<AsyncOperation>();
    w->StartRoutine(w->EndLoop());
    w->StartRoutine(w->WaitOp(op));
    Frames(3);
    EXPECT_EQ(w->endOfFrames, 1);
    EXPECT_EQ(w->frames, 0);
    // Marking the operation done does not resume the waiter by itself; the next frame does.
    op->MarkDone();
    Frames(1);
    EXPECT_EQ(w->frames, 1);
}

TEST_F(RoutineTest, FaultInRoutineIsLoggedOnceAndEndsIt) {
    w->StartRoutine(w->Faulty());
    Frames(3);
    // A single error over three frames shows that the routine was not resumed after its fault.
    // Started without a label, it is reported as "Waiter.routine".
    EXPECT_EQ(Errors("Waiter.routine on 'W': a reference to SceneObject is empty"), 1);
    EXPECT_EQ(engine->RoutineCount(), 0u);
}

TEST_F(RoutineTest, FixedStepsAreCappedPerFrame) {
    Frames(1, 1.0f);   // a stall: delta is capped at 1/3 s and steps at 8
    // The capped delta of 1/3 s would hold 16 steps of 0.02 s, so it is the limit of 8 that
    // decides here.
    EXPECT_EQ(w->fixedSteps, 8);
    EXPECT_NEAR(Time::UnscaledDeltaTime(), 1.0f / 3.0f, 1e-6);
}

namespace {
class Listener : public Behaviour {
public:
    int hits = 0;
    Notification* n = nullptr;
    Listener* other = nullptr;
    Listener* added = nullptr;   // added once, by the first RemoveOther
    void Hit() { ++hits; }
    void RemoveOther() {
        ++hits;
        n->Remove(other, &Listener::Hit);
        // The exchange empties the pointer while passing on its old value, so a second raise does
        // not add D again.
        if (added) n->Add(std::exchange(added, nullptr), &Listener::Hit);
    }
    static void Describe(TypeBuilder<Listener>& t) {
        t.Operation("Hit", &Listener::Hit);
        t.Operation("RemoveOther", &Listener::RemoveOther);
    }
};
DT_REGISTER_COMPONENT(Listener)
} // namespace

TEST_F(EngineTest, NotificationRaisesTheSnapshotTakenWhenItBegins) {
    Notification n;
    auto* a = engine->CreateObject("A")->AddComponent<Listener>();
    auto* b = engine->CreateObject("B")->AddComponent<Listener>();
    auto* c = engine->CreateObject("C")->AddComponent<Listener>();
    auto* d = engine->CreateObject("D")->AddComponent<Listener>();
    a->n = &n;
    a->other = b;
    a->added = d;
    n.Add(a, &Listener::RemoveOther);   // removes B and adds D while the raise runs
    n.Add(b, &Listener::Hit);
    n.Add(c, &Listener::Hit);
    n.Raise();
    EXPECT_EQ(b->hits, 1);   // removed during the raise, still ran
    EXPECT_EQ(c->hits, 1);
    EXPECT_EQ(d->hits, 0);   // added during the raise: from the next one on
    // Three handlers, less B, plus D. The second raise then runs A, C and D, and A's repeated
    // removal of B changes nothing.
    EXPECT_EQ(n.Count(), 3);
    n.Raise();
    EXPECT_EQ(a->hits, 2);
    EXPECT_EQ(b->hits, 1);
    EXPECT_EQ(c->hits, 2);
    EXPECT_EQ(d->hits, 1);
    n.Clear();

    // Remove takes one occurrence; a snapshot keeps the set of its moment.
    n.Add(b, &Listener::Hit);
    n.Add(b, &Listener::Hit);
    // The snapshot is a callable with its own list: it still calls B twice after one Remove and a
    // Clear.
    auto snap = n.Snapshot();
    n.Remove(b, &Listener::Hit);
    EXPECT_EQ(n.Count(), 1);
    n.Clear();
    b->hits = 0;
    snap();
    EXPECT_EQ(b->hits, 2);

    // A handler whose target is gone is skipped.
    n.Add(b, &Listener::Hit);
    // The handler stays registered while its target goes, so the raise below has to notice that by
    // itself. B must not be read after this.
    engine->DestroyImmediate(&b->Object());
    n.Raise();
    EXPECT_EQ(Errors(), 0);
}

TEST(RandomTest, RangesAndDeterminism) {
    Random::Seed(7);
    std::vector<int> first;
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(3, 6);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 6);   // exclusive top
        sawLow |= v == 3;
        // The highest possible value is 5. With 2000 draws over three values, missing either end
        // is practically impossible.
        sawHigh |= v == 5;
        if (i < 10) first.push_back(v);
        float f = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(Random::Range(5, 5), 5);
    // An empty or reversed range gives its first argument.
    EXPECT_EQ(Random::Range(5, 2), 5);
    // The width of this range, 2^32 - 1, does not fit an int, so the span must not be computed in
    // one.
    EXPECT_EQ(Random::Range(INT32_MIN, INT32_MAX) < INT32_MAX, true);
    Random::Seed(7);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Random::Range(3, 6), first[static_cast<size_t>(i)]);
        // The float draw is repeated too, because both kinds advance the same generator; without
        // it the integers would fall out of step.
        Random::Range(-1.0f, 1.0f);
    }
}
