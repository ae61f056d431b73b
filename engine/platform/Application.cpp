/*
 * Holds one quit flag for the whole process; only the first request is logged, and the flag stays
 * up until a static reset.
 */
#include "engine/platform/Application.h"

#include "engine/core/Log.h"
#include "engine/core/Statics.h"

namespace dt {
namespace {
bool& Requested() {
    static bool requested = false;
    return requested;
}
} // namespace

DT_STATIC_RESET(Requested() = false)

void Application::Quit() {
    if (!Requested()) Log::Info("Application: quit requested");
    Requested() = true;
}

bool Application::QuitRequested() { return Requested(); }

} // namespace dt
