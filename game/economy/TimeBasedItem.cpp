/*
 * Keeps a wall-clock wait as two dates and a flag: oldDate, the last collection, is measured
 * against currentDate, and available tells whether the wait is over. Start restores this state
 * from the save store, Update advances it tick by tick, and OnVideoShown pays, saves the new date
 * and begins the next wait. UpdateEffect redraws when available changes, while UpdateTimer
 * rewrites the countdown during a wait.
 */
#include "game/economy/TimeBasedItem.h"

#include <cerrno>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/SaveStore.h"
#include "game/ads/AdsManager.h"
#include "game/economy/RewardedVideoController.h"

namespace dt {

void TimeBasedItem::Describe(TypeBuilder<TimeBasedItem>& type) {
    type.Field("itemIndex", &TimeBasedItem::itemIndex)
        .Field("timeBetweenOperations", &TimeBasedItem::timeBetweenOperations)
        .Field("available", &TimeBasedItem::available)
        .Field("rewardType", &TimeBasedItem::rewardType)
        .Field("timeIndicator", &TimeBasedItem::timeIndicator, Required)
        .Field("availableEffect", &TimeBasedItem::availableEffect, Required)
        .Field("timerLabel", &TimeBasedItem::timerLabel, Required)
        .Field("currentDate", &TimeBasedItem::currentDate)
        .Field("oldDate", &TimeBasedItem::oldDate)
        .Field("difference", &TimeBasedItem::difference)
        .Field("vc", &TimeBasedItem::vc);
    type.Operation("ShowUserDialog", &TimeBasedItem::ShowUserDialog)
        .Operation("OnVideoShown", &TimeBasedItem::OnVideoShown)
        .Operation("UpdateLastTime", &TimeBasedItem::UpdateLastTime)
        .Operation("CheckLastTimeOnStart", &TimeBasedItem::CheckLastTimeOnStart)
        .Operation("UpdateIndicator", &TimeBasedItem::UpdateIndicator)
        .Operation("UpdateTimer", &TimeBasedItem::UpdateTimer)
        .Operation("UpdateEffect", &TimeBasedItem::UpdateEffect);
}
DT_REGISTER_COMPONENT(TimeBasedItem)

void TimeBasedItem::OnCreate() { UpdateEffect(); }

// Without a controller the countdown still runs, because vc is needed only for the dialog, the
// deny sound and the payment.
void TimeBasedItem::Start() {
    vc = RewardedVideoController::Instance;
    if (!vc) Log::Error("RewardedVideoController not found!");
    CheckLastTimeOnStart();
}

void TimeBasedItem::Update() { UpdateIndicator(); }

LocalDate TimeBasedItem::ReadStoredDate(const LocalDate& fallback) const {
    const KeyValueStore& store = SaveStore::Of(Object().GetEngine());
    const std::string key = StorageKey();
    if (!store.HasKey(key)) return fallback;
    const std::string text = store.GetString(key, "");
    // A stored text that is not a date value counts as no stored time: the item starts afresh.
    errno = 0;
    char* end = nullptr;
    const long long value = text.empty() ? 0 : std::strtoll(text.c_str(), &end, 10);
    int64_t utc = 0;
    // The order matters: an empty text never reaches strtoll and leaves end null, so it must be
    // caught before end is read. A number followed by other characters, such as "12x", fails on
    // *end.
    if (text.empty() || errno == ERANGE || !end || *end != '\0' || !WallClock::FromLocalDateValue(value, utc)) {
        Log::Warning("TimeBasedItem on '" + Object().Path() + "': the stored time under " + key + " (\"" + text +
                     "\") is not a date value; it counts as no stored time");
        return fallback;
    }
    return LocalDate::At(utc);
}

void TimeBasedItem::CheckLastTimeOnStart() {
    currentDate = LocalDate::Now();
    oldDate = ReadStoredDate(currentDate);
    // Equal dates mean that ReadStoredDate returned its fallback, so no collection is known and
    // the designer's available stays in force.
    if (!(oldDate == currentDate)) {
        difference = currentDate.SecondsSince(oldDate);
        // With a wait of 3600 s, a collection 1800 s ago leaves the item waiting, while one 4000 s
        // ago makes it available at once.
        if (difference < static_cast<double>(timeBetweenOperations)) {
            available = false;
            timeIndicator->SetFillAmount(0.0f);
        } else {
            available = true;
            timeIndicator->SetFillAmount(1.0f);
        }
    }
    UpdateEffect();
}

void TimeBasedItem::UpdateIndicator() {
    currentDate = LocalDate::Now();
    if (!available) {
        difference = currentDate.SecondsSince(oldDate);
        // The fill is the elapsed share of the wait: 900 s of 3600 s gives 0.25.
        timeIndicator->SetFillAmount(static_cast<float>(difference) / timeBetweenOperations);
        if (timeIndicator->fillAmount >= 1.0f) {
            available = true;
            UpdateEffect();
        }
    }
    // Runs after the switch to available, so on that tick it leaves the "FREE!" text set by
    // UpdateEffect alone.
    UpdateTimer();
}

void TimeBasedItem::UpdateTimer() {
    if (timerLabel && !available)
        timerLabel->SetText(RewardedVideoController::SecondsToTime(timeBetweenOperations - static_cast<float>(difference)));
}

void TimeBasedItem::UpdateEffect() {
    availableEffect->SetActive(available);
    // A Video item hides its label while available; a Free item keeps it visible and changes only
    // the text.
    if (rewardType == TypeOfReward::Video) timerLabel->Object().SetActive(!available);
    else if (available) timerLabel->SetText("FREE!");
}

void TimeBasedItem::ShowUserDialog() {
    if (available) {
        vc->ShowRewardDialog(rewardType);
        vc->SetTimeBasedItem(*this);
    } else {
        vc->PlayDeny();
    }
}

void TimeBasedItem::OnVideoShown() {
    // A repeated call during the wait pays nothing and does not restart the wait.
    if (!available) return;
    // Index -1 credits the amount without a vehicle multiplier.
    if (vc) vc->AddCurrency(rewardType == TypeOfReward::Free ? vc->freeRewardAmount : vc->videoRewardAmount, -1);
    UpdateLastTime();
    available = false;
    UpdateEffect();
    AdsManager::OnRewardedVideoShown.Remove(this, &TimeBasedItem::OnVideoShown);
}

void TimeBasedItem::UpdateLastTime() {
    // Saves the date last refreshed by Update in the decimal form that ReadStoredDate parses;
    // oldDate takes the same moment, so the wait continues alike with or without a restart.
    SaveStore::Of(Object().GetEngine()).SetString(StorageKey(), std::to_string(WallClock::ToLocalDateValue(currentDate.utcTicks)));
    oldDate = currentDate;
}

} // namespace dt
