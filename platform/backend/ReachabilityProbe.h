#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "base/Result.h"
#include "platform/core/Application.h"

namespace Platform::Backend {

/// Tells whether a server's address accepts connections, checked on a thread of its own every
/// `intervalSeconds`: asking never blocks the frame. Reports reachable until the first check
/// has said otherwise.
class ReachabilityProbe {
public:
    /// `url` is "http://HOST:PORT" (port 80 when left out); the error says what is wrong with it.
    static Result<std::shared_ptr<ReachabilityProbe>> Start(const std::string& url,
                                                            double intervalSeconds = 1.0,
                                                            double connectTimeoutSeconds = 1.0);
    ~ReachabilityProbe();
    ReachabilityProbe(const ReachabilityProbe&) = delete;
    ReachabilityProbe& operator=(const ReachabilityProbe&) = delete;

    /// The last check's answer, at once; any thread.
    NetworkReachability Reachability() const {
        return _reachable ? NetworkReachability::ReachableViaLocalAreaNetwork
                          : NetworkReachability::NotReachable;
    }
    /// Checks made so far (tests wait on it).
    int Checks() const { return _checks; }

private:
    ReachabilityProbe(std::string host, int port, double interval, double timeout);
    void Run();
    bool Connects() const;

    std::string _host;
    int _port;
    double _interval;
    double _timeout;
    std::atomic<bool> _reachable{true};
    std::atomic<int> _checks{0};
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stop = false;
    std::thread _thread;
};

}  // namespace Platform::Backend
