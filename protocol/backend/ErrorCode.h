#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Result.h"

namespace Protocol::Backend {

/// Every error the backend answers, and the two the client SDK makes itself for transport
/// failures. Values are part of the wire format: never renumber, only append before Count.
enum class ErrorCode : std::uint16_t {
    InvalidRequest = 1,        // body is not JSON, a field is missing or of the wrong type
    UnknownCall = 2,           // no such path
    BodyTooLarge = 3,          // body over the server's limit
    UnknownTitle = 4,          // title identifier not configured
    MissingTicket = 5,         // no session ticket in the request
    InvalidTicket = 6,         // ticket unknown (never issued, or revoked)
    ExpiredTicket = 7,         // ticket past its expiry
    TicketOfOtherTitle = 8,    // ticket issued for another title
    InvalidCustomId = 9,       // custom identifier too short, too long or with control characters
    AccountNotFound = 10,      // login without creation for an identifier that has no account
    UnknownCurrency = 11,      // virtual currency code not configured for the title
    InvalidAmount = 12,        // negative or too large amount
    InsufficientFunds = 13,    // subtract or purchase the balance cannot cover
    BalanceLimit = 14,         // the new balance would pass the largest allowed balance
    AddCurrencyDisabled = 15,  // the title does not let clients add currency
    UserDataTooLarge = 16,     // a value, the key count or the account's total over the limit
    InvalidKey = 17,           // empty or too long key
    CatalogNotFound = 18,      // no catalogue of that version
    ItemNotFound = 19,         // no item of that id in the catalogue
    PriceMismatch = 20,        // client's price or currency differs from the catalogue
    UnknownStatistic = 21,     // statistic not configured for the title
    StatisticChangeTooLarge = 22,
    StatisticUpdateTooSoon = 23,
    StoreNotConfigured = 24,     // the title has no store public key
    InvalidReceipt = 25,         // purchase data not readable or incomplete
    InvalidSignature = 26,       // signature does not match the purchase data
    PurchaseNotCompleted = 27,   // purchase state is not "purchased"
    ReceiptProductUnknown = 28,  // product id matches no catalogue item
    ReceiptOfOtherPlayer = 29,   // order already redeemed by another player
    TooManyEvents = 30,
    Internal = 31,            // storage failure: nothing was changed
    ConnectionFailed = 32,    // client side: could not reach the backend
    Timeout = 33,             // client side: no answer in time
    InvalidResponse = 34,     // client side: the answer could not be read
    NotLoggedIn = 35,         // client side: the request needs a login first
    ClientShutDown = 36,      // client side: the client was destroyed before answering
    InvalidDisplayName = 37,  // display name too short, too long or with characters refused
    ServerBusy = 38,          // too many requests or connections: retry after the answer's delay
    TooManyRequests = 39,     // logins or new accounts from one address past its rate
    EventQuotaExceeded = 40,  // the player's analytics events of the day are used up
    StorageLow = 41,          // analytics paused: the disk is kept for money and saves
    EventTooLarge = 42,       // one analytics event over the size limit
    Count
};

/// Fixed facts about one error code: its wire name, HTTP status and a readable default text.
struct ErrorInfo {
    ErrorCode Code;
    std::string_view Name;
    int HttpStatus;
    std::string_view Text;
};

/// The facts of a code; an out-of-range value reads as Internal.
const ErrorInfo& Describe(ErrorCode code);
/// The code of a wire name; nullopt-like false when the name is unknown.
bool ErrorCodeFromName(std::string_view name, ErrorCode& code);

/// An error answer: a code and the report text that adapters log and pass on.
struct ErrorReport {
    ErrorCode Code = ErrorCode::Internal;
    std::string
        Message;  // the whole readable report, e.g. "insufficient funds: C0 balance 50, asked 100"
    std::int64_t RetryAfterSeconds = 0;  // > 0: when to ask again (HTTP Retry-After)

    /// "Name: message", the form an adapter writes to its log.
    std::string Text() const;
};

/// Makes a report whose text starts with the code's default text and adds the detail.
ErrorReport MakeError(ErrorCode code, std::string_view detail = {});

/// A value or an error report, for every call's answer and every parse of a body.
template <typename T>
using Outcome = Base::Result<T, ErrorReport>;

/// An empty success value for calls that answer nothing but "done".
struct Done {};

}  // namespace Protocol::Backend
