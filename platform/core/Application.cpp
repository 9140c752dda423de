#include "platform/core/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "base/Log.h"
#include "base/ThreadName.h"

extern char** environ;

namespace Platform {

NetworkReachability Application::InternetReachability() const {
    return _reachability ? _reachability() : NetworkReachability::ReachableViaLocalAreaNetwork;
}

void Application::SetReachabilityProvider(std::function<NetworkReachability()> provider) {
    _reachability = std::move(provider);
}

void Application::OpenURL(const std::string& url) {
    Log::Info("Application: open URL " + url);
    if (!_windowShown)
        return;
    // No shell: the URL is one argument and cannot run anything.
    std::vector<char*> argv{const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) {
        Log::Warning("Application: xdg-open is not available");
        return;
    }
    // Nobody needs its outcome, but it must not stay behind as a zombie until we exit.
    std::thread([pid] {
        SetThreadName("xdg-open-wait");
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

void Application::Quit(int exitCode) {
    _quit = true;
    _exitCode = exitCode;
}

}  // namespace Platform
