/*
 * Turns SIGTERM and SIGINT into an ordinary quit: the handler only sets a flag, and the next
 * AfterUpdate reads it and quits with 0 unless a quit is already under way.
 */
#include "apps/bumper/StopSignal.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "base/Log.h"
#include "platform/core/Application.h"

namespace {

volatile sig_atomic_t stopAsked = 0;

void OnStop(int) {
    stopAsked = 1;
}

}  // namespace

StopSignal::StopSignal() {
    struct sigaction action {};
    action.sa_handler = OnStop;
    // The default action comes back after the first delivery, so repeating the same signal ends
    // even a process whose frames hang.
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void StopSignal::AfterUpdate(Platform::Engine& engine) {
    if (!stopAsked || engine.App().QuitRequested())
        return;
    Platform::Log::Info("bumper: stopping on a signal");
    engine.App().Quit(0);
}

bool StopSignal::FollowParent(pid_t parent) {
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0)
        return false;
    // The parent may have ended before the line above: then this process belongs to another.
    return ::getppid() == parent;
}
