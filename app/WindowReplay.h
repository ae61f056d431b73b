#pragma once
// Recording a game played in the window, and playing a replay back in the window.
#include <memory>
#include <ostream>
#include <string>

#include "app/Replay.h"
#include "engine/platform/GameWindow.h"

namespace dt {

// Makes the window run recordable and writes it to `path`: a fixed seed (chosen now when none is
// given), the wall clock running with the game's time from the computer's time now, and the tap
// that notes each frame. The recorder lives in `holder` once the window has opened the store.
void RecordWindowRun(GameWindowOptions& w, const std::string& path, std::shared_ptr<std::unique_ptr<ReplayRecorder>> holder,
                     std::ostream& err);

// Runs the tape in the window; writes the end state to `dump` when it is set. Exit codes of
// RunGameWindow.
int ReplayInWindow(const ReplayTape& tape, const std::string& dump, std::ostream& out, std::ostream& err);

} // namespace dt
