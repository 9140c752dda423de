#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/MainThreadQueue.h"
#include "protocol/backend/Messages.h"

namespace Platform::Backend {

using Protocol::Backend::ErrorReport;

struct BackendClientOptions {
    std::string BaseUrl = "http://127.0.0.1:8080";  // scheme://host:port of the backend
    double ConnectTimeoutSeconds = 5.0;   // a connect taking longer ends in ConnectionFailed
    double RequestTimeoutSeconds = 10.0;  // no answer for this long ends in Timeout
    std::size_t Workers = 2;              // worker threads, each with one kept connection
};

template <typename T>
using OnSuccess = std::function<void(const T&)>;
/// Receives the error report: its code and the readable text (Message) that callers log.
using OnError = std::function<void(const ErrorReport&)>;

/// The game backend's client. Every request returns at once and runs on a worker thread over a
/// kept-alive connection; its outcome is posted to the main-thread queue, so exactly one of its
/// two callbacks runs, on the main thread, at a later drain of the queue (never inside the call
/// that made the request). A callback left empty is skipped. Failures that never reach the
/// server (cannot connect, no answer in time, not logged in, client destroyed) arrive in the
/// error callback too, with a report saying so.
/// Main thread only, except that the queue may be drained after the client is gone: callbacks
/// of requests still open at destruction run then, with ClientShutDown.
class BackendClient {
public:
    /// `mainThread` is drained by the engine once per frame and must outlive every request.
    BackendClient(BackendClientOptions options, MainThreadQueue& mainThread);
    ~BackendClient();
    BackendClient(const BackendClient&) = delete;
    BackendClient& operator=(const BackendClient&) = delete;

    /// The title every later request names.
    void SetTitleId(std::string titleId);
    const std::string& TitleId() const;
    /// Whether a login has succeeded and its ticket has not been refused since.
    bool IsClientLoggedIn() const;
    /// The backend's id of the logged-in player; empty before login.
    const std::string& PlayerId() const;
    /// Drops the ticket; later requests need a new login.
    void ForgetLogin();
    /// Requests whose callback has not run yet.
    std::size_t Outstanding() const;

    /// Logs in with a custom identifier, creating the account when asked and none exists. On
    /// success the client is logged in before onSuccess runs.
    void LoginWithCustomId(const std::string& customId, bool createAccount,
                           OnSuccess<Protocol::Backend::LoginResponse> onSuccess, OnError onError);
    /// Balance per virtual currency code.
    void GetUserInventory(OnSuccess<Protocol::Backend::GetUserInventoryResponse> onSuccess,
                          OnError onError);
    /// The player's data for these keys (all keys when empty); absent keys are absent.
    void GetUserData(std::vector<std::string> keys,
                     OnSuccess<Protocol::Backend::KeyValueResponse> onSuccess, OnError onError);
    /// Sets these keys; other keys stay as they are.
    void UpdateUserData(std::map<std::string, std::string> data,
                        OnSuccess<Protocol::Backend::UpdateUserDataResponse> onSuccess,
                        OnError onError);
    /// Takes `amount` from the balance; onSuccess gets the new balance.
    void SubtractUserVirtualCurrency(const std::string& code, std::int64_t amount,
                                     OnSuccess<Protocol::Backend::ModifyCurrencyResponse> onSuccess,
                                     OnError onError);
    /// Adds `amount` (refused unless the title allows clients to add).
    void AddUserVirtualCurrency(const std::string& code, std::int64_t amount,
                                OnSuccess<Protocol::Backend::ModifyCurrencyResponse> onSuccess,
                                OnError onError);
    /// Title data for these keys; absent keys are absent.
    void GetTitleData(std::vector<std::string> keys,
                      OnSuccess<Protocol::Backend::KeyValueResponse> onSuccess, OnError onError);
    /// The items of a catalogue version, in catalogue order.
    void GetCatalogItems(const std::string& catalogVersion,
                         OnSuccess<Protocol::Backend::GetCatalogItemsResponse> onSuccess,
                         OnError onError);
    /// Buys a catalogue item for virtual currency at the given catalogue price.
    void PurchaseItem(const std::string& catalogVersion, const std::string& itemId,
                      const std::string& currency, std::int64_t price,
                      OnSuccess<Protocol::Backend::GrantResponse> onSuccess, OnError onError);
    /// Reports statistic values; how they combine is the statistic's setting on the backend.
    void UpdatePlayerStatistics(std::vector<Protocol::Backend::StatisticValue> statistics,
                                OnSuccess<Protocol::Backend::UpdateStatisticsResponse> onSuccess,
                                OnError onError);
    /// Confirms a store purchase from its purchase data and signature (base64).
    void ValidateStoreReceipt(const std::string& purchaseData, const std::string& signature,
                              OnSuccess<Protocol::Backend::GrantResponse> onSuccess,
                              OnError onError);
    /// Records a batch of analytics events (at most kMaxEventsPerBatch).
    void WriteEvents(std::vector<Protocol::Backend::AnalyticsEvent> events,
                     OnSuccess<Protocol::Backend::WriteEventsResponse> onSuccess, OnError onError);
    /// Sets the logged-in player's display name, the name other players see on leaderboards.
    void UpdateUserTitleDisplayName(const std::string& displayName,
                                    OnSuccess<Protocol::Backend::SetDisplayNameResponse> onSuccess,
                                    OnError onError);
    /// The title's top `maxResultsCount` players (at most 100) of one statistic, highest first.
    void GetLeaderboard(const std::string& statisticName, std::int64_t maxResultsCount,
                        OnSuccess<Protocol::Backend::GetLeaderboardResponse> onSuccess,
                        OnError onError);

private:
    struct Session;
    class Workers;

    template <typename Request>
    void Send(Request request, OnSuccess<typename Request::Response> onSuccess, OnError onError);

    BackendClientOptions _options;
    MainThreadQueue& _mainThread;
    std::shared_ptr<Session> _session;  // main-thread state, shared with delivered outcomes
    std::unique_ptr<Workers> _workers;
};

}  // namespace Platform::Backend
