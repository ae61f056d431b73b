#include "game/audio/TrafficHorn.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/SafeMath.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/stock/CarAI.h"

namespace dt {

void TrafficHorn::Describe(TypeBuilder<TrafficHorn>& type) {
    type.Field("driver", &TrafficHorn::driver);
    type.Field("source", &TrafficHorn::source, Required);
    type.Field("hornClip", &TrafficHorn::hornClip, Required);
    type.Field("patience", &TrafficHorn::patience);
    type.Field("pause", &TrafficHorn::pause);
    type.Field("blockedFor", &TrafficHorn::blockedFor);
    type.Field("honks", &TrafficHorn::honks);
}
DT_REGISTER_COMPONENT(TrafficHorn)

void TrafficHorn::OnCreate() {
    if (!driver) driver = GetComponent<CarAI>();
}

void TrafficHorn::Update() {
    const float dt = Time::DeltaTime();
    quiet_ = quiet_ > dt ? quiet_ - dt : 0.0f;
    if (!driver->obstacleAhead) {
        blockedFor = 0.0f;
        return;
    }
    blockedFor += dt;
    if (blockedFor < patience || quiet_ > 0.0f || !hornClip) return;
    source->PlayOneShot(hornClip);
    honks = SaturatingAdd(honks, 1);
    quiet_ = pause;
}

} // namespace dt
