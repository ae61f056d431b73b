/*
 * Records the car's pose during a checkpoint run and replays the kept run beside it. Update drives
 * everything: Begin loads the kept run when the clock goes live, each later update adds a pose and
 * moves the ghost, and End decides whether the new run replaces the kept one. Both runs are read
 * by the same game clock, so the ghost stands where the kept run was at that moment.
 */
#include "game/ghost/Ghost.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SafeMath.h"
#include "engine/render/MeshRenderer.h"
#include "engine/store/SaveStore.h"
#include "game/drive/BestScore.h"
#include "game/drive/VRGame.h"
#include "game/frontend/GameSettings.h"

namespace dt {
namespace {

// Without a settings object the ghost counts as wanted.
bool GhostWanted() { return !GameSettings::Instance || GameSettings::Instance->ghost; }

// See-through copies of the mesh renderers shown on `from` and below it, in the same places
// (not below `skip`: the guiding arrow rides on the car but is no part of it).
void CopyVisuals(Engine& engine, const SceneObject& from, SceneObject& to, float opacity, const SceneObject* skip) {
    for (const auto& c : from.Components()) {
        const auto* renderer = dynamic_cast<const MeshRenderer*>(c.get());
        if (!renderer || !renderer->Enabled()) continue;
        auto* copy = to.AddComponent<MeshRenderer>();
        // The mapping function returns each object it is given, so the copy refers to the same
        // objects as the original renderer.
        for (const FieldInfo* f : renderer->Type()->Fields()) f->Copy(*renderer, *copy, [](EngineObject* o) { return o; });
        copy->renderMode = BlendMode::Transparent;
        // The opacity scales the alpha already there: 1.0 becomes 0.35 at the default, and 0.5
        // becomes 0.175.
        copy->color.w *= opacity;
    }
    for (const Transform* child : from.GetTransform().Children()) {
        const SceneObject& part = child->Object();
        // Skipping a part skips everything below it too.
        if (!part.ActiveSelf() || &part == skip) continue;
        SceneObject* mirror = engine.CreateObject(part.Name(), &to.GetTransform());
        mirror->GetTransform().SetLocalPosition(child->LocalPosition());
        mirror->GetTransform().SetLocalRotation(child->LocalRotation());
        mirror->GetTransform().SetLocalScale(child->LocalScale());
        CopyVisuals(engine, part, *mirror, opacity, skip);
    }
}

} // namespace

void Ghost::Describe(TypeBuilder<Ghost>& type) {
    type.Field("Key", &Ghost::Key, Required);
    type.Field("opacity", &Ghost::opacity);
}

void Ghost::Update() {
    const VRGame* game = VRGame::Instance.Get();
    if (!game || game->gameType != GameType::Checkpoints) return;
    // The run is on from "go" (after the ignition delay and the countdown) until the game ends.
    const bool live = game->isStart && !(game->DelayStart() > 0.0f) && !(game->timerCountdown > 0.0f);
    // Begin comes before the Add below, so the update that starts a run also records its first
    // pose.
    if (live && !running_) Begin(*game);
    if (!running_) return;
    const Transform& car = game->carController->GetTransform();
    run_.Add(game->TimeInSeconds(), car.Position(), car.Rotation());
    if (SceneObject* ghost = car_.Get()) {
        ghost->SetActive(GhostWanted());
        const GhostPose pose = best_->At(game->TimeInSeconds());
        ghost->GetTransform().SetPosition(pose.position);
        ghost->GetTransform().SetRotation(pose.rotation);
    }
    // End comes after Add, so the final pose is in the run before it is judged and saved.
    if (!game->isStart) End(*game);
}

void Ghost::Begin(const VRGame& game) {
    running_ = true;
    run_.Clear();
    best_.reset();
    // The record is taken now, so a record saved during the run does not change what End compares
    // with.
    record_ = BestScore::Instance ? BestScore::Instance->bestScore : 0;
    const KeyValueStore& store = SaveStore::Current();
    if (store.HasKey(Key)) {
        std::string why;
        best_ = GhostRun::Decode(store.GetString(Key), why);
        if (!best_) Log::Warning("Ghost on '" + Path() + "': the kept run '" + Key + "' is damaged (" + why + "); it is ignored");
    }
    // The ghost car is built once and reused by later runs.
    if (best_ && !car_) BuildCar(game.carController->Object(), game.ArrowPointer ? &game.ArrowPointer->Object() : nullptr);
}

void Ghost::BuildCar(const SceneObject& car, const SceneObject* arrow) {
    Engine& engine = Object().GetEngine();
    SceneObject* root = engine.CreateObject("GhostCar", &Object().GetTransform());
    root->SetActive(false);   // dressed before it shows
    // The children keep their local transforms, so the root needs the car's own scale for the
    // sizes to match. Its position and rotation come from Update.
    root->GetTransform().SetLocalScale(car.GetTransform().LocalScale());
    CopyVisuals(engine, car, *root, opacity, arrow);
    root->SetActive(GhostWanted());
    car_ = root;
}

void Ghost::End(const VRGame& game) {
    running_ = false;
    // Beaten: no record yet, fewer whole seconds, or the same whole seconds in less time than
    // the kept run's.
    const float time = game.TimeInSeconds();
    const int32_t seconds = TruncToInt(time);
    // With a record of 60 and a kept run of 60.8 s, 59.9 s wins on whole seconds, 60.5 s wins the
    // tie and 60.9 s loses. A tie without a readable kept run does not count as beaten.
    const bool beaten = record_ == 0 || seconds < record_ || (seconds == record_ && best_ && time < best_->Duration());
    if (beaten && !run_.Empty()) SaveStore::Current().SetString(Key, run_.Encode());
}

DT_REGISTER_COMPONENT(Ghost)

} // namespace dt
