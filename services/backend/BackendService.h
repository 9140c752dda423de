#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "protocol/backend/Messages.h"
#include "services/backend/AddressRateLimiter.h"
#include "services/backend/Store.h"

namespace Services::Backend {

struct BackendServiceOptions {
    /// Unix milliseconds; the system clock when empty. Tests step their own.
    std::function<std::int64_t()> NowMs;
    /// Whether receipts signed with the development store key count: anyone can sign them, so
    /// only where the operator says so (the client's embedded backend).
    bool AcceptDevelopmentStoreKey = false;
    /// Per client address: logins a minute, and new accounts an hour; 0 limits nothing. Both
    /// may be spent at once up to the burst.
    double LoginsPerMinute = 60;
    double LoginBurst = 60;
    double AccountsPerHour = 30;
    double AccountBurst = 10;
    /// Sessions one player keeps (devices, restarts); a login past it drops the oldest, whose
    /// ticket then answers InvalidTicket. 0 keeps every unexpired one.
    std::size_t SessionsPerPlayer = 16;
    /// Analytics: largest event (name and body), and what one player may store a day.
    std::int64_t MaxEventBytes = 8 * 1024;
    EventQuota EventsPerPlayer{86'400'000, 2'000, 2 * 1024 * 1024};
};

/// The rules of every backend call over a Store: titles, session tickets, the wallet, user and
/// title data, the catalogue, statistics, store receipts and analytics events. Thread-safe;
/// every call answers a result or an error report and never throws.
class BackendService {
public:
    explicit BackendService(std::shared_ptr<Store> store, BackendServiceOptions options = {});

    /// Finds (or, when asked, creates) the account of the custom id and issues a ticket.
    /// `clientAddress` (the peer's IP address; the HTTP layer knows it) is what the login and
    /// account-creation rates are limited by: TooManyRequests, with RetryAfterSeconds, past them.
    Outcome<Protocol::Backend::LoginResponse> Login(const Protocol::Backend::LoginRequest& request,
                                                    const std::string& clientAddress);
    /// Balance of every currency of the title.
    Outcome<Protocol::Backend::GetUserInventoryResponse> GetUserInventory(
        const Protocol::Backend::GetUserInventoryRequest& request);
    Outcome<Protocol::Backend::KeyValueResponse> GetUserData(
        const Protocol::Backend::GetUserDataRequest& request);
    Outcome<Protocol::Backend::UpdateUserDataResponse> UpdateUserData(
        const Protocol::Backend::UpdateUserDataRequest& request);
    /// Takes the amount; InsufficientFunds, and nothing taken, when the balance is smaller.
    Outcome<Protocol::Backend::ModifyCurrencyResponse> SubtractCurrency(
        const Protocol::Backend::SubtractCurrencyRequest& request);
    /// Adds the amount; AddCurrencyDisabled unless the title allows clients to add.
    Outcome<Protocol::Backend::ModifyCurrencyResponse> AddCurrency(
        const Protocol::Backend::AddCurrencyRequest& request);
    Outcome<Protocol::Backend::KeyValueResponse> GetTitleData(
        const Protocol::Backend::GetTitleDataRequest& request);
    Outcome<Protocol::Backend::GetCatalogItemsResponse> GetCatalogItems(
        const Protocol::Backend::GetCatalogItemsRequest& request);
    /// Debits the catalogue price and grants the bundle in one transaction.
    Outcome<Protocol::Backend::GrantResponse> PurchaseItem(
        const Protocol::Backend::PurchaseItemRequest& request);
    Outcome<Protocol::Backend::UpdateStatisticsResponse> UpdateStatistics(
        const Protocol::Backend::UpdateStatisticsRequest& request);
    /// Verifies a store receipt and grants its item's bundle once per order id.
    Outcome<Protocol::Backend::GrantResponse> ValidateReceipt(
        const Protocol::Backend::ValidateReceiptRequest& request);
    Outcome<Protocol::Backend::WriteEventsResponse> WriteEvents(
        const Protocol::Backend::WriteEventsRequest& request);
    /// Stores the caller's display name as given: 3 to 32 characters, no control or invisible
    /// formatting characters, no space at either end; InvalidDisplayName otherwise.
    Outcome<Protocol::Backend::SetDisplayNameResponse> SetDisplayName(
        const Protocol::Backend::SetDisplayNameRequest& request);
    /// The top players of one statistic of the caller's title; UnknownStatistic for a name the
    /// title does not define.
    Outcome<Protocol::Backend::GetLeaderboardResponse> GetLeaderboard(
        const Protocol::Backend::GetLeaderboardRequest& request);

    /// Operator grant (bumper-admin): positive adds, negative takes; ledger reason "operator".
    Outcome<std::map<std::string, std::int64_t>> OperatorGrant(const std::string& titleId,
                                                               std::int64_t playerId,
                                                               const std::string& code,
                                                               std::int64_t amount,
                                                               const std::string& note);

    /// Operator only, never a player's call: marks the account of the custom id as a bot's, which
    /// keeps it off the leaderboards and changes nothing else. Answers its player id;
    /// AccountNotFound until the account has logged in once.
    Outcome<std::int64_t> OperatorMarkBot(const std::string& titleId, const std::string& customId);

    Store& GetStore() { return *_store; }
    std::int64_t NowMs() const;

private:
    struct Caller {
        std::int64_t PlayerId = 0;
        TitleRecord Title;
    };
    Outcome<TitleRecord> RequireTitle(const std::string& titleId);
    Outcome<Caller> Authenticate(const Protocol::Backend::RequestBase& request);
    Outcome<CurrencyRecord> RequireCurrency(const std::string& titleId, const std::string& code);
    Outcome<Protocol::Backend::ModifyCurrencyResponse> Modify(const Caller& caller,
                                                              const std::string& code,
                                                              std::int64_t amount, bool add);

    std::shared_ptr<Store> _store;
    BackendServiceOptions _options;
    std::unique_ptr<RateLimiter> _logins;
    std::unique_ptr<RateLimiter> _accounts;
};

}  // namespace Services::Backend
