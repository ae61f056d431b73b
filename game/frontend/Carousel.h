#pragma once
// The card carousel shared by the mode menu and the vehicle selection: one card of a list is
// active at a time; stepping past either end wraps around.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace dt {

class Carousel {
public:
    // On creation: the last index is fixed and card 0 is shown; the others stay as they are.
    void Init(const std::vector<Ref<SceneObject>>& cards) {
        maxIndex_ = static_cast<int32_t>(std::min<size_t>(cards.size(), INT32_MAX)) - 1;
        At(cards, 0)->SetActive(true);
    }
    void Right(const std::vector<Ref<SceneObject>>& cards) { Show(cards, itemIndex_ == maxIndex_ ? 0 : itemIndex_ + 1); }
    void Left(const std::vector<Ref<SceneObject>>& cards) { Show(cards, itemIndex_ == 0 ? maxIndex_ : itemIndex_ - 1); }
    int32_t Index() const { return itemIndex_; }

private:
    // The index moves first; then the old card goes and the new one shows.
    void Show(const std::vector<Ref<SceneObject>>& cards, int32_t newIndex) {
        const int32_t old = itemIndex_;
        itemIndex_ = newIndex;
        At(cards, old)->SetActive(false);
        At(cards, itemIndex_)->SetActive(true);
    }
    int32_t itemIndex_ = 0;   // card shown
    int32_t maxIndex_ = 0;    // last valid index
};

} // namespace dt
