#pragma once
// Errors reported by the advert SDK. Every error carries a code with a stable name, which is what
// callers log ("NoFill", "NetworkTimeout", ...).
#include <optional>
#include <string>
#include <string_view>

namespace dt {

enum class AdErrorCode {
    Unspecified,
    NoFill,           // the network had no advert for this unit
    NetworkError,     // the request did not reach the network
    NetworkTimeout,   // the network did not answer in time
    InvalidAdUnit,    // the unit id is empty or unknown
    NotInitialized,   // the SDK has not finished starting
    AdNotReady,       // show was asked with no loaded advert
    AlreadyShowing,   // another full-screen advert is on screen
    DisplayFailed,    // the advert could not be put on screen
};

// "NoFill" for AdErrorCode::NoFill, and so on.
const char* AdErrorCodeName(AdErrorCode code);
// The code of a name as AdErrorCodeName writes it; nullopt for an unknown name.
std::optional<AdErrorCode> AdErrorCodeFromName(std::string_view name);

struct AdError {
    AdErrorCode code = AdErrorCode::Unspecified;
    std::string message;
    const char* CodeName() const { return AdErrorCodeName(code); }
};

} // namespace dt
