/*
 * Open passes a link through Refusal, hands it to the current launcher and counts it only when the
 * launcher reports success; either failure logs a warning and returns false. The launcher and the
 * counts share one process-wide state, so a static reset drops both, while SetLauncher keeps the
 * counts.
 */
#include "engine/platform/Links.h"

#include "engine/core/Log.h"
#include "engine/core/Statics.h"
#include "engine/scene/RunnerExtensions.h"

#include <map>

namespace dt {
namespace {

class CountingLauncher : public LinkLauncher {
public:
    bool Launch(const std::string&, std::string&) override { return true; }
};

struct State {
    std::unique_ptr<LinkLauncher> launcher = std::make_unique<CountingLauncher>();
    std::map<std::string, int> opened;
};
State& Current() {
    static State s;
    return s;
}

// The link as it may appear in a log line: printable ASCII only, cut short.
std::string Shown(const std::string& url) {
    std::string out;
    for (char c : url.substr(0, 120)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    if (url.size() > 120) out += "...";
    return out;
}

// `prefix` must be lower case, since only `s` is folded. Folding covers just A to Z, so the locale
// plays no part.
bool StartsWithNoCase(const std::string& s, const char* prefix) {
    for (std::size_t i = 0; prefix[i]; ++i) {
        if (i >= s.size()) return false;
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

} // namespace

DT_STATIC_RESET(Current() = State{})

// The runner's "opened:URL": how many times URL was handed on.
static const bool kOpenedTarget = RunnerExtensions::AddTarget("opened:", [](Engine&, const std::string& url) {
    return nlohmann::json(Links::TimesOpened(url));
});

void Links::SetLauncher(std::unique_ptr<LinkLauncher> launcher) {
    Current().launcher = launcher ? std::move(launcher) : std::make_unique<CountingLauncher>();
}

std::string Links::Refusal(const std::string& url) {
    if (url.empty()) return "the link is empty";
    if (url.size() > kMaxLength) return "the link is longer than " + std::to_string(kMaxLength) + " characters";
    if (url[0] == '-') return "the link begins with a dash";
    for (char c : url) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Such characters have to arrive percent-encoded: "%20" passes, a bare space does not.
        if (u <= 0x20 || u >= 0x7f) return "the link holds a space, a control character or a non-ASCII byte";
        if (c == '"' || c == '\'' || c == '`' || c == '\\' || c == '<' || c == '>')
            return "the link holds a quote, a backslash or an angle bracket";
    }
    std::size_t hostAt = 0;
    if (StartsWithNoCase(url, "https://")) hostAt = 8;
    else if (StartsWithNoCase(url, "http://")) hostAt = 7;
    else return "only http and https links are opened";
    if (hostAt >= url.size() || url[hostAt] == '/' || url[hostAt] == '?' || url[hostAt] == '#')
        return "the link names no host";
    return {};
}

bool Links::Open(const std::string& url) {
    if (const std::string why = Refusal(url); !why.empty()) {
        Log::Warning("Links: refused to open \"" + Shown(url) + "\": " + why);
        return false;
    }
    std::string error;
    if (!Current().launcher->Launch(url, error)) {
        Log::Warning("Links: cannot open \"" + Shown(url) + "\": " + error);
        return false;
    }
    // Keyed by the exact text, so links that differ only in case or a trailing slash are counted
    // apart.
    ++Current().opened[url];
    return true;
}

int Links::TimesOpened(const std::string& url) {
    // Uses find, not operator[], so asking about a link adds no entry.
    auto it = Current().opened.find(url);
    return it == Current().opened.end() ? 0 : it->second;
}

} // namespace dt
