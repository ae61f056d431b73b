#pragma once
// The sound manager: one-shots, one main loop (the city noise of a drive), named loops on child
// objects, and a delayed start for the main loop. Every sound is asked for by its clip's name:
// the clip handed in only carries the name, and what plays is the clip of that name loaded at
// creation from the resource folder "Sounds".
//
// VRAudioPlayer plays one-shots on `oneShotSoundsSource` and keeps the first of two clips with
// the same name; SoundPlayer (SoundPlayer.h) plays each one-shot on its own short-lived child
// object and treats a repeated name as a loading error. Both share SoundManagerBase.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

// One asset found under a resource folder; `clip` is empty when the asset is not a sound clip.
struct SoundAsset {
    std::string path;
    std::shared_ptr<SoundClip> clip;
};

class SoundManagerBase : public Behaviour {
public:
    Ref<AudioSource> oneShotSoundsSource;   // where one-shots play (VRAudioPlayer)
    Ref<AudioSource> loopSoundSource;       // the main loop
    std::vector<Ref<AudioSource>> sources;  // what MuteSounds mutes and unmutes

    // Lists the assets of a resource folder in the engine's order. Empty: the engine's resource
    // folders (assets/Resources/<folder>). Tests put their own list here.
    static inline std::function<std::vector<SoundAsset>(const std::string& folder)> resourceLoader;
    static std::vector<SoundAsset> LoadFolder(const std::string& folder);

    void OnCreate() override;
    void Update() override;

    void PlaySound(const std::shared_ptr<SoundClip>& clip);
    // delay 0 starts now; any other delay (negative included) schedules the main loop. An empty
    // postfix means the main loop, any other a named loop.
    void PlayLoopSound(const std::shared_ptr<SoundClip>& clip, float delay, const std::string& postfix);
    void StopLoopSound(const std::string& postfix);
    void MuteSounds(bool flag);
    void SetLoopPitch(float value);
    void SetLoopVolume(float value);
    // Cancels a pending delayed loop; a loop that already started keeps playing.
    void StopDelayedSound();

    // Read access for tests and tools.
    const std::unordered_map<std::string, std::shared_ptr<SoundClip>>& Sounds() const { return sounds; }
    const std::map<std::string, Ref<SceneObject>>& LoopObjects() const { return loopObjectsList; }
    float DelayedLoopPlay() const { return delayedLoopPlay; }
    bool CanStop() const { return canStop; }

protected:
    template <class T>
    static void DescribeFields(TypeBuilder<T>& type) {
        type.template Field<Ref<AudioSource>>("oneShotSoundsSource", &T::oneShotSoundsSource, Required);
        type.template Field<Ref<AudioSource>>("loopSoundSource", &T::loopSoundSource, Required);
        type.template Field<std::vector<Ref<AudioSource>>>("sources", &T::sources, Required);
    }
    virtual void SetInstance() = 0;
    virtual void PlayOneShot(const std::shared_ptr<SoundClip>& requested, const std::shared_ptr<SoundClip>& loaded) = 0;
    // Whether a second clip of a name already loaded ends the loading (else it is skipped).
    virtual bool DuplicateNameIsError() const = 0;

private:
    // The loaded clip of the requested clip's name, or null after a warning.
    std::shared_ptr<SoundClip> Lookup(const std::shared_ptr<SoundClip>& clip) const;
    void CreateLoopObject(const std::shared_ptr<SoundClip>& clip, const std::string& postfix);
    void CancelDelayed();
    void GetAllSounds();

    std::unordered_map<std::string, std::shared_ptr<SoundClip>> sounds;   // clip name -> clip
    float delayedLoopPlay = 0.0f;   // seconds before the pending delayed loop starts; 0 if none
    std::shared_ptr<SoundClip> delayedLoopClip;
    bool canStop = false;           // a delayed loop was scheduled (stays set once it started)
    std::map<std::string, Ref<SceneObject>> loopObjectsList;   // named loops by postfix
};

class VRAudioPlayer : public SoundManagerBase {
public:
    static inline Ref<VRAudioPlayer> Instance;   // the manager created last
    static void Describe(TypeBuilder<VRAudioPlayer>& type);

protected:
    void SetInstance() override { Instance = this; }
    void PlayOneShot(const std::shared_ptr<SoundClip>& requested, const std::shared_ptr<SoundClip>& loaded) override;
    bool DuplicateNameIsError() const override { return false; }
};

} // namespace dt
