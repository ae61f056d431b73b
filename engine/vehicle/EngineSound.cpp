#include "engine/vehicle/EngineSound.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/SceneObject.h"
#include "engine/vehicle/VehicleController.h"

namespace dt {

void EngineSound::Describe(TypeBuilder<EngineSound>& type) {
    type.Field("car", &EngineSound::car);
    type.Field("gearCount", &EngineSound::gearCount);
    type.Field("engineClip", &EngineSound::engineClip);
    type.Field("lowPitch", &EngineSound::lowPitch);
    type.Field("highPitch", &EngineSound::highPitch);
    type.Field("volume", &EngineSound::volume);
    type.Field("currentGear", &EngineSound::currentGear);
    type.Field("revs", &EngineSound::revs);
    type.Field("pitch", &EngineSound::pitch);
}

void EngineSound::GearFor(float speed, float topSpeed, int gearCount, int& gear, float& revs) {
    gearCount = std::max(gearCount, 1);
    float f = topSpeed > 0.0f && std::isfinite(speed) ? std::fabs(speed) / topSpeed : 0.0f;
    f = std::clamp(f, 0.0f, 1.0f);
    float band = f * static_cast<float>(gearCount);
    gear = std::min(static_cast<int>(band), gearCount - 1);   // band is in [0, gearCount]
    revs = std::clamp(band - static_cast<float>(gear), 0.0f, 1.0f);
}

void EngineSound::OnCreate() {
    if (!car) car = Object().GetComponentInParent<VehicleController>();
}

void EngineSound::Start() {
    if (!engineClip) return;
    AudioSource* s = GetComponent<AudioSource>();
    if (!s) s = Object().AddComponent<AudioSource>();
    s->clip = engineClip;
    s->SetLoop(true);
    s->SetVolume(volume);
    s->SetPitch(pitch);
    s->Play();
    source_ = s;
}

void EngineSound::OnEnable() {
    if (source_ && !source_->IsPlaying()) source_->Play();
}

void EngineSound::Update() {
    int gear = 0;
    float r = 0.0f;
    GearFor(car->ForwardSpeed(), car->TopSpeed(), gearCount, gear, r);
    currentGear = gear;
    revs = r;
    // Each gear climbs from low toward high pitch; higher gears start a little higher.
    const float g = static_cast<float>(gear) / static_cast<float>(std::max(gearCount, 1));
    pitch = lowPitch + (highPitch - lowPitch) * std::clamp(0.25f * g + 0.75f * r, 0.0f, 1.0f);
    if (source_) source_->SetPitch(pitch);
}

void EngineSound::OnDisable() {
    if (source_) source_->Stop();
}

DT_REGISTER_COMPONENT(EngineSound)

} // namespace dt
