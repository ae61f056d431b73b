// The sound managers: table loading, one-shots, the main loop, named loops and delayed loops,
// for both variants (VRAudioPlayer and SoundPlayer) where they behave alike.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Assets.h"
#include "engine/core/Time.h"
#include "game/audio/SoundPlayer.h"
#include "game/audio/VRAudioPlayer.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/Scratch.h"

using namespace dt;
using namespace dt::test;

namespace {

// Puts both sound managers through the same requests and checks the AudioSource state, the
// AudioSystem history and the log that result. Tests start from Load, which replaces the Audio
// object and its two child sources, so a variant begins with no loops and no log lines from the
// one before. Clips come from `folder` through the resourceLoader hook, and a test that wants
// another table changes `folder` before it calls Load. Requests mostly pass a clip that only
// shares a name with a loaded one, which shows that lookup goes by name. The last test drops the
// hook and reads real files.
std::shared_ptr<SoundClip> Clip(const std::string& name, float seconds = 0.1f) {
    // Mono at 1000 samples a second, so the sample count is the length in milliseconds: 0.1 s
    // gives 100 samples, 0.5 s gives 500.
    return SoundClip::FromSamples(name, std::vector<float>(static_cast<size_t>(seconds * 1000), 0.1f), 1, 1000);
}

// Each name serves as the component type in the scene text, as the key for FindComponent and as
// the label on a failed check, so it must match the registered type exactly.
const char* const kVariants[] = {"VRAudioPlayer", "SoundPlayer"};

class SoundTest : public EngineTest {
protected:
    SoundTest() {
        // Tests pick clips by position, so the order matters: 0 city, 1 music, 2 pickup, 3 wind.
        folder = {{"Sounds/city", Clip("city")}, {"Sounds/music", Clip("music")},
                  {"Sounds/pickup", Clip("pickup")}, {"Sounds/wind", Clip("wind")}};
        // The hook is static and captures this fixture, so it has to be installed before a manager
        // is created. It reads `folder` at the time of the call and returns a copy, which is why
        // changes made just before Load take effect.
        SoundManagerBase::resourceLoader = [this](const std::string& path) {
            loadedFolder = path;
            return folder;
        };
    }

    // Replaces the Audio object with a fresh one of the given variant. The old one goes first, so
    // that paths such as Audio/Loop lead to the new objects. The log is cleared after that but
    // before the scene loads, so warnings and errors from table loading still count for this
    // variant.
    SoundManagerBase& Load(const std::string& variant) {
        if (Find("Audio")) engine->DestroyImmediate(Find("Audio"));
        Log::Clear();
        // `sources` lists the two child sources and nothing else. That list is what MuteSounds
        // reaches, so the named loops made later stay outside it.
        LoadScene(R"([{"name": "Audio", "components": [{"type": ")" + variant + R"(",
            "oneShotSoundsSource": "@Audio/OneShot:AudioSource", "loopSoundSource": "@Audio/Loop:AudioSource",
            "sources": ["@Audio/OneShot:AudioSource", "@Audio/Loop:AudioSource"]}],
          "children": [{"name": "OneShot", "components": [{"type": "AudioSource"}]},
                       {"name": "Loop", "components": [{"type": "AudioSource"}]}]}])");
        Time::SetTimeScale(1);
        // The cast is unchecked: `variant` must name a class derived from SoundManagerBase that
        // the scene above has just created.
        return *static_cast<SoundManagerBase*>(Find("Audio")->FindComponent(variant));
    }
    // Neither the object nor its component is checked for null, so the path must exist. Tests that
    // expect an object to be created look for it with Find first.
    AudioSource& Source(const std::string& path) { return *Find(path)->GetComponent<AudioSource>(); }
    AudioSource& Main() { return Source("Audio/Loop"); }
    std::string MainClip() { return Main().clip ? Main().clip->Name() : ""; }
    int Warnings(const std::string& text) { return Log::Count(LogLevel::Warning, text); }
    // A clip that carries a loaded clip's name but is another object.
    static std::shared_ptr<SoundClip> Carrier(const std::string& name, float seconds = 0.1f) { return Clip(name, seconds); }

    std::vector<SoundAsset> folder;
    std::string loadedFolder;
};

} // namespace

TEST_F(SoundTest, MainLoopPlaysTheLoadedClipOfTheNameAndKeepsARunningClip) {
    for (const char* variant : kVariants) {
        SoundManagerBase& audio = Load(variant);
        EXPECT_EQ(loadedFolder, "Sounds");
        audio.PlayLoopSound(Carrier("city"), 0.0f, "");
        // Compares pointers, not names: the carrier is also called city, and only the identity of
        // the object tells the two apart.
        EXPECT_EQ(Main().clip, folder[0].clip) << variant << ": the table's clip, not the carrier";
        EXPECT_TRUE(Main().loop);
        EXPECT_TRUE(Main().IsPlaying());

        audio.PlayLoopSound(Carrier("music"), 0.0f, "");   // already playing: unchanged
        EXPECT_EQ(MainClip(), "city") << variant;

        // Stopping has to clear the playing state, or the next request would be ignored as the one
        // above was. The music clip taking over below proves that the slot is free again.
        audio.StopLoopSound("");
        EXPECT_FALSE(Main().IsPlaying());
        EXPECT_FALSE(Main().loop);
        EXPECT_EQ(Main().clip, nullptr);
        audio.PlayLoopSound(Carrier("music"), 0.0f, "");
        EXPECT_EQ(MainClip(), "music") << variant;
        // The ignored request for music leaves no log line either, so a caller gets no sign that
        // it was dropped.
        EXPECT_EQ(Log::Lines().size(), 0u) << variant;
    }
}

TEST_F(SoundTest, NamedLoopsVolumePitchAndStopping) {
    for (const char* variant : kVariants) {
        SoundManagerBase& audio = Load(variant);
        audio.PlayLoopSound(Carrier("city"), 0.0f, "");
        audio.PlayLoopSound(Carrier("wind"), 0.0f, "a");
        audio.PlayLoopSound(Carrier("music"), 0.0f, "b");
        // A named loop gets its own child object, called LoopSoundObject_ plus the postfix, and
        // the main loop's source is not used for it.
        ASSERT_NE(Find("Audio/LoopSoundObject_a"), nullptr) << variant;
        // These references point into the loop objects. `a` must not be used once its loop is
        // stopped further down, because its object is destroyed then.
        AudioSource& a = Source("Audio/LoopSoundObject_a");
        AudioSource& b = Source("Audio/LoopSoundObject_b");
        EXPECT_EQ(a.clip, folder[3].clip);
        EXPECT_TRUE(a.loop);
        EXPECT_TRUE(a.IsPlaying());
        EXPECT_EQ(MainClip(), "city");   // named loops leave the main loop alone

        // Volume goes to the main loop and to the named loops that exist at the time of the call.
        // It is not remembered for later ones, as loop c shows.
        audio.SetLoopVolume(0.5f);
        EXPECT_FLOAT_EQ(Main().volume, 0.5f);
        EXPECT_FLOAT_EQ(a.volume, 0.5f);
        EXPECT_FLOAT_EQ(b.volume, 0.5f);
        audio.PlayLoopSound(Carrier("pickup"), 0.0f, "c");   // started later: the default volume
        EXPECT_FLOAT_EQ(Source("Audio/LoopSoundObject_c").volume, 1.0f);

        // Unlike the volume, the pitch reaches only the main loop; a named loop keeps 1.0.
        audio.SetLoopPitch(1.5f);
        EXPECT_FLOAT_EQ(Main().pitch, 1.5f);
        EXPECT_FLOAT_EQ(a.pitch, 1.0f);

        audio.MuteSounds(true);
        EXPECT_TRUE(Main().mute);
        EXPECT_TRUE(Source("Audio/OneShot").mute);
        EXPECT_FALSE(a.mute);   // named loops are not in `sources`

        // An unknown postfix is ignored without a log line, so a, b and c all remain.
        audio.StopLoopSound("nothing");
        EXPECT_EQ(audio.LoopObjects().size(), 3u);
        audio.StopLoopSound("a");
        // A frame runs before the lookup, so the test does not require the object to vanish within
        // the call itself.
        Frames(1);
        EXPECT_EQ(Find("Audio/LoopSoundObject_a"), nullptr) << variant;
        EXPECT_EQ(audio.LoopObjects().count("a"), 0u);
        EXPECT_TRUE(Source("Audio/LoopSoundObject_b").IsPlaying());
        EXPECT_TRUE(Main().IsPlaying());

        // A repeated postfix replaces its loop instead of leaving the old one unreachable.
        audio.PlayLoopSound(Carrier("city"), 0.0f, "b");
        Frames(1);
        // Counts the children by name because Find returns a single object and could not show a
        // second LoopSoundObject_b left beside the new one.
        int named = 0;
        for (Transform* child : Find("Audio")->GetTransform().Children())
            named += child->Object().Name() == "LoopSoundObject_b";
        EXPECT_EQ(named, 1) << variant;
        EXPECT_EQ(Source("Audio/LoopSoundObject_b").clip->Name(), "city");
        EXPECT_EQ(Log::Lines().size(), 0u) << variant;
    }
}

// A delay turns any request into a pending main loop: the postfix is dropped and no object is
// made. The steps are 0.125 s, which a float holds exactly, so the start can be pinned to one
// frame: 2.5 / 0.125 = 20.
TEST_F(SoundTest, DelayedLoopStartsAsTheMainLoopInGameTime) {
    for (const char* variant : kVariants) {
        SoundManagerBase& audio = Load(variant);
        audio.PlayLoopSound(Carrier("wind"), 2.5f, "named");   // the postfix is not kept
        EXPECT_TRUE(audio.LoopObjects().empty());
        EXPECT_EQ(Find("Audio/LoopSoundObject_named"), nullptr);

        Time::SetTimeScale(0);   // paused: no countdown
        // 50 frames are 6.25 s of real time, well past the delay, yet the remaining time has not
        // moved.
        Frames(50, 0.125f);
        EXPECT_FLOAT_EQ(audio.DelayedLoopPlay(), 2.5f);
        Time::SetTimeScale(1);
        // 19 frames come to 2.375 s, just short of 2.5 s; the next frame reaches it and starts the
        // loop.
        Frames(19, 0.125f);
        EXPECT_FALSE(Main().IsPlaying()) << variant;
        Frames(1, 0.125f);
        EXPECT_EQ(MainClip(), "wind") << variant;
        EXPECT_TRUE(Main().IsPlaying());
        EXPECT_EQ(audio.DelayedLoopPlay(), 0.0f);
        EXPECT_TRUE(audio.CanStop());   // stays set after the start
        EXPECT_TRUE(audio.LoopObjects().empty());

        // Due while the main loop plays: dropped without a word.
        audio.PlayLoopSound(Carrier("music"), 0.25f, "");
        // Half a second passes, twice the delay of 0.25 s, so the request has certainly come due.
        Frames(4, 0.125f);
        EXPECT_EQ(MainClip(), "wind");
        EXPECT_EQ(Log::Lines().size(), 0u) << variant;
    }
}

TEST_F(SoundTest, CancellingDelayedLoops) {
    for (const char* variant : kVariants) {
        SoundManagerBase& audio = Load(variant);
        audio.PlayLoopSound(Carrier("wind"), -1.0f, "");   // negative: scheduled, never starts
        // 12.5 s pass without a start, while CanStop still reports the request as scheduled.
        Frames(100, 0.125f);
        EXPECT_FALSE(Main().IsPlaying()) << variant;
        EXPECT_TRUE(audio.CanStop());

        // Stopping the main loop also cancels a pending one.
        audio.PlayLoopSound(Carrier("city"), 0.0f, "");
        audio.PlayLoopSound(Carrier("wind"), 1.0f, "");
        audio.StopLoopSound("");
        EXPECT_FALSE(Main().IsPlaying());
        EXPECT_FALSE(audio.CanStop());
        EXPECT_EQ(audio.DelayedLoopPlay(), 0.0f);
        // 2.5 s, well beyond the 1 s delay, with the main loop silent: a request still pending
        // would have started here.
        Frames(20, 0.125f);
        EXPECT_FALSE(Main().IsPlaying()) << variant;

        // StopDelayedSound cancels only the pending loop.
        audio.PlayLoopSound(Carrier("city"), 0.0f, "");
        audio.PlayLoopSound(Carrier("wind"), 1.0f, "");
        audio.StopDelayedSound();
        // This is the check that shows the cancelling. City would keep playing below in either
        // case, since a loop that comes due while the main one plays is dropped.
        EXPECT_FALSE(audio.CanStop());
        Frames(20, 0.125f);
        EXPECT_EQ(MainClip(), "city") << variant;
        EXPECT_TRUE(Main().IsPlaying());
    }
}

TEST_F(SoundTest, MissingClipsWarnAndChangeNothing) {
    for (const char* variant : kVariants) {
        SoundManagerBase& audio = Load(variant);
        audio.PlaySound(nullptr);
        audio.PlayLoopSound(nullptr, 0.0f, "");
        // One warning from each of the two calls: a null clip is refused before any name is looked
        // up.
        EXPECT_EQ(Warnings("Audioclip not attached to script"), 2) << variant;
        audio.PlaySound(Carrier("ghost"));
        // The name is looked up at the time of the request, not when the delay ends, so a delayed
        // request for an unknown clip schedules nothing and CanStop stays false.
        audio.PlayLoopSound(Carrier("ghost"), 3.0f, "");
        audio.PlayLoopSound(Carrier("ghost"), 0.0f, "x");
        EXPECT_EQ(Warnings("Can't find audioclip with name : ghost"), 3) << variant;
        EXPECT_FALSE(audio.CanStop());
        EXPECT_TRUE(audio.LoopObjects().empty());
        EXPECT_TRUE(AudioSystem::Get().History().empty());
        EXPECT_EQ(Errors(), 0);
    }
    // An empty folder: one warning at creation, then every request fails on the name.
    folder.clear();
    for (const char* variant : kVariants) {
        SoundManagerBase& audio = Load(variant);
        // Exactly one for each variant, because Load clears the log before it creates the manager.
        EXPECT_EQ(Warnings("Can't find sounds in dir _assets/Resources/Sounds_!"), 1) << variant;
        audio.PlayLoopSound(Clip("city"), 0.0f, "");
        EXPECT_EQ(Warnings("Can't find audioclip with name : city"), 1);
        EXPECT_FALSE(Main().IsPlaying());
    }
}

TEST_F(SoundTest, OneShotsOverlapOnTheOneShotSourceOfVRAudioPlayer) {
    SoundManagerBase& audio = Load("VRAudioPlayer");
    audio.PlaySound(Carrier("pickup"));
    audio.PlaySound(Carrier("pickup"));
    EXPECT_EQ(AudioSystem::Get().TimesPlayed("pickup"), 2);
    for (const auto& record : AudioSystem::Get().History()) {
        EXPECT_EQ(record.source, "Audio/OneShot");
        EXPECT_TRUE(record.oneShot);
    }
    // The two children are OneShot and Loop from the scene itself.
    EXPECT_EQ(Find("Audio")->GetTransform().ChildCount(), 2);   // no objects made
}

TEST_F(SoundTest, OneShotsOfSoundPlayerLiveOnTheirOwnObjectsForTheCallersClipLength) {
    SoundManagerBase& audio = Load("SoundPlayer");
    audio.PlaySound(Carrier("pickup", 0.5f));
    audio.PlaySound(Carrier("pickup", 0.5f));
    // Counts the live one-shot objects. Destroyed ones are skipped, as they may still be listed
    // among the children.
    auto oneShotObjects = [&] {
        int n = 0;
        for (Transform* child : Find("Audio")->GetTransform().Children())
            n += child->Object().Name() == "OneShotObject_pickup" && !child->Object().IsDestroyed();
        return n;
    };
    EXPECT_EQ(oneShotObjects(), 2);
    EXPECT_EQ(AudioSystem::Get().TimesPlayed("pickup"), 2);
    EXPECT_FALSE(Source("Audio/OneShot").IsPlaying());   // never used by this variant
    // 0.375 s have passed: longer than the loaded clip, shorter than the caller's. Both objects
    // must still be there, and two more frames bring the time to 0.625 s.
    Frames(3, 0.125f);
    EXPECT_EQ(oneShotObjects(), 2);
    Frames(2, 0.125f);   // 0.5 s: the caller's clip length, not the loaded clip's 0.1 s
    EXPECT_EQ(oneShotObjects(), 0);
}

// On a repeated name VRAudioPlayer keeps the first clip and goes on to wind, without an error.
// SoundPlayer logs one error and stops there, so wind is never loaded. An asset without a clip
// stops both variants with one error, and what was loaded before it stays in the table.
TEST_F(SoundTest, LoadingStopsAtAnAssetThatIsNoClipAndTheVariantsDifferOnRepeatedNames) {
    struct Case {
        const char* variant;
        std::vector<SoundAsset> assets;
        std::vector<std::string> loaded;
        int errors;
    };
    // Another object under the same name, so the check on the table can tell which of the two was
    // kept.
    auto pickup2 = Clip("pickup", 0.3f);
    // The cases copy their clips out of `folder` here, before the loop below overwrites it.
    const Case cases[] = {
        {"VRAudioPlayer", {{"Sounds/pickup", folder[2].clip}, {"Sounds/x/pickup", pickup2}, {"Sounds/wind", folder[3].clip}},
         {"pickup", "wind"}, 0},
        {"SoundPlayer", {{"Sounds/pickup", folder[2].clip}, {"Sounds/x/pickup", pickup2}, {"Sounds/wind", folder[3].clip}},
         {"pickup"}, 1},
        {"VRAudioPlayer", {{"Sounds/city", folder[0].clip}, {"Sounds/readme", nullptr}, {"Sounds/wind", folder[3].clip}},
         {"city"}, 1},
        {"SoundPlayer", {{"Sounds/city", folder[0].clip}, {"Sounds/readme", nullptr}, {"Sounds/wind", folder[3].clip}},
         {"city"}, 1},
    };
    for (const Case& c : cases) {
        folder = c.assets;
        SoundManagerBase& audio = Load(c.variant);
        std::vector<std::string> names;
        for (const auto& [name, clip] : audio.Sounds()) names.push_back(name);
        // Sorted so that the comparison does not depend on the order in which the table is walked;
        // `loaded` must therefore be written in sorted order.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.loaded) << c.variant;
        EXPECT_EQ(Errors(), c.errors) << c.variant;
        if (audio.Sounds().count("pickup")) {
            // `folder` now holds the current case's assets, so index 0 is the first pickup and no
            // longer city.
            EXPECT_EQ(audio.Sounds().at("pickup"), folder[0].clip);   // the first wins
        }
        // The instance is set before loading, whatever loading meets.
        const SoundManagerBase* instance = std::string(c.variant) == "SoundPlayer"
                                               ? static_cast<SoundManagerBase*>(SoundPlayer::Instance.Get())
                                               : static_cast<SoundManagerBase*>(VRAudioPlayer::Instance.Get());
        EXPECT_EQ(instance, &audio) << c.variant;
    }
}

TEST_F(SoundTest, TheEngineFolderIsReadInNameOrderUpToAFileThatIsNoClip) {
    // A scratch asset tree: Sounds/alpha.wav (a real clip) and Sounds/notes.txt.
    namespace fs = std::filesystem;
    const fs::path root = ScratchDir("sounds");
    fs::create_directories(root / "Resources" / "Sounds");
    {
        // 8 kHz mono 16-bit PCM, 800 samples (0.1 s).
        std::ofstream wav(root / "Resources" / "Sounds" / "alpha.wav", std::ios::binary);
        // Writes the bytes as they lie in memory. WAV fields are little-endian, so this gives a
        // valid file only on a little-endian machine.
        auto u32 = [&](uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
        const uint32_t samples = 800;
        // The RIFF size counts everything after its own field: 36 bytes of headers plus 1600 bytes
        // of samples, 1636 in all.
        wav.write("RIFF", 4); u32(36 + samples * 2); wav.write("WAVEfmt ", 8);
        // In order: format chunk size, PCM, one channel, sample rate, bytes per second (8000 * 2),
        // bytes per sample frame and bits per sample. They must agree with each other and with the
        // data size.
        u32(16); u16(1); u16(1); u32(8000); u32(16000); u16(2); u16(16);
        wav.write("data", 4); u32(samples * 2);
        // A rising ramp whose last value is 799 * 40 = 31960, still inside the signed 16-bit
        // range.
        for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>(i * 40));
        // This temporary stream closes at the end of the statement and `wav` closes at the brace
        // below, so both files are complete on disk before Load reads them.
        std::ofstream(root / "Resources" / "Sounds" / "notes.txt") << "not a sound";
    }
    // The asset root is global, so it is kept here and put back at the end for the tests that
    // follow.
    const std::string oldRoot = Assets::Root();
    Assets::SetRoot(root.string());
    // Without a hook the manager reads the Sounds folder under the asset root instead of the
    // fixture's list.
    SoundManagerBase::resourceLoader = nullptr;

    SoundManagerBase& audio = Load("VRAudioPlayer");
    EXPECT_EQ(audio.Sounds().size(), 1u);
    ASSERT_TRUE(audio.Sounds().count("alpha"));
    EXPECT_NEAR(audio.Sounds().at("alpha")->Length(), 0.1f, 1e-4f);
    // The alpha clip is in the table because it sorts before notes. The error gives the asset path
    // without its file extension.
    EXPECT_EQ(Errors("VRAudioPlayer.GetAllSounds on 'Audio': 'Sounds/notes' is not a sound clip"), 1);

    Assets::SetRoot(oldRoot);
    fs::remove_all(root);
}
