#include "game/audio/SoundPlayer.h"

#include "engine/core/Engine.h"
#include "engine/core/Statics.h"
#include "engine/core/Transform.h"

namespace dt {

void SoundPlayer::Describe(TypeBuilder<SoundPlayer>& type) { DescribeFields(type); }
DT_REGISTER_COMPONENT(SoundPlayer)
DT_STATIC_RESET(SoundPlayer::Instance.Reset())

void SoundPlayer::PlayOneShot(const std::shared_ptr<SoundClip>& requested, const std::shared_ptr<SoundClip>&) {
    CreateOneShotObject(requested, requested->Name());
}

// Plays the caller's clip itself (not the loaded one of that name) on a new child object, which
// the engine removes once the clip's length has passed.
void SoundPlayer::CreateOneShotObject(const std::shared_ptr<SoundClip>& clip, const std::string& postfix) {
    Engine& engine = Object().GetEngine();
    SceneObject* obj = engine.CreateObject("OneShotObject_" + postfix, &GetTransform());
    auto* source = obj->AddComponent<AudioSource>();
    source->PlayOneShot(clip);
    engine.Destroy(obj, clip->Length());
}

} // namespace dt
