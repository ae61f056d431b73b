#pragma once
// Static state of game classes (notifications, flags) lives for the process. Tests reset it
// between cases through these resetters, which the engine test fixture calls.
#include <functional>

#ifndef DT_CONCAT
#define DT_CONCAT_INNER(a, b) a##b
#define DT_CONCAT(a, b) DT_CONCAT_INNER(a, b)
#endif

namespace dt {

class Statics {
public:
    static bool AddResetter(std::function<void()> reset);
    static void ResetAll();
};

} // namespace dt

#define DT_STATIC_RESET(body) \
    static const bool DT_CONCAT(dtStaticReset_, __LINE__) = ::dt::Statics::AddResetter([] { body; });
