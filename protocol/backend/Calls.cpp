/*
 * Keeps one constant row per backend call and looks it up by the enum value itself, so the order
 * of the table is checked at compile time and a lookup needs no search.
 */
#include "protocol/backend/Calls.h"

#include <array>

namespace Protocol::Backend {
namespace {

constexpr std::array<CallInfo, kCallCount> kCalls{{
    {Call::Login, "/v1/LoginWithCustomId", "login", false},
    {Call::GetUserInventory, "/v1/GetUserInventory", "get_user_inventory", true},
    {Call::GetUserData, "/v1/GetUserData", "get_user_data", true},
    {Call::UpdateUserData, "/v1/UpdateUserData", "update_user_data", true},
    {Call::SubtractVirtualCurrency, "/v1/SubtractUserVirtualCurrency", "subtract_currency", true},
    {Call::AddVirtualCurrency, "/v1/AddUserVirtualCurrency", "add_currency", true},
    {Call::GetTitleData, "/v1/GetTitleData", "get_title_data", true},
    {Call::GetCatalogItems, "/v1/GetCatalogItems", "get_catalog_items", true},
    {Call::PurchaseItem, "/v1/PurchaseItem", "purchase_item", true},
    {Call::UpdatePlayerStatistics, "/v1/UpdatePlayerStatistics", "update_statistics", true},
    {Call::ValidateReceipt, "/v1/ValidateStoreReceipt", "validate_receipt", true},
    {Call::WriteEvents, "/v1/WriteEvents", "write_events", true},
    {Call::SetDisplayName, "/v1/UpdateUserTitleDisplayName", "set_display_name", true},
    {Call::GetLeaderboard, "/v1/GetLeaderboard", "get_leaderboard", true},
}};

// A row left out fails here too: the array's tail is then zero-filled, so its last Id reads as
// Login (0) instead of 13.
constexpr bool TableInOrder() {
    for (std::size_t i = 0; i < kCalls.size(); ++i)
        if (static_cast<std::size_t>(kCalls[i].Id) != i)
            return false;
    return true;
}
static_assert(TableInOrder(), "call table out of order");

}  // namespace

// A value past the table, such as Call::Count (14), gets the Login row, whose NeedsTicket is
// false. The reference stays valid for the whole program.
const CallInfo& Describe(Call call) {
    const auto index = static_cast<std::size_t>(call);
    return kCalls[index < kCalls.size() ? index : 0];
}

}  // namespace Protocol::Backend
