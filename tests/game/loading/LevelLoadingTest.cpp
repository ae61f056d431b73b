// Level buttons and the loading overlay, with scenes in a scratch asset folder.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/Assets.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Widgets.h"
#include "game/ads/AdsManager.h"
#include "game/ads/IAds.h"
#include "game/frontend/LoadLevelOnClickAsync.h"
#include "game/frontend/LoadingScreen.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/Scratch.h"

using namespace dt;
using namespace dt::test;

namespace {

// A provider that registers on its first tick and notes each interstitial request, with what
// the click had done by then.
class NotingAds : public IAds {
public:
    static inline int requests = 0;
    static inline bool loadingAtRequest = false;
    void Start() override { InitAds(); }
    void InitAds() override { AdsManager::InitAds(this); }
    void ShowBanner() override {}
    void HideBanner() override {}
    void ShowInterstitial() override {
        ++requests;
        loadingAtRequest = SceneManager::Get().IsLoading();
    }
    void ShowRewarded(std::function<void()>) override {}
    void DisableAds() override {}
    bool IsRewardedAvailable() override { return false; }
    static void Describe(TypeBuilder<NotingAds>& t) { t.Base<IAds>(); }
};
DT_REGISTER_COMPONENT(NotingAds)

// Starts a scene load from its Update, as a load that no button started.
class LoadStarter : public Behaviour {
public:
    std::string scene;
    void Update() override {
        if (!scene.empty()) SceneManager::Get().LoadAsync(std::exchange(scene, {}));
    }
    static void Describe(TypeBuilder<LoadStarter>&) {}
};
DT_REGISTER_COMPONENT(LoadStarter)

const char* kLoader(bool dontDestroy, const char* name = "Loader") {
    static std::string json;
    json = std::string(R"({"name": ")") + name + R"(", "components": [{"type": "LoadingScreen", "dontDestroy": )" +
           (dontDestroy ? "true" : "false") + R"(, "loadingScreen": "@)" + name + R"(/Overlay", "loadingLabel": "@)" + name +
           R"(/Overlay/Label:TextLabel"}], "children": [{"name": "Overlay", "children": [{"name": "Label", "components": [{"type": "TextLabel"}]}]}]})";
    return json.c_str();
}

class LevelLoadingTest : public EngineTest {
protected:
    LevelLoadingTest() : oldRoot(Assets::Root()) {
        NotingAds::requests = 0;
        NotingAds::loadingAtRequest = false;
        // One folder per test process: ctest runs the cases side by side.
        root = ScratchDir("loading-assets");
        const auto dir = root / "scenes";
        std::filesystem::create_directories(dir);
        auto write = [&](const char* name, const std::string& objects) {
            std::ofstream(dir / (std::string(name) + ".json")) << R"({"format": 1, "objects": [)" + objects + "]}";
        };
        write("Level", R"({"name": "Ground"})");
        write("LevelWithLoader", kLoader(true, "Loader2"));
        write("LevelWithPlainLoader", kLoader(false, "Loader3"));
        Assets::SetRoot(dir.parent_path().string());
    }
    ~LevelLoadingTest() override {
        Assets::SetRoot(oldRoot);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    // A surviving facade with its provider, a level button and optionally a loading screen.
    void Build(const std::string& levelName, bool withLoader = true) {
        std::string objects = R"({"name": "Ads", "components": [{"type": "AdsManager", "dntDestroyOnLoad": true},
                                                               {"type": "NotingAds"}]},
            {"name": "Button", "components": [{"type": "LoadLevelOnClickAsync", "levelName": ")" + levelName + R"("}]})";
        if (withLoader) objects += std::string(",") + kLoader(true);
        LoadScene("[" + objects + "]");
        Frames(1);   // the provider registers
    }
    void Click() { Engine::CallOperation(*Find("Button")->GetComponent<LoadLevelOnClickAsync>(), "OnClick"); }
    LoadingScreen& Screen() { return *LoadingScreen::Instance; }
    std::string LabelText() { return Screen().loadingLabel->Text(); }
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }

    std::string oldRoot;
    std::filesystem::path root;
};

TEST_F(LevelLoadingTest, AnEmptyLevelNameLoadsNothingAndAsksForNoAdvert) {
    Build("");
    Click();
    EXPECT_FALSE(SceneManager::Get().IsLoading());
    EXPECT_EQ(NotingAds::requests, 0);
    EXPECT_TRUE(AdsManager::CanShowInterstitial());
    EXPECT_EQ(engine->RoutineCount(), 0u);
}

TEST_F(LevelLoadingTest, AClickLoadsThenAsksForAnInterstitial) {
    for (bool withLoader : {true, false}) {
        Statics::ResetAll();
        engine.reset();
        engine = std::make_unique<Engine>();
        NotingAds::requests = 0;
        Build("Level", withLoader);
        Click();
        EXPECT_EQ(NotingAds::requests, 1) << withLoader;
        EXPECT_TRUE(NotingAds::loadingAtRequest) << withLoader;   // the load began first
        EXPECT_FALSE(AdsManager::CanShowInterstitial()) << withLoader;
        // With a loading screen the button waits on the load and runs the first dot step.
        if (withLoader) {
            EXPECT_EQ(engine->RoutineCount(), 2u);
        }
        Frames(2);   // a load spans one whole frame
        EXPECT_EQ(engine->SceneName(), "Level") << withLoader;
        EXPECT_EQ(Find("Button"), nullptr) << withLoader;
    }
}

TEST_F(LevelLoadingTest, ALoadDoneBeforeTheFirstStepShowsTheBarePrefix) {
    Build("Level");
    Click();
    for (int second = 0; second < 5; ++second) {
        Seconds(1);
        EXPECT_EQ(LabelText(), "Loading") << second;
    }
    EXPECT_EQ(Screen().CurrentPoints(), 0);
    EXPECT_EQ(engine->RoutineCount(), 0u);
}

TEST_F(LevelLoadingTest, DotsChangeOncePerRealSecondAlsoWhenPaused) {
    Build("Level");
    Time::SetTimeScale(0);
    // The first step on the button, as a click starts it; the later ones run on the screen.
    Find("Button")->GetComponent<LoadLevelOnClickAsync>()->StartRoutine(Screen().LabelUpdate(), "LabelUpdate");
    const std::vector<std::string> expected = {"Loading.", "Loading..", "Loading...", "Loading", "Loading.", "Loading.."};
    Seconds(0.5f);
    EXPECT_EQ(LabelText(), "Loading");
    for (size_t i = 0; i < expected.size(); ++i) {
        Seconds(1);
        EXPECT_EQ(LabelText(), expected[i]) << i;
        if (i == 0) engine->DestroyImmediate(Find("Button"));
    }
    Screen().Hide();   // stops the animation and resets it
    EXPECT_EQ(LabelText(), "Loading");
    Seconds(3);
    EXPECT_EQ(LabelText(), "Loading");
    EXPECT_EQ(Screen().CurrentPoints(), 0);
}

TEST_F(LevelLoadingTest, TheOverlayShowsForAnyLoadAndHidesWhenItEnds) {
    // The starter ticks before the loading screen, so the screen sees the load in that frame;
    // the swap comes once one more whole frame has run.
    LoadScene(std::string(R"([{"name": "Starter", "components": [{"type": "LoadStarter"}]}, )") + kLoader(true) + "]");
    Frames(1);
    EXPECT_FALSE(Find("Loader/Overlay")->ActiveSelf());
    Find("Starter")->GetComponent<LoadStarter>()->scene = "Level";
    Frames(1);
    EXPECT_TRUE(Find("Loader/Overlay")->ActiveSelf());
    EXPECT_TRUE(Screen().isShown);
    EXPECT_EQ(LabelText(), "Loading");
    Frames(1);
    EXPECT_TRUE(Find("Loader/Overlay")->ActiveSelf());
    Frames(1);
    EXPECT_EQ(engine->SceneName(), "Level");
    EXPECT_FALSE(Find("Loader/Overlay")->ActiveSelf());
    EXPECT_FALSE(Screen().isShown);
}

TEST_F(LevelLoadingTest, ALaterSurvivingLoadingScreenDestroysItselfAndAPlainOneTakesOver) {
    Build("LevelWithLoader");
    LoadingScreen* first = LoadingScreen::Instance.Get();
    Click();
    Frames(2);
    EXPECT_EQ(engine->SceneName(), "LevelWithLoader");
    EXPECT_EQ(Find("Loader2"), nullptr);
    EXPECT_EQ(LoadingScreen::Instance.Get(), first);

    SceneManager::Get().LoadAsync("LevelWithPlainLoader");
    Frames(2);
    ASSERT_NE(Find("Loader3"), nullptr);
    EXPECT_EQ(LoadingScreen::Instance.Get(), Find("Loader3")->GetComponent<LoadingScreen>());
    EXPECT_FALSE(Find("Loader3/Overlay")->ActiveSelf());
    EXPECT_NE(Find("Loader"), nullptr);   // the first still survives
}

TEST_F(LevelLoadingTest, AStepOutlivingItsLoadingScreenEndsQuietly) {
    Build("Level");
    Find("Button")->GetComponent<LoadLevelOnClickAsync>()->StartRoutine(Screen().LabelUpdate(), "LabelUpdate");
    engine->DestroyImmediate(Find("Loader"));
    Seconds(2);
    EXPECT_EQ(Errors(), 0);
    EXPECT_EQ(engine->RoutineCount(), 0u);
}

TEST_F(LevelLoadingTest, AMissingLabelStopsOnlyTheStepThatNeedsIt) {
    LoadScene(R"([{"name": "Loader", "components": [{"type": "LoadingScreen", "loadingScreen": "@Loader/Overlay"}],
                   "children": [{"name": "Overlay"}]}])");
    EXPECT_EQ(Errors("loadingLabel"), 1);
    EXPECT_FALSE(Find("Loader/Overlay")->ActiveSelf());   // the step before the fault stays done
    EXPECT_EQ(LoadingScreen::Instance.Get(), Find("Loader")->GetComponent<LoadingScreen>());
}

} // namespace
