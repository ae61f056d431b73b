#pragma once
// Plays the audio system's voices on an OpenAL device. Each voice is one OpenAL source on a
// buffer shared by every voice of the same clip. Voices of spatial sources are placed in the world
// with the audio system's distance model; the rest (the player's car, music, the HUD) sit at the
// listener and are heard as they are mixed.
#include "engine/audio/AudioSystem.h"

#include <memory>
#include <string>

namespace dt {

// Opens the default device (OpenAL Soft picks its driver from ALSOFT_DRIVERS or its config).
// Null, with `error` set to one line, when no device opens.
std::unique_ptr<AudioOutput> OpenOpenAlOutput(std::string* error = nullptr);

} // namespace dt
