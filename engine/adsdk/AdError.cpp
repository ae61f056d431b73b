/*
 * Keeps both lookups, code to name and name to code, on one table, so they cannot disagree; a new
 * code needs a row here.
 */
#include "engine/adsdk/AdError.h"

#include <array>
#include <utility>

namespace dt {
namespace {
constexpr std::array<std::pair<AdErrorCode, const char*>, 9> kNames{{
    {AdErrorCode::Unspecified, "Unspecified"},
    {AdErrorCode::NoFill, "NoFill"},
    {AdErrorCode::NetworkError, "NetworkError"},
    {AdErrorCode::NetworkTimeout, "NetworkTimeout"},
    {AdErrorCode::InvalidAdUnit, "InvalidAdUnit"},
    {AdErrorCode::NotInitialized, "NotInitialized"},
    {AdErrorCode::AdNotReady, "AdNotReady"},
    {AdErrorCode::AlreadyShowing, "AlreadyShowing"},
    {AdErrorCode::DisplayFailed, "DisplayFailed"},
}};
} // namespace

const char* AdErrorCodeName(AdErrorCode code) {
    for (const auto& [c, name] : kNames)
        if (c == code) return name;
    // Reached by a code without a row, so the result is never null.
    return "Unspecified";
}

// Matching is exact and case-sensitive: "nofill" gives nullopt, "NoFill" its code.
std::optional<AdErrorCode> AdErrorCodeFromName(std::string_view name) {
    for (const auto& [c, n] : kNames)
        if (name == n) return c;
    return std::nullopt;
}

} // namespace dt
