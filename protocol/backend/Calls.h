#pragma once

#include <cstdint>
#include <string_view>

namespace Protocol::Backend {

/// The backend's calls. Every call is a POST of a JSON body to its path and answers a JSON body:
/// the response object with status 200, or {"error": {"code", "message"}} with the code's status.
enum class Call : std::uint8_t {
    Login = 0,
    GetUserInventory,
    GetUserData,
    UpdateUserData,
    SubtractVirtualCurrency,
    AddVirtualCurrency,
    GetTitleData,
    GetCatalogItems,
    PurchaseItem,
    UpdatePlayerStatistics,
    ValidateReceipt,
    WriteEvents,
    SetDisplayName,
    GetLeaderboard,
    Count
};

struct CallInfo {
    Call Id;
    std::string_view Path;  // "/v1/..."
    std::string_view Name;  // label in metrics and logs
    bool NeedsTicket;       // every call but login
};

const CallInfo& Describe(Call call);

inline constexpr std::size_t kCallCount = static_cast<std::size_t>(Call::Count);

/// Limits both sides agree on.
inline constexpr std::size_t kMinCustomIdLength = 6;
inline constexpr std::size_t kMaxCustomIdLength = 128;
inline constexpr std::size_t kMaxEventsPerBatch = 100;
inline constexpr std::size_t kMinDisplayNameLength = 3;  // characters (code points)
inline constexpr std::size_t kMaxDisplayNameLength = 32;
inline constexpr std::int64_t kMaxLeaderboardCount = 100;  // larger counts are cut to this

}  // namespace Protocol::Backend
