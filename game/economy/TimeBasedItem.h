#pragma once
// A reward button that pays once per period of wall-clock time. After a collection the item
// waits `timeBetweenOperations` seconds, filling its indicator and counting down on its label,
// then becomes available again. The time of the last collection is stored under
// "timebaseditem_N" as a local date value in decimal text, so the wait goes on while the game
// is closed. A Free item pays the controller's free reward through the reward dialog; a Video
// item pays the video reward once a rewarded video has been watched.
#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/LocalDate.h"
#include "engine/ui/Widgets.h"
#include "game/economy/EconomyTypes.h"

namespace dt {

class RewardedVideoController;

class TimeBasedItem : public Behaviour {
public:
    int32_t itemIndex = 0;                  // number in the storage key; one per item
    float timeBetweenOperations = 3600.0f;  // seconds of waiting after a collection
    bool available = false;                 // the designer's value holds until a first collection
    TypeOfReward rewardType = TypeOfReward::Video;
    Ref<SpriteImage> timeIndicator;         // fill: the elapsed part of the wait
    Ref<SceneObject> availableEffect;       // active exactly while the reward is available
    Ref<TextLabel> timerLabel;              // the countdown; "FREE!" on an available Free item

    static void Describe(TypeBuilder<TimeBasedItem>& type);
    void OnCreate() override;
    void Start() override;
    void Update() override;

    void ShowUserDialog();
    void OnVideoShown();
    void UpdateLastTime();
    void CheckLastTimeOnStart();
    void UpdateIndicator();
    void UpdateTimer();
    void UpdateEffect();

    std::string StorageKey() const { return "timebaseditem_" + std::to_string(itemIndex); }
    const LocalDate& OldDate() const { return oldDate; }

private:
    // The stored collection time, or `fallback` when none is stored or the text is unusable.
    LocalDate ReadStoredDate(const LocalDate& fallback) const;

    LocalDate currentDate;   // now, refreshed every frame
    LocalDate oldDate;       // the last collection
    double difference = 0.0;   // seconds from oldDate to currentDate while waiting
    Ref<RewardedVideoController> vc;
};

} // namespace dt
