#include "game/audio/VRAudioPlayer.h"

#include <fmt/format.h>

#include "engine/audio/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Statics.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace dt {

void VRAudioPlayer::Describe(TypeBuilder<VRAudioPlayer>& type) { DescribeFields(type); }
DT_REGISTER_COMPONENT(VRAudioPlayer)
DT_STATIC_RESET(VRAudioPlayer::Instance.Reset(); SoundManagerBase::resourceLoader = nullptr)

std::vector<SoundAsset> SoundManagerBase::LoadFolder(const std::string& folder) {
    if (resourceLoader) return resourceLoader(folder);
    std::vector<SoundAsset> assets;
    for (const std::string& path : Resources::AssetPathsIn(folder)) {
        std::string error;
        assets.push_back({path, SoundClip::LoadAsset(path, error)});
    }
    return assets;
}

void SoundManagerBase::OnCreate() {
    // The manager's own object always carries an audio source.
    if (!GetComponent<AudioSource>()) Object().AddComponent<AudioSource>();
    SetInstance();
    GetAllSounds();
}

void SoundManagerBase::GetAllSounds() {
    const std::vector<SoundAsset> assets = LoadFolder("Sounds");
    if (assets.empty()) {
        Log::Warning("Can't find sounds in dir _assets/Resources/Sounds_!");
        return;
    }
    for (const SoundAsset& asset : assets) {
        if (!asset.clip) {
            Log::Error(fmt::format("{}.GetAllSounds on '{}': '{}' is not a sound clip", TypeName(), Path(), asset.path));
            return;
        }
        const std::string& name = asset.clip->Name();
        if (sounds.count(name)) {
            if (!DuplicateNameIsError()) continue;   // the first clip of a name wins
            Log::Error(fmt::format("{}.GetAllSounds on '{}': a second sound clip is named '{}'", TypeName(), Path(), name));
            return;
        }
        sounds.emplace(name, asset.clip);
    }
}

std::shared_ptr<SoundClip> SoundManagerBase::Lookup(const std::shared_ptr<SoundClip>& clip) const {
    if (!clip) {
        Log::Warning("Audioclip not attached to script");
        return nullptr;
    }
    auto it = sounds.find(clip->Name());
    if (it == sounds.end()) {
        Log::Warning("Can't find audioclip with name : " + clip->Name());
        return nullptr;
    }
    return it->second;
}

void SoundManagerBase::Update() {
    if (delayedLoopPlay > 0.0f && canStop) {
        delayedLoopPlay -= Time::DeltaTime();
        if (delayedLoopPlay <= 0.0f) {
            delayedLoopPlay = 0.0f;
            const std::shared_ptr<SoundClip> clip = delayedLoopClip;
            PlayLoopSound(clip, 0.0f, "");
        }
    }
}

void SoundManagerBase::PlaySound(const std::shared_ptr<SoundClip>& clip) {
    if (auto loaded = Lookup(clip)) PlayOneShot(clip, loaded);
}

void VRAudioPlayer::PlayOneShot(const std::shared_ptr<SoundClip>&, const std::shared_ptr<SoundClip>& loaded) {
    oneShotSoundsSource->PlayOneShot(loaded);
}

void SoundManagerBase::PlayLoopSound(const std::shared_ptr<SoundClip>& clip, float delay, const std::string& postfix) {
    const std::shared_ptr<SoundClip> loaded = Lookup(clip);
    if (!loaded) return;
    if (delay != 0.0f) {
        // A delayed loop always starts as the main loop; a new request replaces a pending one.
        delayedLoopClip = clip;
        delayedLoopPlay = delay;
        canStop = true;
        return;
    }
    if (!postfix.empty()) {
        CreateLoopObject(clip, postfix);
        return;
    }
    if (loopSoundSource->IsPlaying()) return;   // the running main loop keeps its clip
    loopSoundSource->clip = loaded;
    loopSoundSource->SetLoop(true);
    loopSoundSource->Play();
}

void SoundManagerBase::CreateLoopObject(const std::shared_ptr<SoundClip>& clip, const std::string& postfix) {
    Engine& engine = Object().GetEngine();
    // A second loop under a postfix that already plays replaces it, so no loop is left running
    // that StopLoopSound can no longer reach.
    if (auto it = loopObjectsList.find(postfix); it != loopObjectsList.end()) {
        if (SceneObject* old = it->second.Get()) {
            if (auto* source = old->GetComponent<AudioSource>()) source->Stop();
            engine.Destroy(old);
        }
        loopObjectsList.erase(it);
    }
    SceneObject* obj = engine.CreateObject("LoopSoundObject_" + postfix, &GetTransform());
    auto* source = obj->AddComponent<AudioSource>();
    source->clip = sounds.at(clip->Name());
    source->SetLoop(true);
    source->Play();
    loopObjectsList[postfix] = obj;
}

void SoundManagerBase::StopLoopSound(const std::string& postfix) {
    if (postfix.empty()) {
        loopSoundSource->Stop();
        loopSoundSource->SetLoop(false);
        loopSoundSource->clip.reset();
        if (canStop) CancelDelayed();
        return;
    }
    auto it = loopObjectsList.find(postfix);
    if (it == loopObjectsList.end()) return;
    if (SceneObject* obj = it->second.Get()) obj->GetEngine().Destroy(obj);
    loopObjectsList.erase(it);
}

void SoundManagerBase::StopDelayedSound() {
    if (canStop) CancelDelayed();
}

void SoundManagerBase::CancelDelayed() {
    delayedLoopClip.reset();
    canStop = false;
    delayedLoopPlay = 0.0f;
}

void SoundManagerBase::MuteSounds(bool flag) {
    for (const Ref<AudioSource>& source : sources) source->SetMute(flag);
}

void SoundManagerBase::SetLoopPitch(float value) { loopSoundSource->SetPitch(value); }

void SoundManagerBase::SetLoopVolume(float value) {
    loopSoundSource->SetVolume(value);
    for (const auto& [postfix, obj] : loopObjectsList)
        if (obj)
            if (auto* source = obj->GetComponent<AudioSource>()) source->SetVolume(value);
}

} // namespace dt
