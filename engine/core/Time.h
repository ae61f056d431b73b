#pragma once
// Frame timing. Game time advances by delta = unscaled delta x timeScale; real time by the
// unscaled delta. Physics steps are fixed (0.02 s of game time).
namespace dt {

class Time {
public:
    // Seconds of the current frame (inside FixedUpdate: the fixed step).
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float GameTime();          // seconds of scaled time since the engine started
    static float RealTime();          // seconds of unscaled time since the engine started
    static double GameTimeExact();
    static double RealTimeExact();
    static float TimeScale();
    static void SetTimeScale(float scale);   // negative or NaN reads as 0
    static float FixedDeltaTime();
    static long long FrameCount();

private:
    friend class Engine;
    struct State {
        float deltaTime = 0;
        float unscaledDeltaTime = 0;
        double gameTime = 0;
        double realTime = 0;
        float timeScale = 1;
        float fixedDeltaTime = 0.02f;
        double fixedAccumulator = 0;
        long long frameCount = 0;
        bool inFixedStep = false;
    };
    static State& S();
};

} // namespace dt
