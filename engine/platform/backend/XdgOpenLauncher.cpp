// Starts xdg-open for a checked link: posix_spawnp with an argument vector, no shell, so the
// link is one argument and nothing in it is interpreted. A detached thread reaps the child.
#include "engine/platform/Links.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace dt {
namespace {

class XdgOpenLauncher : public LinkLauncher {
public:
    bool Launch(const std::string& url, std::string& error) override {
        std::string program = "xdg-open", link = url;
        char* argv[] = {program.data(), link.data(), nullptr};
        pid_t pid = 0;
        const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
        if (rc != 0) {
            error = std::string("cannot start xdg-open: ") + std::strerror(rc);
            return false;
        }
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {}
        }).detach();
        return true;
    }
};

} // namespace

std::unique_ptr<LinkLauncher> MakeXdgOpenLauncher() { return std::make_unique<XdgOpenLauncher>(); }

} // namespace dt
