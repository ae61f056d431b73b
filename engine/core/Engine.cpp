/*
 * Owns the scene objects and drives them: it delivers creation, enabling, frame and destruction
 * callbacks, and runs hooks, routines and delayed calls between them. Objects, behaviours and
 * callback lists are arrays in which each entry's owner remembers its index. Destruction runs the
 * callbacks, kills the handles and leaves null entries; Compact later frees the memory and closes
 * the gaps. Frame fixes the order of all this, and callbacks may create or destroy objects at
 * nearly any point, so loops hold handles or indices rather than iterators.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/ObjectCopier.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

namespace dt {
namespace {
Engine* g_current = nullptr;
// Longest step one frame may take: a two-second stall advances the clocks by a third of a second.
constexpr float kMaxDelta = 1.0f / 3.0f;
constexpr int kMaxFixedSteps = 8;
} // namespace

// Engines nest like a stack: the new one becomes current and the destructor puts the previous one
// back, so they must be destroyed in reverse order of creation.
Engine::Engine() : previous_(g_current) {
    g_current = this;
    // A nested engine (the checker's scratch engine) leaves the running clock alone.
    if (!previous_) Time::S() = Time::State{};
}

Engine::~Engine() {
    // Quit: every object gets its OnDisable and OnDestroy, then the services go.
    for (SceneObject* root : Roots()) DestroyTree(root);
    graveyard_.clear();
    objects_.clear();
    // Comes after the objects are gone and before the services go, so what the routines hold is
    // released while the services still exist.
    routines_.DestroyAll();
    Log::FlushRepeats(true);
    for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) {
        // Out of the slots first: a service going away no longer finds itself, nor those gone before.
        serviceSlots_[it->slot] = nullptr;
        services_.erase(it->key);
    }
    g_current = previous_;
}

// The counter is shared by all engines in the process, so a slot number means the same service
// type in each. Only uniqueness matters, hence the relaxed order.
std::size_t Engine::NewServiceSlot() {
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void Engine::SetServiceSlot(std::size_t slot, EngineService* service) {
    // Numbers are handed out process-wide, so this engine may skip some; the gaps are filled with
    // null.
    if (slot >= serviceSlots_.size()) serviceSlots_.resize(slot + 1, nullptr);
    serviceSlots_[slot] = service;
}

Engine& Engine::Current() { return *g_current; }
bool Engine::HasCurrent() { return g_current != nullptr; }

const char* OperationArg::KindName(Kind kind) {
    switch (kind) {
    case Kind::Number: return "a number";
    case Kind::Flag: return "a flag";
    case Kind::Text: return "a text";
    case Kind::None: break;
    }
    return "nothing";
}

bool Engine::CallOperation(Component& c, const std::string& operation) { return CallOperation(c, operation, {}); }

// Runs an operation by name, or starts the routine of that name when a behaviour has no such
// operation. An argument passed to an operation that takes none is ignored. False is returned
// after an error line for an unknown name or a kind that does not fit.
bool Engine::CallOperation(Component& c, const std::string& operation, const OperationArg& argument) {
    const TypeInfo* type = c.Type();
    const TypeInfo::Operation* op = type ? type->FindOperation(operation) : nullptr;
    if (op && op->argument != OperationArg::Kind::None) {
        OperationArg a = argument;
        using K = OperationArg::Kind;
        // Flags and numbers convert into each other: 0.5 gives false, 0.6 gives true, and true
        // gives 1. Text converts to neither, and a missing argument stays None, so both fail the
        // check below.
        if (op->argument == K::Flag && a.kind == K::Number) a = OperationArg::Flag(a.number > 0.5f);
        else if (op->argument == K::Number && a.kind == K::Flag) a = OperationArg::Number(a.flag ? 1.0f : 0.0f);
        if (a.kind != op->argument) {
            Log::Error(fmt::format("{}.{} on '{}': takes {}, got {}", c.TypeName(), operation, c.Path(),
                                   OperationArg::KindName(op->argument), OperationArg::KindName(a.kind)));
            return false;
        }
        return Guard(&c, operation, [&] { op->callWith(c, a); });
    }
    if (!op) {
        if (c.IsBehaviour()) {
            for (const TypeInfo* t = type; t; t = t->Base())
                if (t->FindRoutine(operation)) {
                    static_cast<Behaviour&>(c).StartRoutine(operation);
                    return true;
                }
        }
        Log::Error(fmt::format("{} on '{}' has no operation '{}'", c.TypeName(), c.Path(), operation));
        return false;
    }
    return Guard(&c, operation, [&] { op->call(c); });
}

unsigned Engine::ListBit(CallList list) {
    // Indexed by CallList, so the order here must follow its enumerators.
    constexpr unsigned bits[] = {Behaviour::kFixedUpdateList, Behaviour::kUpdateList, Behaviour::kLateUpdateList};
    return bits[list];
}

namespace {
constexpr size_t kPrefetchAhead = 8;
constexpr size_t kPrefetchFrom = 4096;
}

// Runs one callback over the entries present at the start. The list may grow during the pass but
// does not shrink: destruction nulls entries, and pruning waits until dispatching_ is back at
// zero, so that nested passes keep their indices too.
template <class Call>
void Engine::Dispatch(CallList list, Call call, std::string_view name) {
    // Behaviours added meanwhile wait for the next pass; destroyed ones are null or not ticking.
    // The list is indexed afresh on each turn, as a callback may make it grow.
    std::vector<CallEntry>& calls = callLists_[list];
    const size_t n = calls.size();
    const std::uint64_t before = Behaviour::notOverriddenCalls_;
    ++dispatching_;
    auto run = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            // A copy, because a callback that adds a behaviour may reallocate the list.
            const CallEntry e = calls[i];
            if (!e.Ticking()) continue;
            Behaviour* b = e.Get();
            Guard(b, name, [&] { call(b); });
        }
    };
    // In a long list the behaviours are spread past the near caches: the pass asks for the one a
    // few places on before it calls this one. A short list stays cached and runs plainly.
    size_t i = 0;
    // With 5000 entries this loop runs 0 to 4991, each time prefetching the entry eight places on;
    // the final call runs the last eight, which have nothing further to prefetch.
    if (n >= kPrefetchFrom)
        for (; i + kPrefetchAhead < n; ++i) {
            __builtin_prefetch(calls[i + kPrefetchAhead].Get());
            run(i, i + 1);
        }
    run(i, n);
    --dispatching_;
    if (Behaviour::notOverriddenCalls_ != before && !dispatching_) DropNotOverriding(list);
}

// Closes up one list in place, keeping the order and dropping both null entries and behaviours
// whose bit is set. A dropped behaviour keeps its old callSlot_, which may now be another's index;
// code that uses callSlot_ must therefore check that the entry is really its own.
void Engine::DropNotOverriding(CallList list) {
    std::vector<CallEntry>& calls = callLists_[list];
    const unsigned bit = ListBit(list);
    size_t w = 0;
    for (size_t r = 0; r < calls.size(); ++r)
        if (Behaviour* b = calls[r].Get(); b && !(b->notOverridden_ & bit)) {
            b->callSlot_[list] = w;
            calls[w++] = calls[r];
        }
    calls.resize(w);
}

// ---------------------------------------------------------------- objects

void Engine::RegisterObject(std::unique_ptr<SceneObject> obj) {
    // slot_ must equal the index in objects_: DestroyTree finds the owning pointer through it, and
    // Compact renews it.
    obj->slot_ = objects_.size();
    objects_.push_back(std::move(obj));
}

SceneObject* Engine::CreateObject(const std::string& name, Transform* parent) {
    auto obj = std::make_unique<SceneObject>(*this, name);
    SceneObject* raw = obj.get();
    RegisterObject(std::move(obj));
    if (parent) {
        raw->transform_->SetParent(parent, false);
        raw->RefreshActiveInHierarchy(false);
    }
    return raw;
}

void Engine::OnComponentAttached(Component& c, bool runCallbacks) {
    if (!c.IsBehaviour()) return;
    auto& b = static_cast<Behaviour&>(c);
    b.slot_ = behaviours_.size();
    behaviours_.push_back(&b);
    // Which callbacks the class overrides is not known yet, so the behaviour enters every list;
    // the first call that reaches a default body gets it pruned from that one.
    for (int l = 0; l < CallListCount; ++l) {
        b.callSlot_[l] = callLists_[l].size();
        callLists_[l].push_back(CallEntry::Of(&b));
    }
    if (runCallbacks) RefreshBehaviour(b);
}

// Brings a behaviour's state in line with its flags and its object, sending OnCreate, OnEnable or
// OnDisable only on a change. Flags are set before each callback, so a nested call from inside it
// sees the new state and does not deliver it twice.
void Engine::RefreshBehaviour(Behaviour& b, bool allowCreate) {
    SceneObject& obj = b.Object();
    const Handle self = b.GetHandle();
    // A callback may destroy its own behaviour. The memory stays until Compact, but the handle no
    // longer resolves, which ends the work here.
    auto alive = [&] { return HandleTable::Resolve(self) == &b; };
    if (obj.activeInHierarchy_ && !b.destroying_ && !b.created_) {
        if (!allowCreate) return;
        b.created_ = true;
        Guard(&b, "OnCreate", [&] { b.OnCreate(); });
        if (!alive()) return;
    }
    // Worked out after OnCreate, so a behaviour that disables itself there gets no OnEnable.
    const bool want = b.created_ && b.enabled_ && obj.activeInHierarchy_ && !b.destroying_;
    if (want && !b.live_) {
        b.live_ = true;
        MarkTicking(b);
        // Being disabled and enabled again before its first tick queues it twice; RunStarts skips
        // the second entry through started_.
        if (!b.started_) pendingStart_.push_back(self);
        Guard(&b, "OnEnable", [&] { b.OnEnable(); });
    } else if (!want && b.live_) {
        b.live_ = false;
        MarkTicking(b);
        Guard(&b, "OnDisable", [&] { b.OnDisable(); });
        // Disabling the behaviour alone leaves its routines running; they stop only when the
        // object is inactive in the hierarchy.
        if (alive() && !obj.activeInHierarchy_) routines_.Stop(b, nullptr);
    }
}

// Two passes over a batch: each OnCreate runs before the first OnEnable of the second pass, so an
// OnEnable can rely on its neighbours being created. Handles are gathered first, since callbacks
// may add or destroy components.
void Engine::RunCreationCallbacks(const std::vector<SceneObject*>& objects) {
    std::vector<Handle> list;
    for (SceneObject* o : objects)
        for (const auto& c : o->Components())
            if (c->IsBehaviour()) list.push_back(c->GetHandle());
    for (Handle h : list) {
        auto* b = static_cast<Behaviour*>(HandleTable::Resolve(h));
        if (!b || b->created_ || b->destroying_ || !b->Object().activeInHierarchy_) continue;
        b->created_ = true;
        Guard(b, "OnCreate", [&] { b->OnCreate(); });
    }
    for (Handle h : list)
        if (auto* b = static_cast<Behaviour*>(HandleTable::Resolve(h))) RefreshBehaviour(*b, false);
}

// Slots are null between a destruction and the next Compact, so each scan of objects_ has to test
// for that. The result follows the order of objects_, which compaction preserves.
std::vector<SceneObject*> Engine::Roots() const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (o && !o->destroyed_ && !o->transform_->Parent()) out.push_back(o.get());
    return out;
}

std::vector<SceneObject*> Engine::Objects() const {
    std::vector<SceneObject*> out;
    out.reserve(objects_.size());
    for (const auto& o : objects_)
        if (o && !o->destroyed_) out.push_back(o.get());
    return out;
}

SceneObject* Engine::Find(std::string_view path) const { return Transform::FindFromRoots(Roots(), path); }

std::vector<SceneObject*> Engine::FindWithTag(const std::string& tag) const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (o && !o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

void Engine::KeepAcrossLoads(SceneObject* obj) {
    if (!obj) return;
    // The flag lives on the root because ClearScene looks only at roots. Everything below a kept
    // root is kept with it, including objects attached later.
    SceneObject& root = obj->transform_->Root().Object();
    if (&root != obj) Log::Warning("KeepAcrossLoads on '" + obj->Path() + "': kept its root '" + root.Name() + "'");
    root.keepAcrossLoads_ = true;
}

bool Engine::IsKeptAcrossLoads(const SceneObject* obj) const {
    return obj && const_cast<SceneObject*>(obj)->transform_->Root().Object().keepAcrossLoads_;
}

// Only queues the object; its callbacks run in FlushDestroyed. A delay counts in game time, and
// the timed entry holds a handle because the object may be gone by then. A delay of zero or less
// means the end of this frame.
void Engine::Destroy(SceneObject* obj, float delay) {
    if (!obj || obj->destroyed_) return;
    if (delay > 0.0f) {
        timedDestroy_.push_back({obj->GetHandle(), Time::GameTimeExact() + delay});
        return;
    }
    pendingDestroy_.push_back(obj);
}

void Engine::Destroy(Component* c) {
    if (!c || c->destroying_) return;
    if (dynamic_cast<Transform*>(c)) {
        Log::Error("Destroy on '" + c->Path() + "': a transform cannot be removed from its object");
        return;
    }
    pendingComponentDestroy_.push_back(c);
}

void Engine::DestroyImmediate(SceneObject* obj) {
    if (!obj || obj->destroyed_) return;
    DestroyTree(obj);
}

void Engine::DestroyImmediate(Component* c) {
    if (!c || c->destroying_ || dynamic_cast<Transform*>(c)) return;
    DestroyComponentNow(c);
}

// Lists a parent before its children; DestroyTree walks the result backwards to release children
// first.
void Engine::CollectTree(SceneObject* obj, std::vector<SceneObject*>& out) const {
    out.push_back(obj);
    for (Transform* child : obj->transform_->Children()) CollectTree(&child->Object(), out);
}

void Engine::DestroyTree(SceneObject* root) {
    if (!root || root->destroyed_) return;
    std::vector<SceneObject*> tree;
    CollectTree(root, tree);
    std::vector<Behaviour*> bs;
    for (SceneObject* o : tree) {
        // The whole tree is marked before any callback runs, so a callback that destroys another
        // part of it returns at once instead of starting a second teardown.
        o->destroyed_ = true;
        for (const auto& c : o->components_) {
            c->destroying_ = true;
            if (c->IsBehaviour()) bs.push_back(static_cast<Behaviour*>(c.get()));
        }
    }
    // Runs while the tree is still linked, so OnDisable and OnDestroy can still reach parents and
    // children.
    RetireBehaviours(bs);
    if (Transform* parent = root->transform_->Parent()) {
        auto& siblings = parent->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), root->transform_), siblings.end());
        root->transform_->parent_ = nullptr;
        root->transform_->Changed();
    }
    // Children before parents. Memory is freed at the end of the frame, so a callback that
    // destroyed its own object can still return safely; handles die now.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        SceneObject* o = *it;
        if (o->slot_ < objects_.size() && objects_[o->slot_].get() == o) {
            for (auto& c : o->components_) c->ReleaseHandle();
            o->ReleaseHandle();
            graveyard_.push_back(std::move(objects_[o->slot_]));
        }
    }
    needsCompact_ = true;
}

// Three passes: with behaviours A and B, both get OnDisable before either gets OnDestroy, and only
// then are they taken out of the engine. Routines and delayed calls are cancelled last, so those
// started by these callbacks go too.
void Engine::RetireBehaviours(const std::vector<Behaviour*>& bs) {
    for (Behaviour* b : bs)
        if (b->live_) {
            b->live_ = false;
            MarkTicking(*b);
            Guard(b, "OnDisable", [&] { b->OnDisable(); });
        }
    for (Behaviour* b : bs)
        if (b->created_) Guard(b, "OnDestroy", [&] { b->OnDestroy(); });
    for (Behaviour* b : bs) {
        routines_.Stop(*b, nullptr);
        routines_.CancelInvokes(*b, nullptr);
        if (b->slot_ < behaviours_.size() && behaviours_[b->slot_] == b) {
            // Set to null, not erased: erasing would shift the indices that other behaviours hold
            // in slot_.
            behaviours_[b->slot_] = nullptr;
        }
        for (int l = 0; l < CallListCount; ++l) {
            auto& calls = callLists_[l];
            if (b->callSlot_[l] < calls.size() && calls[b->callSlot_[l]].Get() == b) calls[b->callSlot_[l]] = CallEntry{};
        }
    }
}

void Engine::DestroyComponentNow(Component* c) {
    SceneObject& obj = c->Object();
    c->destroying_ = true;
    if (c->IsBehaviour()) RetireBehaviours({static_cast<Behaviour*>(c)});
    // Searched only after the callbacks, which may have added or removed components and so
    // invalidated an earlier iterator.
    auto& comps = obj.components_;
    for (auto it = comps.begin(); it != comps.end(); ++it)
        if (it->get() == c) {
            (*it)->ReleaseHandle();
            componentGraveyard_.push_back(std::move(*it));
            comps.erase(it);
            break;
        }
    needsCompact_ = true;
}

void Engine::ClearScene() {
    RunHooks(HookPoint::SceneUnload);
    for (SceneObject* root : Roots())
        if (!root->keepAcrossLoads_) DestroyTree(root);
    // Entries of kept objects stay and still fall due; the others would resolve to nothing.
    timedDestroy_.erase(std::remove_if(timedDestroy_.begin(), timedDestroy_.end(),
                                       [](const TimedDestroy& t) { return !HandleTable::Resolve(t.object); }),
                        timedDestroy_.end());
}

void Engine::FlushDestroyed() {
    const double now = Time::GameTimeExact();
    for (auto& t : timedDestroy_)
        if (t.due <= now) {
            if (auto* o = static_cast<SceneObject*>(HandleTable::Resolve(t.object))) pendingDestroy_.push_back(o);
            // An empty handle, with generation 0, marks the entry as handled for the removal
            // below.
            t.object = Handle{};
        }
    timedDestroy_.erase(std::remove_if(timedDestroy_.begin(), timedDestroy_.end(),
                                       [](const TimedDestroy& t) { return t.object.generation == 0; }),
                        timedDestroy_.end());
    // Destroy callbacks may destroy more: loop until nothing is pending.
    while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
        // The queues are turned into handles and emptied before any callback runs, because
        // callbacks push to them again. An object queued twice is destroyed once: its second
        // handle no longer resolves.
        std::vector<Handle> objs;
        for (SceneObject* o : pendingDestroy_) objs.push_back(o->GetHandle());
        std::vector<Handle> comps;
        for (Component* c : pendingComponentDestroy_) comps.push_back(c->GetHandle());
        pendingDestroy_.clear();
        pendingComponentDestroy_.clear();
        for (Handle h : comps)
            if (auto* c = static_cast<Component*>(HandleTable::Resolve(h)); c && !c->destroying_) DestroyComponentNow(c);
        for (Handle h : objs)
            if (auto* o = static_cast<SceneObject*>(HandleTable::Resolve(h))) DestroyTree(o);
    }
}

// Frees what was destroyed and closes the gaps in order: objects A, null, C become A, C, and C's
// slot_ goes from 2 to 1. The graveyards are emptied even when no gap needs closing.
void Engine::Compact() {
    routines_.Purge();
    graveyard_.clear();
    componentGraveyard_.clear();
    if (!needsCompact_) return;
    needsCompact_ = false;
    size_t w = 0;
    for (size_t r = 0; r < objects_.size(); ++r)
        if (objects_[r]) {
            objects_[r]->slot_ = w;
            if (w != r) objects_[w] = std::move(objects_[r]);
            ++w;
        }
    objects_.resize(w);
    w = 0;
    for (size_t r = 0; r < behaviours_.size(); ++r)
        if (behaviours_[r]) {
            behaviours_[r]->slot_ = w;
            behaviours_[w++] = behaviours_[r];
        }
    behaviours_.resize(w);
    // A pass that is running keeps its indices; the lists close up at the next compaction.
    if (!dispatching_)
        for (int l = 0; l < CallListCount; ++l) DropNotOverriding(static_cast<CallList>(l));
}

// ---------------------------------------------------------------- copies

SceneObject* Engine::Instantiate(SceneObject& original, Transform* parent) {
    return Instantiate(original, original.transform_->Position(), original.transform_->Rotation(), parent);
}

SceneObject* Engine::Instantiate(SceneObject& original, const Vector3& position, const Quaternion& rotation,
                                 Transform* parent) {
    return ObjectCopier(*this).Copy(original, position, rotation, parent);
}

// ---------------------------------------------------------------- hooks

int Engine::AddHook(HookPoint point, std::function<void()> fn) {
    hooks_.push_back({nextHookId_, point, std::move(fn)});
    return nextHookId_++;
}

void Engine::RemoveHook(int id) {
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [id](const Hook& h) { return h.id == id; }),
                 hooks_.end());
}

void Engine::RunHooks(HookPoint point) {
    // The size is read on each turn, so a hook added for the same point during the run is still
    // called in it.
    for (size_t i = 0; i < hooks_.size(); ++i)
        if (hooks_[i].point == point) {
            auto fn = hooks_[i].fn;   // a hook may add hooks
            fn();
        }
}

// ---------------------------------------------------------------- the frame

void Engine::MarkTicking(const Behaviour& b) {
    const bool ticks = b.live_ && b.started_;
    for (int l = 0; l < CallListCount; ++l)
        if (b.callSlot_[l] < callLists_[l].size() && callLists_[l][b.callSlot_[l]].Get() == &b)
            callLists_[l][b.callSlot_[l]].SetTicking(ticks);
}


void Engine::RunStarts() {
    // Only behaviours that went live since the last frame; a Start may enable more, which
    // start next frame.
    std::vector<Handle> list;
    list.swap(pendingStart_);
    for (Handle h : list) {
        auto* b = static_cast<Behaviour*>(HandleTable::Resolve(h));
        // One that was disabled before its turn is dropped here; RefreshBehaviour queues it again
        // when it is next enabled, as started_ is still false.
        if (!b || !b->live_ || b->started_) continue;
        b->started_ = true;
        // Start runs before the fixed steps and Update, so a behaviour started here already gets
        // both in this frame.
        MarkTicking(*b);
        Guard(b, "Start", [&] { b->Start(); });
    }
}

void Engine::Frame(float realDelta) {
    inFrame_ = true;
    auto& t = Time::S();
    // 1. input and scene swap
    RunHooks(HookPoint::FrameStart);
    // 2. time
    if (!std::isfinite(realDelta) || realDelta < 0.0f) realDelta = 0.0f;
    t.unscaledDeltaTime = std::min(realDelta, kMaxDelta);
    t.deltaTime = t.unscaledDeltaTime * t.timeScale;
    t.gameTime += t.deltaTime;
    t.realTime += t.unscaledDeltaTime;
    ++t.frameCount;
    // 3. first ticks
    RunStarts();
    // 4. fixed steps
    t.fixedAccumulator += t.deltaTime;
    int steps = 0;
    const double fixed = t.fixedDeltaTime;
    // The small tolerance lets a sum that rounding left just short of a step still count. With a
    // step of 0.02 and a delta of 0.05, two steps run and 0.01 is carried over.
    while (t.fixedAccumulator + 1e-9 >= fixed && steps < kMaxFixedSteps) {
        t.inFixedStep = true;
        Dispatch(FixedUpdateList, [](Behaviour* b) { b->FixedUpdate(); }, "FixedUpdate");
        RunHooks(HookPoint::FixedStep);
        t.inFixedStep = false;
        t.fixedAccumulator -= fixed;
        ++steps;
    }
    // With a step of 0.02 and a delta of 1/3, eight steps use 0.16 and the remaining 0.173 is cut
    // to 0.02; the rest of the time is dropped for the fixed steps.
    if (t.fixedAccumulator > fixed) t.fixedAccumulator = fixed;   // do not spiral after a stall
    // 5. Update, routines, delayed calls
    Dispatch(UpdateList, [](Behaviour* b) { b->Update(); }, "Update");
    routines_.Resume(false);
    routines_.RunInvokes();
    RunHooks(HookPoint::AfterUpdate);
    // 6. LateUpdate, render, end of frame, destruction
    Dispatch(LateUpdateList, [](Behaviour* b) { b->LateUpdate(); }, "LateUpdate");
    RunHooks(HookPoint::Render);
    routines_.Resume(true);
    RunHooks(HookPoint::EndOfFrame);
    // Comes after rendering and the end-of-frame hooks, so an object queued by Destroy during the
    // frame is still there for both.
    FlushDestroyed();
    Log::FlushRepeats();
    inFrame_ = false;
    // Must follow FlushDestroyed: the pending queues hold raw pointers, and this call frees the
    // memory behind them.
    Compact();
}

void Engine::RunFrames(int count, float delta) {
    for (int i = 0; i < count; ++i) Frame(delta);
}

} // namespace dt
