/*
 * Turns error codes into their fixed facts and into readable reports, and wire names back into
 * codes. One constant table serves both directions: a code is used directly as the index, a name
 * is found by a linear scan. Row 0 only fills the gap below the first code, so the order check,
 * the lookup and the scan each step around it. Reports take their default text and their logged
 * name from the same rows.
 */
#include "protocol/backend/ErrorCode.h"

#include <array>

namespace Protocol::Backend {
namespace {

// The rows from ConnectionFailed to ClientShutDown are the client-side codes and carry 0 in place
// of an HTTP status. A new code needs its row at the position of its value.
constexpr std::array<ErrorInfo, static_cast<std::size_t>(ErrorCode::Count)> kErrors{{
    {ErrorCode::Internal, "Internal", 500, "internal error"},  // index 0: unused value
    {ErrorCode::InvalidRequest, "InvalidRequest", 400, "invalid request"},
    {ErrorCode::UnknownCall, "UnknownCall", 404, "unknown call"},
    {ErrorCode::BodyTooLarge, "BodyTooLarge", 413, "request body too large"},
    {ErrorCode::UnknownTitle, "UnknownTitle", 400, "unknown title"},
    {ErrorCode::MissingTicket, "MissingTicket", 401, "missing session ticket"},
    {ErrorCode::InvalidTicket, "InvalidTicket", 401, "invalid session ticket"},
    {ErrorCode::ExpiredTicket, "ExpiredTicket", 401, "session ticket expired"},
    {ErrorCode::TicketOfOtherTitle, "TicketOfOtherTitle", 403,
     "session ticket belongs to another title"},
    {ErrorCode::InvalidCustomId, "InvalidCustomId", 400, "invalid custom identifier"},
    {ErrorCode::AccountNotFound, "AccountNotFound", 404, "account not found"},
    {ErrorCode::UnknownCurrency, "UnknownCurrency", 400, "unknown virtual currency"},
    {ErrorCode::InvalidAmount, "InvalidAmount", 400, "invalid amount"},
    {ErrorCode::InsufficientFunds, "InsufficientFunds", 409, "insufficient funds"},
    {ErrorCode::BalanceLimit, "BalanceLimit", 409, "balance limit reached"},
    {ErrorCode::AddCurrencyDisabled, "AddCurrencyDisabled", 403,
     "adding currency from a client is disabled for this title"},
    {ErrorCode::UserDataTooLarge, "UserDataTooLarge", 413, "user data too large"},
    {ErrorCode::InvalidKey, "InvalidKey", 400, "invalid key"},
    {ErrorCode::CatalogNotFound, "CatalogNotFound", 404, "catalogue version not found"},
    {ErrorCode::ItemNotFound, "ItemNotFound", 404, "catalogue item not found"},
    {ErrorCode::PriceMismatch, "PriceMismatch", 409, "price does not match the catalogue"},
    {ErrorCode::UnknownStatistic, "UnknownStatistic", 400, "unknown statistic"},
    {ErrorCode::StatisticChangeTooLarge, "StatisticChangeTooLarge", 400,
     "statistic change too large"},
    {ErrorCode::StatisticUpdateTooSoon, "StatisticUpdateTooSoon", 429,
     "statistic updated too soon"},
    {ErrorCode::StoreNotConfigured, "StoreNotConfigured", 503,
     "store receipts are not configured for this title"},
    {ErrorCode::InvalidReceipt, "InvalidReceipt", 400, "invalid receipt"},
    {ErrorCode::InvalidSignature, "InvalidSignature", 403, "receipt signature does not verify"},
    {ErrorCode::PurchaseNotCompleted, "PurchaseNotCompleted", 409, "purchase not completed"},
    {ErrorCode::ReceiptProductUnknown, "ReceiptProductUnknown", 404,
     "receipt product matches no catalogue item"},
    {ErrorCode::ReceiptOfOtherPlayer, "ReceiptOfOtherPlayer", 403,
     "receipt already redeemed by another player"},
    {ErrorCode::TooManyEvents, "TooManyEvents", 413, "too many events in one batch"},
    {ErrorCode::Internal, "Internal", 500, "internal error"},
    {ErrorCode::ConnectionFailed, "ConnectionFailed", 0, "could not connect to the backend"},
    {ErrorCode::Timeout, "Timeout", 0, "the backend did not answer in time"},
    {ErrorCode::InvalidResponse, "InvalidResponse", 0, "unreadable answer from the backend"},
    {ErrorCode::NotLoggedIn, "NotLoggedIn", 0, "not logged in"},
    {ErrorCode::ClientShutDown, "ClientShutDown", 0, "backend client shut down"},
    {ErrorCode::InvalidDisplayName, "InvalidDisplayName", 400, "invalid display name"},
    {ErrorCode::ServerBusy, "ServerBusy", 503, "server busy, try again shortly"},
    {ErrorCode::TooManyRequests, "TooManyRequests", 429, "too many requests from this address"},
    {ErrorCode::EventQuotaExceeded, "EventQuotaExceeded", 429,
     "the player's analytics event quota is used up"},
    {ErrorCode::StorageLow, "StorageLow", 507,
     "analytics paused while the server's disk is nearly full"},
    {ErrorCode::EventTooLarge, "EventTooLarge", 413, "analytics event too large"},
}};

// Starts at 1 because row 0 holds Internal, whose value is 31 and would not match its index. A
// forgotten row is caught too, as it leaves a zero-filled entry at the end.
constexpr bool TableInOrder() {
    for (std::size_t i = 1; i < kErrors.size(); ++i)
        if (static_cast<std::size_t>(kErrors[i].Code) != i)
            return false;
    return true;
}
static_assert(TableInOrder(), "error table out of order");

}  // namespace

const ErrorInfo& Describe(ErrorCode code) {
    const auto index = static_cast<std::size_t>(code);
    // Both 0 and values from 43 (Count) upward end at row 31, so a code cast from an unchecked
    // number still gets a name, a text and status 500.
    if (index == 0 || index >= kErrors.size())
        return kErrors[static_cast<std::size_t>(ErrorCode::Internal)];
    return kErrors[index];
}

bool ErrorCodeFromName(std::string_view name, ErrorCode& code) {
    // Skipping row 0 leaves a single row named Internal, the one at 31. The match is exact and
    // case-sensitive, and an unknown name leaves the caller's code as it was.
    for (std::size_t i = 1; i < kErrors.size(); ++i) {
        if (kErrors[i].Name == name) {
            code = kErrors[i].Code;
            return true;
        }
    }
    return false;
}

std::string ErrorReport::Text() const {
    // The name becomes a string first, as + does not join a string_view to a literal.
    return std::string(Describe(Code).Name) + ": " + Message;
}

// InvalidRequest with the detail "body.Amount is missing" gives "invalid request: body.Amount is
// missing"; with no detail the default text stands alone, without the colon. The retry delay stays
// 0, so a caller that wants one sets it afterwards.
ErrorReport MakeError(ErrorCode code, std::string_view detail) {
    std::string message(Describe(code).Text);
    if (!detail.empty()) {
        message += ": ";
        message += detail;
    }
    return ErrorReport{code, std::move(message)};
}

}  // namespace Protocol::Backend
