#pragma once
// Tells the player, once, that progress is not being saved: a strip across the top of the
// window with the store's message ("progress cannot be saved: disk full") for a few seconds
// after the first write that could not be saved.
#include <string>

#include "engine/core/Engine.h"

namespace dt {

class Renderer;

class SaveProblemView : public EngineService {
public:
    static constexpr double kShowSeconds = 8.0;   // real time

    explicit SaveProblemView(Engine& engine);
    ~SaveProblemView() override;
    static SaveProblemView& Of(Engine& engine) { return engine.Service<SaveProblemView>(); }

    // The text on screen now, or "".
    std::string Showing() const;

private:
    void Draw(Renderer& r);
    Engine& engine_;
    int drawer_ = -1;
    std::string message_;
    double shownAt_ = -1;
};

} // namespace dt
