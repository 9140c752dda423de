#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "protocol/backend/Calls.h"
#include "protocol/backend/ErrorCode.h"
#include "protocol/backend/JsonFields.h"

// The bodies of every backend call. Each request names its call (kCall) and its answer
// (Response); Write puts the members into a JSON object, Read takes them out with JsonFields.
// Member names are the wire names, camelCase. Turning messages into text and back is in
// MessagesJson.h, for the units that speak JSON.
namespace Protocol::Backend {

/// Members every request but login carries.
struct RequestBase {
    std::string TitleId;        // "titleId"
    std::string SessionTicket;  // "sessionTicket": the ticket the login answered
    void Write(nlohmann::json& j) const;
    void Read(JsonFields& f);
};

/// An amount of one virtual currency; lists of these keep the catalogue's order.
struct CurrencyAmount {
    std::string Code;         // "currency": "C0", "C1", or "RM" (hundredths of real money)
    std::int64_t Amount = 0;  // "amount"
    bool operator==(const CurrencyAmount&) const = default;
};

struct LoginResponse {
    std::string SessionTicket;  // 64 hex digits; send with every later request
    std::string PlayerId;
    bool NewlyCreated = false;
    std::int64_t TicketExpiresAt = 0;  // Unix seconds
    void Write(nlohmann::json& j) const;
    void Read(JsonFields& f);
};

struct LoginRequest {
    static constexpr Call kCall = Call::Login;
    using Response = LoginResponse;
    std::string TitleId;
    std::string CustomId;        // 6-128 characters, no control characters
    bool CreateAccount = false;  // create the account when none exists for CustomId
    void Write(nlohmann::json& j) const;
    void Read(JsonFields& f);
};

struct GetUserInventoryResponse {
    std::map<std::string, std::int64_t> VirtualCurrency;  // balance per currency code
    void Write(nlohmann::json& j) const;
    void Read(JsonFields& f);
};

struct GetUserInventoryRequest : RequestBase {
    static constexpr Call kCall = Call::GetUserInventory;
    using Response = GetUserInventoryResponse;
};

/// Text values by key; used for user data and title data answers.
struct KeyValueResponse {
    std::map<std::string, std::string> Data;  // absent keys are absent here
    void Write(nlohmann::json& j) const;
    void Read(JsonFields& f);
};

struct KeysRequest : RequestBase {
    std::vector<std::string> Keys;  // empty: every key
    void Write(nlohmann::json& j) const;
    void Read(JsonFields& f);
};

struct GetUserDataRequest : KeysRequest {
    static constexpr Call kCall = Call::GetUserData;
    using Response = KeyValueResponse;
};

struct GetTitleDataRequest : KeysRequest {
    static constexpr Call kCall = Call::GetTitleData;
    using Response = KeyValueResponse;
};

struct UpdateUserDataResponse {
    void Write(nlohmann::json&) const {}
    void Read(JsonFields&) {}
};

struct UpdateUserDataRequest : RequestBase {
    static constexpr Call kCall = Call::UpdateUserData;
    using Response = UpdateUserDataResponse;
    std::map<std::string, std::string> Data;  // keys to set; other keys stay as they are
    void Write(nlohmann::json& j) const;
    void Read(JsonFields& f);
};

struct ModifyCurrencyResponse {
    std::string VirtualCurrency;
    std::int64_t Balance = 0;  // the balance after the change
    void Write(nlohmann::json& j) const;
    void Read(JsonFields& f);
};

struct ModifyCurrencyRequest : RequestBase {
    using Response = ModifyCurrencyResponse;
    std::string VirtualCurrency;
    std::int64_t Amount = 0;  // whole units, not negative
    void Write(nlohmann::json& j) const;
    void Read(JsonFields& f);
};

struct SubtractCurrencyRequest : ModifyCurrencyRequest {
    static constexpr Call kCall = Call::SubtractVirtualCurrency;
};

struct AddCurrencyRequest : ModifyCurrencyRequest {
    static constexpr Call kCall = Call::AddVirtualCurrency;
};

struct CatalogItem {
    std::string ItemId;
    std::string DisplayName;
    std::vector<CurrencyAmount> Prices;             // in the catalogue's order
    std::vector<CurrencyAmount> BundledCurrencies;  // granted on purchase, in order
    bool Consumable = false;
    bool operator==(const CatalogItem&) const = default;
    void Write(nlohmann::json& j) const;
    void Read(JsonFields& f);
};

struct GetCatalogItemsResponse {
    std::string CatalogVersion;
    std::vector<CatalogItem> Items;  // stable catalogue order
    void Write(nlohmann::json& j) const;
    void Read(JsonFields& f);
};

struct GetCatalogItemsRequest : RequestBase {
    static constexpr Call kCall = Call::GetCatalogItems;
    using Response = GetCatalogItemsResponse;
    std::string CatalogVersion;
    void Write(nlohmann::json& j) const;
    void Read(JsonFields& f);
};

/// What a purchase or a redeemed receipt did to the wallet.
struct GrantResponse {
    std::string ItemId;
    std::vector<CurrencyAmount> Paid;              // empty for a store purchase
    std::vector<CurrencyAmount> Granted;           // the item's bundle
    std::map<std::string, std::int64_t> Balances;  // balances of the currencies touched, after
    std::string OrderId;                           // store purchases only
    void Write(nlohmann::json& j) const;
    void Read(JsonFields& f);
};

struct PurchaseItemRequest : RequestBase {
    static constexpr Call kCall = Call::PurchaseItem;
    using Response = GrantResponse;
    std::string CatalogVersion;
    std::string ItemId;
    std::string VirtualCurrency;  // must be one of the item's price codes
    std::int64_t Price = 0;       // must equal the catalogue's price in that currency
    void Write(nlohmann::json& j) const;
    void Read(JsonFields& f);
};

struct StatisticValue {
    std::string Name;
    std::int64_t Value = 0;
    bool operator==(const StatisticValue&) const = default;
};

struct UpdateStatisticsResponse {
    std::vector<StatisticValue> Statistics;  // the stored values after the update
    void Write(nlohmann::json& j) const;
    void Read(JsonFields& f);
};

struct UpdateStatisticsRequest : RequestBase {
    static constexpr Call kCall = Call::UpdatePlayerStatistics;
    using Response = UpdateStatisticsResponse;
    std::vector<StatisticValue> Statistics;  // applied all together or not at all
    void Write(nlohmann::json& j) const;
    void Read(JsonFields& f);
};

struct ValidateReceiptRequest : RequestBase {
    static constexpr Call kCall = Call::ValidateReceipt;
    using Response = GrantResponse;
    std::string PurchaseData;    // the store's purchase data, exactly the signed bytes
    std::string Signature;       // base64 of the store's SHA1withRSA signature
    std::string CatalogVersion;  // ignored: the title's own store catalogue decides
    void Write(nlohmann::json& j) const;
    void Read(JsonFields& f);
};

struct WriteEventsResponse {
    std::int64_t Accepted = 0;
    void Write(nlohmann::json& j) const;
    void Read(JsonFields& f);
};

/// In MessagesJson.h: events carry JSON objects.
struct AnalyticsEvent;
struct WriteEventsRequest;

struct SetDisplayNameResponse {
    std::string DisplayName;  // as stored
    void Write(nlohmann::json& j) const;
    void Read(JsonFields& f);
};

/// Sets the calling player's display name, shown on leaderboards.
struct SetDisplayNameRequest : RequestBase {
    static constexpr Call kCall = Call::SetDisplayName;
    using Response = SetDisplayNameResponse;
    std::string DisplayName;  // kMinDisplayNameLength-kMaxDisplayNameLength characters
    void Write(nlohmann::json& j) const;
    void Read(JsonFields& f);
};

struct LeaderboardEntry {
    std::int64_t Position = 0;  // 1 for the highest value
    std::string PlayerId;
    std::string DisplayName;  // empty for a player who never set one
    std::int64_t Value = 0;
    bool operator==(const LeaderboardEntry&) const = default;
};

struct GetLeaderboardResponse {
    std::string StatisticName;
    std::vector<LeaderboardEntry> Entries;  // highest value first; ties: older account first
    void Write(nlohmann::json& j) const;
    void Read(JsonFields& f);
};

/// The players of the title with the highest values of one statistic.
struct GetLeaderboardRequest : RequestBase {
    static constexpr Call kCall = Call::GetLeaderboard;
    using Response = GetLeaderboardResponse;
    std::string StatisticName;
    std::int64_t MaxResultsCount = 10;  // at least 1; more than kMaxLeaderboardCount is cut
    void Write(nlohmann::json& j) const;
    void Read(JsonFields& f);
};

/// The body of an error answer: {"error": {"code": "Name", "message": "..."}}.
std::string ErrorBody(const ErrorReport& error);
/// Reads an error answer back; false when the body is not one.
bool ReadErrorBody(std::string_view body, ErrorReport& error);

}  // namespace Protocol::Backend
