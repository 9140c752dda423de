#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace Protocol::Backend {
struct AnalyticsEvent;
}

namespace Platform {
class Engine;
namespace Backend {
class BackendClient;
}
}  // namespace Platform

namespace Platform::Analytics {

/// Settings of an analytics client.
struct AnalyticsDef {
    /// The profile's data folder, where the events file goes.
    std::filesystem::path Folder;
    std::string FileName = "analytics.jsonl";
    /// Events sent in one request to the backend (at most the backend's batch limit).
    std::size_t BatchSize = 50;
    /// Seconds of real time between sends of what is waiting.
    float SendSeconds = 10.f;
    /// Events kept for the backend while it cannot be reached; past this the oldest are given
    /// up for the backend (they stay in the file).
    std::size_t MaxWaiting = 10000;
    /// Unix milliseconds; the system clock when empty.
    std::function<std::int64_t()> NowMs;
};

/// Records named events with named parameters: each one at once as a JSON line in a file of
/// the profile's folder ({"name":..,"time":..,"body":{..}}), and in batches to the backend's
/// events call once the backend client is logged in. The file gets every event whatever the
/// backend does; a batch the backend does not take is sent again later. Main thread only; the
/// engine and the backend client must outlive it. Make it with Create.
class AnalyticsClient : public std::enable_shared_from_this<AnalyticsClient> {
public:
    /// A client writing into def.Folder and sending through `backend` (none: the file only).
    static std::shared_ptr<AnalyticsClient> Create(Engine& engine,
                                                   std::shared_ptr<Backend::BackendClient> backend,
                                                   AnalyticsDef def);
    ~AnalyticsClient();

    /// Records one event; `body` is an object of named parameters.
    void Record(const std::string& name, nlohmann::json body);
    /// Sends what is waiting now instead of at the next timer (one batch in flight at a time).
    void Flush();
    /// Events not yet taken by the backend.
    std::size_t Waiting() const;
    /// The events file.
    const std::filesystem::path& FilePath() const { return _path; }

    AnalyticsClient(Engine& engine, std::shared_ptr<Backend::BackendClient> backend,
                    AnalyticsDef def);

private:
    void Arm();
    void Append(const Protocol::Backend::AnalyticsEvent& event);
    std::int64_t NowMs() const;

    Engine& _engine;
    std::shared_ptr<Backend::BackendClient> _backend;
    AnalyticsDef _def;
    std::filesystem::path _path;
    std::ofstream _file;
    bool _fileFailing = false;
    bool _dropNoted = false;
    struct WaitingEvents;  // a queue of events; its type needs the whole JSON header
    std::unique_ptr<WaitingEvents> _waiting;
    std::size_t _inFlight = 0;  // events of the batch being sent, at the front of _waiting
};

}  // namespace Platform::Analytics
