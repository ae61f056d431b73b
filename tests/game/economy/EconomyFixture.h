/*
 * Turns short strings of card letters into the JSON text of a whole scene, loads it, and gives
 * tests brief accessors to what came out of it. BuildEconomy comes first: it creates the objects
 * by fixed names, and the accessors look those names up again on every call. Restart throws the
 * engine away to imitate quitting and relaunching, after which a test builds the scene again. A
 * balance carries over such a restart only through a store file opened in both runs.
 */
#pragma once
// An economy controller with its labels, overlays and dialogs, lock items in groups, a free and
// a video time-based item, and (optionally) the ads facade on the simulated SDK.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/platform/WallClock.h"
#include "engine/store/SaveStore.h"
#include "game/economy/LockItem.h"
#include "game/economy/RewardedVideoController.h"
#include "game/economy/TimeBasedItem.h"
#include "tests/game/ads/AdsFixture.h"

namespace dt::test {

// The accessors dereference their lookups without a check, so a wrong name or a call before
// BuildEconomy crashes the test rather than failing an expectation.
class EconomyTest : public AdsTest {
protected:
    // Each group is a string of cards: 'F' free video item (lockOnStart false), 'V' locked video
    // item, 'S' locked shop item, 'L' locked video item with its own overlay. Cards start
    // inactive, so only the controller's numbering reads them. `rvc` adds controller fields.
    void BuildEconomy(const std::vector<std::string>& groups, const std::string& rvc = "", bool ads = true) {
        // Both strings grow in the same loops: cards holds the scene objects, table the
        // controller's rows that point at them. Groups {"FV", "S"} give objects G0C0, G0C1 and
        // G1C0, and two rows with two entries and one entry.
        std::string cards, table;
        for (size_t g = 0; g < groups.size(); ++g) {
            table += std::string(g ? "," : "") + R"({"listItems": [)";
            for (size_t p = 0; p < groups[g].size(); ++p) {
                const char kind = groups[g][p];
                const std::string name = Card(g, p);
                // An unlisted letter falls through to the last branch and becomes a locked video
                // card, so a typo in a group string goes unnoticed.
                std::string fields = kind == 'S' ? R"("typeLock": "Shop", "lockOnStart": true)"
                                   : kind == 'F' ? R"("typeLock": "Simple")"
                                   : kind == 'L' ? R"("lockOnStart": true, "useGlobalLock": false, "localLockUI": "@)" + name + R"(/Own")"
                                                 : R"("lockOnStart": true)";
                // Each card starts with a comma because the cards are appended after other scene
                // objects. Every card gets an Own child, though only an 'L' card refers to it.
                cards += R"(,{"name": ")" + name + R"(", "active": false, "components": [{"type": "LockItem", )" + fields +
                         R"(}], "children": [{"name": "Own", "active": false}]})";
                // Here the comma is left out for the first entry, since the list starts empty.
                table += std::string(p ? "," : "") + R"({"lockItem": "@)" + name + R"(:LockItem"})";
            }
            table += "]}";
        }
        // The rvc text is pasted directly after the last controller field, so it must begin with a
        // comma, as in , "debug": true.
        std::string scene = std::string("[") + (ads ? R"({"name": "Ads", "components": [{"type": "AdsManager", "useRewardBasedVideo": true}, {"type": "MediationAdsProvider"}]},)" : "") +
            R"({"name": "Economy", "components": [{"type": "RewardedVideoController", "currencyLabel": "@UI/Coins:TextLabel",
                "autogenerateShopPrices": true, "lockItems": [)" + table + R"(],
                "multiplierLabel": "@UI/Multi/Value:TextLabel", "currentLockItemPriceLabel": "@UI/Price:TextLabel",
                "buyPriceLabel": "@UI/Debit:TextLabel", "simpleLockUI": "@UI/SimpleLock", "simpleLockDialogUI": "@UI/SimpleDialog",
                "shopLockUI": "@UI/ShopLock", "shopLockDialogUI": "@UI/ShopDialog", "rewardDialogUI": "@UI/RewardDialog",
                "rewardAmountLabel": "@UI/Amount:TextLabel", "successSound": "Sounds/success", "denySound": "Sounds/deny")" + rvc + R"(}]},
              {"name": "UI", "children": [
                {"name": "Coins", "components": [{"type": "TextLabel"}]}, {"name": "Price", "components": [{"type": "TextLabel"}]},
                {"name": "Debit", "components": [{"type": "TextLabel"}]}, {"name": "Amount", "components": [{"type": "TextLabel"}]},
                {"name": "Multi", "active": false, "children": [{"name": "Value", "components": [{"type": "TextLabel"}]}]},
                {"name": "SimpleLock", "active": false}, {"name": "SimpleDialog", "active": false},
                {"name": "ShopLock", "active": false}, {"name": "ShopDialog", "active": false},
                {"name": "RewardDialog", "active": false}]})" +
            Reward("Free", 0, "Free") + Reward("Video", 1, "Video") + cards + "]";
        LoadScene(scene);
        if (ads) sdk().SetSettings(FastAds());
    }
    // The result begins with a comma, as it is appended to the object list. All references are
    // built from the name, so two rewards need different names.
    static std::string Reward(const std::string& name, int index, const std::string& type) {
        return R"(,{"name": ")" + name + R"(", "components": [{"type": "TimeBasedItem", "itemIndex": )" + std::to_string(index) +
               R"(, "available": true, "rewardType": ")" + type + R"(", "timeIndicator": "@)" + name +
               R"(/Bar:SpriteImage", "availableEffect": "@)" + name + R"(/Glow", "timerLabel": "@)" + name +
               R"(/Timer:TextLabel"}], "children": [{"name": "Bar", "components": [{"type": "SpriteImage"}]},
               {"name": "Glow"}, {"name": "Timer", "components": [{"type": "TextLabel"}]}]})";
    }
    // BuildEconomy, Item and Show all get names here, which keeps them in step: group 1, position
    // 2 is G1C2, both counted from zero.
    static std::string Card(size_t g, size_t p) { return "G" + std::to_string(g) + "C" + std::to_string(p); }

    // A fresh engine, as a new run of the game; with `save`, on that store file. The wall
    // clock stays where it was.
    void Restart(const std::string& save = "") {
        // Read before the statics are reset and put back at the end; a clock that was never set
        // stays unset.
        const bool clockSet = WallClock::IsSet();
        const int64_t now = WallClock::NowUtc();
        // The old engine is destroyed before the statics are cleared, and the new one is made
        // afterwards, so it starts from cleared statics. References into the old engine dangle
        // from here on.
        engine.reset();
        Log::Clear();
        Statics::ResetAll();
        engine = std::make_unique<Engine>();
        if (!save.empty()) engine->Service<SaveStore>().Set(KeyValueStore::Open(save));
        if (clockSet) WallClock::Set(now);
    }
    // Any existing file of that name is deleted, so call this once per test and keep the path; a
    // second call would wipe the save. The process id keeps test processes running side by side
    // apart.
    static std::string ScratchFile(const std::string& name) {
        const std::string path = std::string(DRIVETOWN_TEST_SCRATCH) + "/economy-" + std::to_string(::getpid()) + "-" + name + ".db";
        std::remove(path.c_str());
        return path;
    }
    RewardedVideoController& rvc() { return *RewardedVideoController::Instance; }
    LockItem& Item(size_t g, size_t p) { return *Find(Card(g, p))->GetComponent<LockItem>(); }
    TimeBasedItem& Timed(const std::string& name) { return *Find(name)->GetComponent<TimeBasedItem>(); }
    std::string Text(const std::string& path) { return Find(path)->GetComponent<TextLabel>()->text; }
    // Takes the parents into account: UI/Multi/Value is inactive as long as UI/Multi is.
    bool Active(const std::string& path) { return Find(path)->ActiveInHierarchy(); }
    int Played(const std::string& clip) { return engine->Service<AudioSystem>().TimesPlayed(clip); }
    KeyValueStore& Store() { return SaveStore::Of(*engine); }
    void Show(size_t g, size_t p, bool shown = true) { Find(Card(g, p))->SetActive(shown); }
};

} // namespace dt::test
