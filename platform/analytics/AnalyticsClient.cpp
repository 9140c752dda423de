/*
 * Each recorded event is stamped and written to the file at once, then queued in memory if there
 * is a backend. Batches are taken from the front of the queue when enough events have gathered,
 * when the repeating delayed call fires, or on a direct Flush. Events being sent stay in the queue
 * until the answer comes: _inFlight counts them, and a success or a refusal of the batch itself
 * removes exactly that many from the front. After other errors they stay for a later Flush.
 */
#include "platform/analytics/AnalyticsClient.h"

#include <algorithm>
#include <chrono>
#include <deque>

#include <nlohmann/json.hpp>

#include "base/Log.h"
#include "platform/backend/BackendClient.h"
#include "platform/core/Engine.h"
#include "platform/tween/TweenManager.h"
#include "protocol/backend/Calls.h"
#include "protocol/backend/MessagesJson.h"

namespace Platform::Analytics {

namespace P = Protocol::Backend;

namespace {
// The backend refuses names outside 1..128 bytes, and refuses the whole batch with them.
constexpr std::size_t MaxNameBytes = 128;

bool GivesUp(P::ErrorCode code) {
    // A batch that the backend refuses as such would be refused again: drop it. Everything else
    // (no connection, no login, a failing store) is worth another try.
    return code == P::ErrorCode::InvalidRequest || code == P::ErrorCode::TooManyEvents ||
           code == P::ErrorCode::BodyTooLarge || code == P::ErrorCode::EventTooLarge;
}
}  // namespace

struct AnalyticsClient::WaitingEvents {
    std::deque<P::AnalyticsEvent> Events;
};

std::shared_ptr<AnalyticsClient> AnalyticsClient::Create(
    Engine& engine, std::shared_ptr<Backend::BackendClient> backend, AnalyticsDef def) {
    auto client = std::make_shared<AnalyticsClient>(engine, std::move(backend), std::move(def));
    // Arm takes a weak pointer to the client, which exists only once a shared_ptr owns it, so this
    // cannot move into the constructor.
    client->Arm();
    return client;
}

AnalyticsClient::AnalyticsClient(Engine& engine, std::shared_ptr<Backend::BackendClient> backend,
                                 AnalyticsDef def)
    : _engine(engine),
      _backend(std::move(backend)),
      _def(std::move(def)),
      _waiting(std::make_unique<WaitingEvents>()) {
    // A BatchSize of 0 becomes 1; with 0 a Flush would take no events from the queue.
    _def.BatchSize = std::clamp<std::size_t>(_def.BatchSize, 1, P::kMaxEventsPerBatch);
    _path = _def.Folder / _def.FileName;
    _file.open(_path, std::ios::out | std::ios::app | std::ios::binary);
    if (!_file) {
        Log::Error("AnalyticsClient: cannot open " + _path.string() +
                   "; events go to the backend only");
        _fileFailing = true;
    }
}

// Defined here, where WaitingEvents is complete, because the unique_ptr has to delete it.
AnalyticsClient::~AnalyticsClient() = default;

std::size_t AnalyticsClient::Waiting() const {
    return _waiting->Events.size();
}

std::int64_t AnalyticsClient::NowMs() const {
    if (_def.NowMs)
        return _def.NowMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void AnalyticsClient::Arm() {
    // Only a weak pointer is held, so a pending call does not keep the client alive; once the
    // client is gone, the call does nothing and the rearming ends.
    std::weak_ptr<AnalyticsClient> weak = weak_from_this();
    _engine.Tweens().DelayedCall(
        _def.SendSeconds,
        [weak] {
            if (auto self = weak.lock()) {
                self->Flush();
                self->Arm();
            }
        },
        true);
}

void AnalyticsClient::Append(const P::AnalyticsEvent& event) {
    if (_fileFailing)
        return;
    const nlohmann::json line = {
        {"name", event.Name}, {"time", event.Timestamp}, {"body", event.Body}};
    // A name or text that is not UTF-8 is written with replacement characters, not thrown on.
    _file << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Hands the line to the system now, so that it outlives a crash of the process and a write
    // error shows in the check below.
    _file.flush();
    if (!_file) {
        Log::Error("AnalyticsClient: cannot write to " + _path.string() +
                   "; events go to the backend only");
        _fileFailing = true;
    }
}

void AnalyticsClient::Record(const std::string& name, nlohmann::json body) {
    // A bare value is wrapped, so that the body is an object in the file and in the batch: 5
    // becomes {"value":5}.
    if (!body.is_object())
        body = nlohmann::json::object({{"value", std::move(body)}});
    P::AnalyticsEvent event{name, NowMs(), std::move(body)};
    Append(event);
    if (!_backend)
        return;
    // Checked after Append, so the file has the event anyway. In the queue, one such name would
    // cost the good events of its batch too.
    if (name.empty() || name.size() > MaxNameBytes) {
        Log::Error("AnalyticsClient: the event name '" + name.substr(0, 40) +
                   "' is not 1 to 128 bytes; it is kept in the file only");
        return;
    }
    // The first _inFlight entries must keep their places, since the answer erases them by count,
    // so the oldest event behind them goes. With 10000 waiting and 50 in flight, that is index 50.
    // If all are in flight, none is dropped and the queue passes the limit for a while.
    if (_waiting->Events.size() >= _def.MaxWaiting && _waiting->Events.size() > _inFlight) {
        _waiting->Events.erase(_waiting->Events.begin() + static_cast<std::ptrdiff_t>(_inFlight));
        if (!_dropNoted)
            Log::Warning(
                "AnalyticsClient: the backend is out of reach; the oldest waiting "
                "events are kept in the file only");
        _dropNoted = true;
    }
    _waiting->Events.push_back(std::move(event));
    if (_waiting->Events.size() - _inFlight >= _def.BatchSize)
        Flush();
}

void AnalyticsClient::Flush() {
    if (!_backend || _inFlight != 0 || _waiting->Events.empty() || !_backend->IsClientLoggedIn())
        return;
    const std::size_t count = std::min(_def.BatchSize, _waiting->Events.size());
    std::vector<P::AnalyticsEvent> batch(
        _waiting->Events.begin(), _waiting->Events.begin() + static_cast<std::ptrdiff_t>(count));
    // Set before the call, so that an answer arriving during WriteEvents would find it in place.
    _inFlight = count;
    std::weak_ptr<AnalyticsClient> weak = weak_from_this();
    _backend->WriteEvents(
        std::move(batch),
        [weak, count](const P::WriteEventsResponse&) {
            auto self = weak.lock();
            if (!self)
                return;
            self->_waiting->Events.erase(
                self->_waiting->Events.begin(),
                self->_waiting->Events.begin() + static_cast<std::ptrdiff_t>(count));
            self->_inFlight = 0;
            self->_dropNoted = false;
            // Works off a backlog without waiting for the timer: with 120 waiting and batches of
            // 50, the answer to the first leaves 70 and starts a second; the last 20 wait.
            if (self->_waiting->Events.size() >= self->_def.BatchSize)
                self->Flush();
        },
        [weak, count](const P::ErrorReport& report) {
            auto self = weak.lock();
            if (!self)
                return;
            // Cleared after every error, or no later Flush would get past its first check.
            self->_inFlight = 0;
            if (GivesUp(report.Code)) {
                Log::Error("AnalyticsClient: the backend refused " + std::to_string(count) +
                           " events (" + report.Text() + "); they are kept in the file only");
                self->_waiting->Events.erase(
                    self->_waiting->Events.begin(),
                    self->_waiting->Events.begin() + static_cast<std::ptrdiff_t>(count));
            }
        });
}

}  // namespace Platform::Analytics
