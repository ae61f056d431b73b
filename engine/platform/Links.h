#pragma once
// Opening links with the system's handler. Only plain http and https links of sane length are
// handed on; anything else (another scheme, spaces, quotes, control characters, a leading dash)
// is refused with one warning line. The launcher is chosen once at start-up: the window starts
// xdg-open without a shell; tests and `drivetown sim` start nothing and only count the links.
#include <memory>
#include <string>

namespace dt {

class LinkLauncher {
public:
    virtual ~LinkLauncher() = default;
    // Starts the handler for a link that passed the checks; false with `error` when it cannot.
    virtual bool Launch(const std::string& url, std::string& error) = 0;
};

class Links {
public:
    static constexpr std::size_t kMaxLength = 2048;

    // Null brings back the default, which starts nothing.
    static void SetLauncher(std::unique_ptr<LinkLauncher> launcher);
    // True when the link was handed to the launcher.
    static bool Open(const std::string& url);
    // Why a link is refused; empty when it may be opened.
    static std::string Refusal(const std::string& url);
    // How many times `url` was handed on in this process (since the last static reset).
    static int TimesOpened(const std::string& url);
};

std::unique_ptr<LinkLauncher> MakeXdgOpenLauncher();

} // namespace dt
