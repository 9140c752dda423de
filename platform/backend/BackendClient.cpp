/*
 * Sends the game's requests to the backend over HTTP and brings each outcome back to the main
 * thread. A public call fills a request and passes it to Send, which adds title and ticket, turns
 * it into JSON and queues a job. A worker posts the job, Interpret turns the answer or failure
 * into an outcome, and the main-thread queue later runs deliver, which updates the session and
 * then the caller's callback. A mutex guards the job queue; the session has no lock and relies on
 * main-thread use. Jobs start in order but can finish in another, so dependent requests must be
 * chained through callbacks.
 */
#include "platform/backend/BackendClient.h"
#include "base/ThreadName.h"
#include "protocol/backend/MessagesJson.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <type_traits>

namespace Platform::Backend {

namespace P = Protocol::Backend;
using P::ErrorCode;
using P::MakeError;

namespace {

// What a worker got back for one request.
struct Transport {
    // Status and Body mean something only while this is Success.
    httplib::Error Failure = httplib::Error::Success;
    int Status = 0;
    std::string Body;
    // Time spent in the whole Post call; Interpret uses it to tell a timeout from a quick failure.
    double Seconds = 0;
    // Takes precedence over Failure, because a request cut short by shutdown also carries a
    // transport error.
    bool ShutDown = false;
};

// One queued request. Complete runs once per job, from Loop when the job was taken or from the
// Workers destructor when it was not.
struct Job {
    std::string Path;
    std::string Body;
    std::function<void(Transport)> Complete;  // runs on the worker; posts to the main thread
};

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", s);
    return text;
}

// Maps a transport result to the typed response or an error report. The checks go from the outside
// in: shutdown, then connection, then HTTP status, then body. Runs off the main thread, so it
// works from its arguments alone and must not touch the session.
template <typename Response>
P::Outcome<Response> Interpret(const Transport& t, const BackendClientOptions& options,
                               const std::string& path) {
    const std::string where = options.BaseUrl + path;
    if (t.ShutDown)
        return MakeError(ErrorCode::ClientShutDown, "request to " + where + " not answered");
    switch (t.Failure) {
        case httplib::Error::Success:
            break;
        case httplib::Error::Connection:
        case httplib::Error::ConnectionTimeout:
            // The error code alone does not settle whether the connect was refused or ran out of
            // time, so the elapsed time decides. The 0.9 leaves room for a timer firing slightly
            // early: with the default 5 s, 4.5 s or more counts as a timeout, while a refusal
            // after 0.1 s falls through to the plain message.
            if (t.Seconds >= options.ConnectTimeoutSeconds * 0.9)
                return MakeError(ErrorCode::ConnectionFailed,
                                 where + ": connect timed out after " + Seconds(t.Seconds));
            return MakeError(ErrorCode::ConnectionFailed,
                             where + ": " + httplib::to_string(t.Failure));
        case httplib::Error::Read:
            // Same test for the answer: with the default 10 s, a read failing after 9 s or more is
            // a Timeout, and an earlier one means the connection broke.
            if (t.Seconds >= options.RequestTimeoutSeconds * 0.9)
                return MakeError(ErrorCode::Timeout, where + ": no answer within " +
                                                         Seconds(options.RequestTimeoutSeconds));
            return MakeError(ErrorCode::ConnectionFailed,
                             where + ": connection lost before the answer");
        default:
            return MakeError(ErrorCode::ConnectionFailed,
                             where + ": " + httplib::to_string(t.Failure));
    }
    // No other status counts as success, not even another 2xx.
    if (t.Status == 200) {
        auto response = P::Parse<Response>(t.Body);
        if (!response)
            return MakeError(ErrorCode::InvalidResponse, where + ": " + response.Error().Message);
        return response;
    }
    // A readable error body passes the backend's own code on to the caller; deliver depends on
    // this to notice a refused ticket.
    P::ErrorReport report;
    if (P::ReadErrorBody(t.Body, report))
        return report;
    // Reached when the body holds no error report, for example an HTML page with status 502 from a
    // proxy.
    return MakeError(ErrorCode::InvalidResponse,
                     where + ": HTTP status " + std::to_string(t.Status));
}

}  // namespace

// Login state and request count, held by shared pointer so that a deliver still in the queue can
// use it after the client is gone.
struct BackendClient::Session {
    std::string TitleId;
    std::string Ticket;
    std::string PlayerId;
    bool LoggedIn = false;
    // Raised in Send and lowered in deliver, once each per request, also for requests that never
    // leave the client.
    std::size_t Outstanding = 0;
};

// Worker threads, each with its own kept-alive connection, taking jobs in order.
class BackendClient::Workers {
public:
    explicit Workers(const BackendClientOptions& options) : _options(options) {
        // At least one worker, or queued jobs would never run.
        const std::size_t count = options.Workers == 0 ? 1 : options.Workers;
        for (std::size_t i = 0; i < count; ++i) {
            auto client = std::make_unique<httplib::Client>(options.BaseUrl);
            client->set_keep_alive(true);
            // Sends small requests at once instead of holding them back to merge with later data.
            client->set_tcp_nodelay(true);
            client->set_connection_timeout(
                std::chrono::duration<double>(options.ConnectTimeoutSeconds));
            // This limits each wait for data, not the whole exchange, so an answer that trickles
            // in can take longer overall.
            client->set_read_timeout(std::chrono::duration<double>(options.RequestTimeoutSeconds));
            client->set_write_timeout(std::chrono::duration<double>(options.RequestTimeoutSeconds));
            _clients.push_back(std::move(client));
        }
        // Threads start after all the clients exist, because Loop indexes _clients and a growing
        // vector would move under it.
        for (std::size_t i = 0; i < count; ++i)
            _threads.emplace_back([this, i] {
                SetThreadName("backend-client");
                Loop(i);
            });
    }

    // Shuts down in a fixed order: stop the queue, wake idle workers, interrupt busy ones, join,
    // then answer the jobs nobody took. Each open request thus still gets its Complete call.
    ~Workers() {
        std::deque<Job> unsent;
        {
            // Flag and swap share one lock, so no worker can take a job that is also answered
            // below.
            std::lock_guard lock(_mutex);
            _stopping = true;
            unsent.swap(_jobs);
        }
        _wake.notify_all();
        for (auto& client : _clients)
            client->stop();  // cut requests under way short
        for (auto& thread : _threads)
            thread.join();
        // Runs on the destroying thread with the workers gone and no lock held. The last field
        // marks shutdown, so Interpret returns ClientShutDown.
        for (auto& job : unsent)
            job.Complete(Transport{httplib::Error::Canceled, 0, {}, 0, true});
    }

    void Enqueue(Job job) {
        {
            std::lock_guard lock(_mutex);
            _jobs.push_back(std::move(job));
        }
        // Notified after the lock is released, so the woken worker does not block on it straight
        // away.
        _wake.notify_one();
    }

private:
    void Loop(std::size_t index) {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(_mutex);
                // The condition is checked again on every wake-up, which covers spurious ones and
                // a job that another worker has already taken.
                _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
                // Stopping wins over waiting jobs; the destructor has taken those to answer them
                // itself.
                if (_stopping)
                    return;
                job = std::move(_jobs.front());
                _jobs.pop_front();
            }
            // Outside the lock, so other workers can take jobs while this one waits for the
            // network. The steady clock is not disturbed by changes to the system time.
            const auto start = std::chrono::steady_clock::now();
            auto result = _clients[index]->Post(job.Path.c_str(), job.Body, "application/json");
            Transport transport;
            transport.Seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (result) {
                transport.Status = result->status;
                transport.Body = std::move(result->body);
            } else {
                transport.Failure = result.error();
            }
            {
                std::lock_guard lock(_mutex);
                // An answer that arrived in full is delivered normally even during shutdown; only
                // a failed request is reported as shut down.
                transport.ShutDown = _stopping && !result;
            }
            job.Complete(std::move(transport));
        }
    }

    BackendClientOptions _options;
    // Guards _jobs and _stopping. The clients are not covered: each one sends for a single worker,
    // and the destructor only calls stop on them.
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job> _jobs;
    bool _stopping = false;
    std::vector<std::unique_ptr<httplib::Client>> _clients;
    std::vector<std::thread> _threads;
};

BackendClient::BackendClient(BackendClientOptions options, MainThreadQueue& mainThread)
    : _options(std::move(options)), _mainThread(mainThread), _session(std::make_shared<Session>()) {
    _workers = std::make_unique<Workers>(_options);
}

// Defined here, where Session and Workers are complete types. Workers is the last member and so
// goes first, posting its ClientShutDown outcomes to the main-thread queue, which must still
// exist.
BackendClient::~BackendClient() = default;

// Requests already sent keep the title copied into them, and the current ticket stays in place.
void BackendClient::SetTitleId(std::string titleId) {
    _session->TitleId = std::move(titleId);
}
const std::string& BackendClient::TitleId() const {
    return _session->TitleId;
}
bool BackendClient::IsClientLoggedIn() const {
    return _session->LoggedIn;
}
// Keeps the last id after a refused ticket, so test IsClientLoggedIn to know whether it is
// current.
const std::string& BackendClient::PlayerId() const {
    return _session->PlayerId;
}
std::size_t BackendClient::Outstanding() const {
    return _session->Outstanding;
}

// Requests under way carry their own copy of the ticket and still finish. A login under way logs
// the client in again when its success is delivered.
void BackendClient::ForgetLogin() {
    _session->LoggedIn = false;
    _session->Ticket.clear();
    _session->PlayerId.clear();
}

template <typename Request>
void BackendClient::Send(Request request, OnSuccess<typename Request::Response> onSuccess,
                         OnError onError) {
    using Response = typename Request::Response;
    // Decided by type at compile time, so the ticket code is left out for requests that do not
    // derive from RequestBase.
    constexpr bool kNeedsTicket = std::is_base_of_v<P::RequestBase, Request>;
    auto session = _session;
    ++session->Outstanding;
    request.TitleId = session->TitleId;
    // The ticket as it was at sending, kept by deliver to compare with the one held when the
    // outcome arrives.
    std::string ticket;
    if constexpr (kNeedsTicket) {
        ticket = session->Ticket;
        request.SessionTicket = ticket;
    }
    // Runs on the main thread: keeps the logged-in state, then the caller's callback.
    auto deliver = [session, ticket, onSuccess = std::move(onSuccess),
                    onError = std::move(onError)](P::Outcome<Response> outcome) {
        // Lowered before the callback, so a callback reading Outstanding no longer counts its own
        // request.
        --session->Outstanding;
        if (outcome) {
            // State is set before onSuccess runs, so that callback can already send requests that
            // need the ticket.
            if constexpr (std::is_same_v<Response, P::LoginResponse>) {
                session->Ticket = outcome.Value().SessionTicket;
                session->PlayerId = outcome.Value().PlayerId;
                session->LoggedIn = true;
            }
            if (onSuccess)
                onSuccess(outcome.Value());
            return;
        }
        const ErrorCode code = outcome.Error().Code;
        const bool refusedTicket =
            code == ErrorCode::InvalidTicket || code == ErrorCode::ExpiredTicket ||
            code == ErrorCode::TicketOfOtherTitle || code == ErrorCode::MissingTicket;
        // Only a refusal of the current ticket logs out. If a request went out with ticket A and a
        // new login has since stored B, the late refusal of A leaves B alone.
        if (refusedTicket && !ticket.empty() && ticket == session->Ticket) {
            session->LoggedIn = false;
            session->Ticket.clear();
        }
        if (onError)
            onError(outcome.Error());
    };
    // Nothing is sent without a ticket. The error is posted rather than delivered here, so callers
    // see the same timing as for a network outcome.
    if (kNeedsTicket && ticket.empty()) {
        _mainThread.Post([deliver = std::move(deliver)]() mutable {
            deliver(MakeError(ErrorCode::NotLoggedIn, "log in before this request"));
        });
        return;
    }
    const std::string path(P::Describe(Request::kCall).Path);
    MainThreadQueue* mainThread = &_mainThread;
    Job job;
    job.Path = path;
    // Text that is not valid UTF-8 gets replacement characters; the default handler would throw
    // from inside the caller's request.
    job.Body = P::ToJson(request).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Captures copies and the queue's address but not `this`, since the job may complete while the
    // client is being destroyed.
    job.Complete = [mainThread, path, options = _options,
                    deliver = std::move(deliver)](Transport transport) mutable {
        // Parsed on the worker, which keeps JSON work out of the main thread's frame.
        auto outcome = Interpret<Response>(transport, options, path);
        mainThread->Post([deliver = std::move(deliver), outcome = std::move(outcome)]() mutable {
            deliver(std::move(outcome));
        });
    };
    _workers->Enqueue(std::move(job));
}

void BackendClient::LoginWithCustomId(const std::string& customId, bool createAccount,
                                      OnSuccess<P::LoginResponse> onSuccess, OnError onError) {
    P::LoginRequest request;
    request.CustomId = customId;
    request.CreateAccount = createAccount;
    // The LoginResponse type selects the branch in deliver that stores ticket and player id.
    Send(std::move(request), std::move(onSuccess), std::move(onError));
}

void BackendClient::GetUserInventory(OnSuccess<P::GetUserInventoryResponse> onSuccess,
                                     OnError onError) {
    Send(P::GetUserInventoryRequest{}, std::move(onSuccess), std::move(onError));
}

void BackendClient::GetUserData(std::vector<std::string> keys,
                                OnSuccess<P::KeyValueResponse> onSuccess, OnError onError) {
    P::GetUserDataRequest request;
    request.Keys = std::move(keys);
    Send(std::move(request), std::move(onSuccess), std::move(onError));
}

void BackendClient::UpdateUserData(std::map<std::string, std::string> data,
                                   OnSuccess<P::UpdateUserDataResponse> onSuccess,
                                   OnError onError) {
    P::UpdateUserDataRequest request;
    request.Data = std::move(data);
    Send(std::move(request), std::move(onSuccess), std::move(onError));
}

// After a Timeout or a lost connection it is unknown whether the backend took the amount, and
// nothing here sends the request again. Callers should read the balance anew before repeating it.
void BackendClient::SubtractUserVirtualCurrency(const std::string& code, std::int64_t amount,
                                                OnSuccess<P::ModifyCurrencyResponse> onSuccess,
                                                OnError onError) {
    P::SubtractCurrencyRequest request;
    request.VirtualCurrency = code;
    // Passed on unchanged, with no check of sign or size; the client keeps no balance to compare
    // it with.
    request.Amount = amount;
    Send(std::move(request), std::move(onSuccess), std::move(onError));
}

// A repeat after a Timeout could add twice, for the same reason as in SubtractUserVirtualCurrency.
void BackendClient::AddUserVirtualCurrency(const std::string& code, std::int64_t amount,
                                           OnSuccess<P::ModifyCurrencyResponse> onSuccess,
                                           OnError onError) {
    P::AddCurrencyRequest request;
    request.VirtualCurrency = code;
    request.Amount = amount;
    Send(std::move(request), std::move(onSuccess), std::move(onError));
}

void BackendClient::GetTitleData(std::vector<std::string> keys,
                                 OnSuccess<P::KeyValueResponse> onSuccess, OnError onError) {
    P::GetTitleDataRequest request;
    request.Keys = std::move(keys);
    Send(std::move(request), std::move(onSuccess), std::move(onError));
}

void BackendClient::GetCatalogItems(const std::string& catalogVersion,
                                    OnSuccess<P::GetCatalogItemsResponse> onSuccess,
                                    OnError onError) {
    P::GetCatalogItemsRequest request;
    request.CatalogVersion = catalogVersion;
    Send(std::move(request), std::move(onSuccess), std::move(onError));
}

// The price is the caller's statement of what it expects to pay and is not looked up here. An
// outcome without an answer leaves open whether the purchase went through.
void BackendClient::PurchaseItem(const std::string& catalogVersion, const std::string& itemId,
                                 const std::string& currency, std::int64_t price,
                                 OnSuccess<P::GrantResponse> onSuccess, OnError onError) {
    P::PurchaseItemRequest request;
    request.CatalogVersion = catalogVersion;
    request.ItemId = itemId;
    request.VirtualCurrency = currency;
    request.Price = price;
    Send(std::move(request), std::move(onSuccess), std::move(onError));
}

void BackendClient::UpdatePlayerStatistics(std::vector<P::StatisticValue> statistics,
                                           OnSuccess<P::UpdateStatisticsResponse> onSuccess,
                                           OnError onError) {
    P::UpdateStatisticsRequest request;
    request.Statistics = std::move(statistics);
    Send(std::move(request), std::move(onSuccess), std::move(onError));
}

// Both strings go to the backend as they are; the client does not check the signature itself.
void BackendClient::ValidateStoreReceipt(const std::string& purchaseData,
                                         const std::string& signature,
                                         OnSuccess<P::GrantResponse> onSuccess, OnError onError) {
    P::ValidateReceiptRequest request;
    request.PurchaseData = purchaseData;
    request.Signature = signature;
    Send(std::move(request), std::move(onSuccess), std::move(onError));
}

// The batch goes out as one request and is not split, so callers keep to the batch limit. Events
// of a failed batch are not kept for later.
void BackendClient::WriteEvents(std::vector<P::AnalyticsEvent> events,
                                OnSuccess<P::WriteEventsResponse> onSuccess, OnError onError) {
    P::WriteEventsRequest request;
    request.Events = std::move(events);
    Send(std::move(request), std::move(onSuccess), std::move(onError));
}

void BackendClient::UpdateUserTitleDisplayName(const std::string& displayName,
                                               OnSuccess<P::SetDisplayNameResponse> onSuccess,
                                               OnError onError) {
    P::SetDisplayNameRequest request;
    request.DisplayName = displayName;
    Send(std::move(request), std::move(onSuccess), std::move(onError));
}

void BackendClient::GetLeaderboard(const std::string& statisticName, std::int64_t maxResultsCount,
                                   OnSuccess<P::GetLeaderboardResponse> onSuccess,
                                   OnError onError) {
    P::GetLeaderboardRequest request;
    request.StatisticName = statisticName;
    // Sent as given, without clamping to the limit.
    request.MaxResultsCount = maxResultsCount;
    Send(std::move(request), std::move(onSuccess), std::move(onError));
}

}  // namespace Platform::Backend
