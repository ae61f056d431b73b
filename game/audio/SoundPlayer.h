#pragma once
// The second variant of the sound manager: the same fields and operations as VRAudioPlayer, but
// every one-shot plays on a child object "OneShotObject_<clip name>" that goes once the clip has
// played, and a second clip of a name already loaded ends the loading with an error.
#include "game/audio/VRAudioPlayer.h"

namespace dt {

class SoundPlayer : public SoundManagerBase {
public:
    static inline Ref<SoundPlayer> Instance;   // the manager created last
    static void Describe(TypeBuilder<SoundPlayer>& type);

protected:
    void SetInstance() override { Instance = this; }
    void PlayOneShot(const std::shared_ptr<SoundClip>& requested, const std::shared_ptr<SoundClip>& loaded) override;
    bool DuplicateNameIsError() const override { return true; }

private:
    void CreateOneShotObject(const std::shared_ptr<SoundClip>& clip, const std::string& postfix);
};

} // namespace dt
