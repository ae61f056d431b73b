/*
 * Runs every registered reset callback in the order added; the function-local list exists even for
 * callbacks added during static initialization.
 */
#include "engine/core/Statics.h"

#include <vector>

namespace dt {
namespace {
std::vector<std::function<void()>>& Resetters() {
    static std::vector<std::function<void()>> list;
    return list;
}
} // namespace

bool Statics::AddResetter(std::function<void()> reset) {
    Resetters().push_back(std::move(reset));
    return true;
}

void Statics::ResetAll() {
    for (auto& r : Resetters()) r();
}

} // namespace dt
