#pragma once
// A look-up table from a non-zero 32-bit id to a pointer, for handles that are looked up many
// times a step: open addressing with linear probing in a power-of-two array kept at most half
// full, so a look-up is a multiply, a shift and nearly always one compare. It owns nothing and
// has no order to iterate in: keep the objects, and any order that matters, elsewhere.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dt {

template <class T>
class IdTable {
public:
    // The pointer stored under `id`; nullptr for an id not in the table (0 included).
    T* Find(std::uint32_t id) const {
        // An empty slot holds id 0 and nullptr, so the probe for id 0 ends there too.
        for (std::size_t i = Home(id);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.id == id) return s.value;
            if (s.id == 0) return nullptr;
        }
    }

    // Stores `value` under `id` (replacing what was there); id 0 is never stored.
    void Set(std::uint32_t id, T* value) {
        if (id == 0) return;
        if (Slot* s = SlotOf(id)) {
            s->value = value;
            return;
        }
        if (2 * (count_ + 1) > slots_.size()) Grow();
        Place({id, value});
        ++count_;
    }

    void Erase(std::uint32_t id) {
        Slot* s = SlotOf(id);
        if (!s) return;
        // Backward shift: pull later entries of the probe run into the hole, so no run is cut
        // short and no tombstones pile up.
        std::size_t hole = static_cast<std::size_t>(s - slots_.data());
        for (std::size_t j = (hole + 1) & mask_; slots_[j].id != 0; j = (j + 1) & mask_) {
            const std::size_t home = Home(slots_[j].id);
            // The entry at j may move to the hole unless its home lies after the hole, up to j.
            const bool stays = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
            if (stays) continue;
            slots_[hole] = slots_[j];
            hole = j;
        }
        slots_[hole] = Slot{};
        --count_;
    }

    std::size_t Size() const { return count_; }

private:
    struct Slot {
        std::uint32_t id = 0;
        T* value = nullptr;
    };

    // Fibonacci hashing: ids that share low bits (every fourth one, say) still spread out.
    std::size_t Home(std::uint32_t id) const {
        return static_cast<std::size_t>((id * 0x9E3779B9u) >> shift_) & mask_;
    }
    Slot* SlotOf(std::uint32_t id) {
        if (id == 0) return nullptr;
        for (std::size_t i = Home(id);; i = (i + 1) & mask_) {
            if (slots_[i].id == id) return &slots_[i];
            if (slots_[i].id == 0) return nullptr;
        }
    }
    void Place(const Slot& entry) {
        std::size_t i = Home(entry.id);
        while (slots_[i].id != 0) i = (i + 1) & mask_;
        slots_[i] = entry;
    }
    void Grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        --shift_;
        for (const Slot& s : old)
            if (s.id != 0) Place(s);
    }

    static constexpr unsigned kStartBits = 4;
    std::vector<Slot> slots_ = std::vector<Slot>(std::size_t{1} << kStartBits);
    std::size_t mask_ = (std::size_t{1} << kStartBits) - 1;
    unsigned shift_ = 32 - kStartBits;   // keeps the top bits of the product, as many as the size has
    std::size_t count_ = 0;
};

} // namespace dt
