/*
 * Checks the rules of each backend call and leaves the state to a Store. Apart from Login and the
 * two operator calls, the request methods begin with Authenticate, which turns a ticket into a
 * player id and the title's record; the player is taken from there and never from the request.
 * Checks run in order and the first failure is returned as an Outcome error, so their order
 * decides which error a client sees. What can only be judged against stored values is handed to
 * the Store as limits or callbacks. Both rate limiters are used by Login alone.
 */
#include "services/backend/BackendService.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <vector>

#include "protocol/backend/MessagesJson.h"
#include "services/backend/ReceiptVerifier.h"
#include "services/backend/SessionTickets.h"

namespace Services::Backend {

namespace P = Protocol::Backend;
using P::ErrorCode;
using P::MakeError;

namespace {

// These limits hold for every title. Limits that differ by title come from TitleRecord, and those
// of the whole service from BackendServiceOptions.
constexpr std::size_t kMaxKeyBytes = 128;
constexpr std::size_t kMaxKeysPerRead = 100;
constexpr std::size_t kMaxStatisticsPerCall = 16;
// WriteEvents spells this number out in its error text, so the two have to change together.
constexpr std::size_t kMaxEventNameBytes = 128;
// Bounds the values clients send and also the totals that Sum statistics reach, in both
// directions.
constexpr std::int64_t kMaxStatisticValue = 1'000'000'000'000'000;

// Counts code points of valid UTF-8 (the JSON reader has checked it) and refuses C0, DEL and
// C1 control characters.
bool ValidCustomId(const std::string& id, std::string& why) {
    std::size_t codePoints = 0;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const auto byte = static_cast<unsigned char>(id[i]);
        // Bytes of the form 10xxxxxx continue a character and are not counted: C3 A9 is two bytes
        // but one code point.
        if ((byte & 0xC0) != 0x80)
            ++codePoints;
        if (byte < 0x20 || byte == 0x7F) {
            why = "contains a control character";
            return false;
        }
        // C1 controls U+0080 to U+009F are encoded as C2 80 to C2 9F. C2 A0, the no-break space,
        // passes. The bound on `i + 1` keeps a final C2 from reading past the end.
        if (byte == 0xC2 && i + 1 < id.size()) {
            const auto next = static_cast<unsigned char>(id[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                why = "contains a control character";
                return false;
            }
        }
    }
    if (codePoints < P::kMinCustomIdLength || codePoints > P::kMaxCustomIdLength) {
        why = "must be " + std::to_string(P::kMinCustomIdLength) + " to " +
              std::to_string(P::kMaxCustomIdLength) + " characters, got " +
              std::to_string(codePoints);
        return false;
    }
    return true;
}

// Decodes one code point of UTF-8 at `i` and moves past it; false on a malformed sequence.
bool NextCodePoint(const std::string& text, std::size_t& i, char32_t& out) {
    // The caller guarantees `i < text.size()`. On failure neither `i` nor `out` is changed.
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    if (lead < 0x80)
        length = 1;
    else if ((lead & 0xE0) == 0xC0)
        length = 2;
    else if ((lead & 0xF0) == 0xE0)
        length = 3;
    else if ((lead & 0xF8) == 0xF0)
        length = 4;
    // A length of 0 means the lead was a continuation byte or 0xF8 and above. The size test must
    // come before the loop, which reads `length - 1` bytes further on.
    if (length == 0 || i + length > text.size())
        return false;
    // The shift leaves the payload bits of the lead: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. A single byte is taken whole, because 0x7F >> 1 would cut 'A' (0x41) down to 0x01.
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return false;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, then 0x82, then 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    // Indexed by length, the smallest value that needs that many bytes. It refuses overlong forms
    // such as C0 80, which decodes to 0 where two bytes must give at least 0x80. Surrogates and
    // values past 0x10FFFF, such as F4 90 80 80, are refused with them.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    i += length;
    out = value;
    return true;
}

// Characters that would let one name hide, reorder or break the names shown beside it.
bool RefusedInName(char32_t c) {
    // The ranges cover C0, DEL and C1 controls, zero-width characters and direction marks, line
    // separators and direction overrides, invisible operators, the byte order mark and the
    // specials block. U+200D is among them, so emoji built with a zero-width joiner are refused
    // too.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
           (c >= 0xFFF0 && c <= 0xFFFF);
}

// Decodes the whole name first, so that length and ends are judged in code points rather than
// bytes. `why` is set only on failure and reads as the end of a sentence about the name.
bool ValidDisplayName(const std::string& name, std::string& why) {
    std::vector<char32_t> characters;
    for (std::size_t i = 0; i < name.size();) {
        char32_t c = 0;
        if (!NextCodePoint(name, i, c)) {
            why = "is not valid UTF-8";
            return false;
        }
        if (RefusedInName(c)) {
            why = "contains a control or formatting character";
            return false;
        }
        characters.push_back(c);
    }
    if (characters.size() < P::kMinDisplayNameLength ||
        characters.size() > P::kMaxDisplayNameLength) {
        why = "must be " + std::to_string(P::kMinDisplayNameLength) + " to " +
              std::to_string(P::kMaxDisplayNameLength) + " characters, got " +
              std::to_string(characters.size());
        return false;
    }
    // front() and back() need at least one character; an empty name has already left through the
    // length check above.
    if (characters.front() == U' ' || characters.back() == U' ') {
        why = "must not begin or end with a space";
        return false;
    }
    return true;
}

// Measured in bytes, not characters: 128 ASCII letters fit, but only 64 two-byte ones. Reads and
// writes of keys share this rule.
Outcome<Done> CheckKey(const std::string& key) {
    if (key.empty())
        return MakeError(ErrorCode::InvalidKey, "empty key");
    if (key.size() > kMaxKeyBytes)
        return MakeError(ErrorCode::InvalidKey,
                         "key longer than " + std::to_string(kMaxKeyBytes) + " bytes");
    return Done{};
}

Outcome<Done> CheckKeys(const std::vector<std::string>& keys) {
    // The count is checked first, so the loop below never runs over more than 100 keys. An empty
    // list passes.
    if (keys.size() > kMaxKeysPerRead)
        return MakeError(ErrorCode::InvalidRequest,
                         "more than " + std::to_string(kMaxKeysPerRead) + " keys");
    for (const auto& key : keys) {
        auto ok = CheckKey(key);
        if (!ok)
            return ok;
    }
    return Done{};
}

// Order and product ids as stores make them; a near-copy of a real one (a trailing space, a
// control character) is no order of the store's.
bool ValidStoreId(const std::string& id) {
    // Accepts bytes 0x21 to 0x7E. Bytes from 0x80 up fail whether char is signed or not: as
    // negative numbers they miss the lower bound, as positive ones the upper.
    return !id.empty() && id.size() <= 128 &&
           std::all_of(id.begin(), id.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

// Zero is allowed. Refusing negative amounts is also what lets Modify negate the amount without
// overflow, since the lowest int64 has no positive counterpart.
Outcome<Done> CheckAmount(std::int64_t amount) {
    if (amount < 0)
        return MakeError(ErrorCode::InvalidAmount, "amount must not be negative");
    if (amount > kMaxBalance)
        return MakeError(ErrorCode::InvalidAmount, "amount too large");
    return Done{};
}

}  // namespace

// `store` must not be null, as the limiters are made through it. They read the members and not the
// moved-from parameters, which works because `_store` and `_options` are declared before them in
// the class. The limiter counts per minute, so the hourly account rate is divided: 30 an hour
// becomes 0.5 a minute.
BackendService::BackendService(std::shared_ptr<Store> store, BackendServiceOptions options)
    : _store(std::move(store)),
      _options(std::move(options)),
      _logins(_store->MakeRateLimiter("logins", _options.LoginsPerMinute, _options.LoginBurst)),
      _accounts(_store->MakeRateLimiter("accounts", _options.AccountsPerHour / 60,
                                        _options.AccountBurst)) {}

// The system clock may be set back, so two readings need not grow. A call that compares or stores
// several times should take one reading and reuse it, as Login and UpdateStatistics do.
std::int64_t BackendService::NowMs() const {
    if (_options.NowMs)
        return _options.NowMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Tells two failures apart: a lookup that failed passes on the Store's own error, while one that
// worked but found nothing becomes UnknownTitle.
Outcome<TitleRecord> BackendService::RequireTitle(const std::string& titleId) {
    auto title = _store->FindTitle(titleId);
    if (!title)
        return title.Error();
    if (!title.Value())
        return MakeError(ErrorCode::UnknownTitle, "'" + titleId + "' is not configured");
    return *title.Value();
}

// The Caller carries its own copy of the title record, so one call works with the same limits and
// flags from start to end.
Outcome<BackendService::Caller> BackendService::Authenticate(const P::RequestBase& request) {
    auto title = RequireTitle(request.TitleId);
    if (!title)
        return title.Error();
    if (request.SessionTicket.empty())
        return MakeError(ErrorCode::MissingTicket, "log in first");
    // Turns away a malformed ticket before it costs a hash and a session lookup.
    if (!SessionTickets::WellFormed(request.SessionTicket))
        return MakeError(ErrorCode::InvalidTicket);
    // Sessions are found by the hash of the ticket, the same hash that Login gave the Store; the
    // ticket itself is not passed on.
    auto session = _store->FindSession(SessionTickets::Hash(request.SessionTicket));
    if (!session)
        return session.Error();
    if (!session.Value())
        return MakeError(ErrorCode::InvalidTicket);
    // Past this check the session's title and `request.TitleId` are equal, which is why the other
    // methods may use the request's title id for their lookups.
    if (session.Value()->TitleId != request.TitleId)
        return MakeError(ErrorCode::TicketOfOtherTitle);
    // ExpiresAt is in seconds and NowMs() in milliseconds. The end is exclusive: with ExpiresAt
    // 1000 the ticket works at 999'999 ms and is expired at 1'000'000 ms.
    if (session.Value()->ExpiresAt * 1000 <= NowMs())
        return MakeError(ErrorCode::ExpiredTicket, "log in again");
    return Caller{session.Value()->PlayerId, std::move(title).Value()};
}

Outcome<CurrencyRecord> BackendService::RequireCurrency(const std::string& titleId,
                                                        const std::string& code) {
    auto currencies = _store->Currencies(titleId);
    if (!currencies)
        return currencies.Error();
    // The match is exact, upper and lower case included. A currency must belong to this title; the
    // same code in another title does not count.
    for (const auto& currency : currencies.Value())
        if (currency.Code == code)
            return currency;
    return MakeError(ErrorCode::UnknownCurrency, "'" + code + "'");
}

// The login token is taken before anything is looked up and is not given back, so failed logins
// count against the address too.
Outcome<P::LoginResponse> BackendService::Login(const P::LoginRequest& request,
                                                const std::string& clientAddress) {
    // One reading serves both limiters and the session, so the creation token is given back at the
    // time it was taken.
    const std::int64_t nowMs = NowMs();
    // Puts the wait both in the message, for people, and in RetryAfterSeconds, for programs.
    const auto tooMany = [](const char* what, std::int64_t retryAfter) {
        auto error = MakeError(ErrorCode::TooManyRequests, std::string(what) +
                                                               " from this address; try again in " +
                                                               std::to_string(retryAfter) + " s");
        error.RetryAfterSeconds = retryAfter;
        return error;
    };
    // TryTake answers 0 when a token was taken, otherwise the seconds to wait.
    if (const auto wait = _logins->TryTake(clientAddress, nowMs); wait > 0)
        return tooMany("too many logins", wait);
    auto title = RequireTitle(request.TitleId);
    if (!title)
        return title.Error();
    std::string why;
    if (!ValidCustomId(request.CustomId, why))
        return MakeError(ErrorCode::InvalidCustomId, why);
    // Read before the creation token is taken, so that a failure here cannot use one up.
    auto currencies = _store->Currencies(request.TitleId);
    if (!currencies)
        return currencies.Error();
    // A creation token is taken before, so concurrent logins cannot overshoot, and given back
    // when the account already existed. Without one, existing accounts still log in.
    std::int64_t accountWait = 0;
    // Stays 0 when the client did not ask for an account; the checks below rely on that to tell
    // "not asked" from "refused by the limiter".
    if (request.CreateAccount)
        accountWait = _accounts->TryTake(clientAddress, nowMs);
    const std::int64_t now = nowMs / 1000;
    const std::string ticket = SessionTickets::NewTicket();
    // The Store gets only the hash; the plain ticket goes to the client in the response. Times are
    // in seconds: a login at 1000 with a lifetime of 3600 expires at 4600.
    NewSession session{SessionTickets::Hash(ticket), now, now + title.Value().TicketLifetimeSeconds,
                       _options.SessionsPerPlayer};
    // With a wait pending, the create flag is passed as false: an existing account logs in as
    // usual and a missing one comes back as AccountNotFound.
    auto login =
        _store->Login(request.TitleId, SessionTickets::CustomIdHash(request.CustomId),
                      request.CreateAccount && accountWait == 0, currencies.Value(), session);
    // The token is returned whenever one was taken and no account came of it, which includes a
    // login that failed in the Store.
    if (request.CreateAccount && accountWait == 0 && !(login && login.Value().NewlyCreated))
        _accounts->Give(clientAddress, nowMs);
    if (!login) {
        // The account was missing and only the limiter kept it from being made, so the client is
        // told to wait. Had it not asked for creation, `accountWait` would be 0 and
        // AccountNotFound would pass through.
        if (accountWait > 0 && login.Error().Code == ErrorCode::AccountNotFound)
            return tooMany("too many new accounts", accountWait);
        return login.Error();
    }
    return P::LoginResponse{ticket, std::to_string(login.Value().PlayerId),
                            login.Value().NewlyCreated, session.ExpiresAt};
}

Outcome<P::GetUserInventoryResponse> BackendService::GetUserInventory(
    const P::GetUserInventoryRequest& request) {
    auto caller = Authenticate(request);
    if (!caller)
        return caller.Error();
    auto currencies = _store->Currencies(request.TitleId);
    if (!currencies)
        return currencies.Error();
    auto balances = _store->Balances(caller.Value().PlayerId);
    if (!balances)
        return balances.Error();
    // Built from the title's currencies rather than from the balances, so a stored balance in a
    // currency the title no longer lists is left out.
    P::GetUserInventoryResponse response;
    // A currency added after the account was made reads as 0 until it first changes.
    for (const auto& currency : currencies.Value()) {
        auto it = balances.Value().find(currency.Code);
        response.VirtualCurrency[currency.Code] = it == balances.Value().end() ? 0 : it->second;
    }
    return response;
}

// Has no player parameter to check: a player can read only the data of the account the ticket
// belongs to.
Outcome<P::KeyValueResponse> BackendService::GetUserData(const P::GetUserDataRequest& request) {
    auto caller = Authenticate(request);
    if (!caller)
        return caller.Error();
    auto keys = CheckKeys(request.Keys);
    if (!keys)
        return keys.Error();
    auto data = _store->UserData(caller.Value().PlayerId, request.Keys);
    if (!data)
        return data.Error();
    return P::KeyValueResponse{std::move(data).Value()};
}

// Checks here what the request alone can show: key count, key form and the size of each value. The
// total size depends on what is already stored, so the limits travel on to the Store.
Outcome<P::UpdateUserDataResponse> BackendService::UpdateUserData(
    const P::UpdateUserDataRequest& request) {
    auto caller = Authenticate(request);
    if (!caller)
        return caller.Error();
    const auto& title = caller.Value().Title;
    if (static_cast<std::int64_t>(request.Data.size()) > title.MaxUserDataKeys) {
        return MakeError(ErrorCode::UserDataTooLarge, std::to_string(request.Data.size()) +
                                                          " keys, limit " +
                                                          std::to_string(title.MaxUserDataKeys));
    }
    // The loop ends before anything is written, so one bad entry refuses the whole update.
    for (const auto& [key, value] : request.Data) {
        auto ok = CheckKey(key);
        if (!ok)
            return ok.Error();
        if (static_cast<std::int64_t>(value.size()) > title.MaxUserDataValueBytes) {
            return MakeError(ErrorCode::UserDataTooLarge,
                             "value of '" + key + "' is " + std::to_string(value.size()) +
                                 " bytes, limit " + std::to_string(title.MaxUserDataValueBytes));
        }
    }
    // An empty update succeeds without a write, but only after the ticket was accepted.
    if (request.Data.empty())
        return P::UpdateUserDataResponse{};
    UserDataLimits limits{title.MaxUserDataValueBytes, title.MaxUserDataTotalBytes,
                          title.MaxUserDataKeys};
    auto done =
        _store->UpdateUserData(caller.Value().PlayerId, request.Data, limits, NowMs() / 1000);
    if (!done)
        return done.Error();
    return P::UpdateUserDataResponse{};
}

// Common end of AddCurrency and SubtractCurrency. It does no authentication and does not look at
// AllowClientAddCurrency, so callers must have done both where they apply.
Outcome<P::ModifyCurrencyResponse> BackendService::Modify(const Caller& caller,
                                                          const std::string& code,
                                                          std::int64_t amount, bool add) {
    auto currency = RequireCurrency(caller.Title.TitleId, code);
    if (!currency)
        return currency.Error();
    auto ok = CheckAmount(amount);
    if (!ok)
        return ok.Error();
    // The direction becomes the sign: 50 with `add` false is a change of -50. The reason string is
    // what tells the two apart in the ledger.
    auto balances = _store->ChangeBalances(caller.PlayerId, {{code, add ? amount : -amount}},
                                           {add ? "add" : "subtract", "", NowMs() / 1000});
    if (!balances)
        return balances.Error();
    // at() relies on the returned map holding every code that was changed; it throws on a missing
    // one.
    return P::ModifyCurrencyResponse{code, balances.Value().at(code)};
}

Outcome<P::ModifyCurrencyResponse> BackendService::SubtractCurrency(
    const P::SubtractCurrencyRequest& request) {
    auto caller = Authenticate(request);
    if (!caller)
        return caller.Error();
    return Modify(caller.Value(), request.VirtualCurrency, request.Amount, false);
}

Outcome<P::ModifyCurrencyResponse> BackendService::AddCurrency(
    const P::AddCurrencyRequest& request) {
    auto caller = Authenticate(request);
    if (!caller)
        return caller.Error();
    // Asked before the currency is looked up, so a title that forbids adding gives the same answer
    // for known and unknown codes.
    if (!caller.Value().Title.AllowClientAddCurrency)
        return MakeError(ErrorCode::AddCurrencyDisabled);
    return Modify(caller.Value(), request.VirtualCurrency, request.Amount, true);
}

Outcome<P::KeyValueResponse> BackendService::GetTitleData(const P::GetTitleDataRequest& request) {
    auto caller = Authenticate(request);
    if (!caller)
        return caller.Error();
    auto keys = CheckKeys(request.Keys);
    if (!keys)
        return keys.Error();
    // Title data is not tied to a player; the ticket only proves that the caller is logged in to
    // this title.
    auto data = _store->TitleData(request.TitleId, request.Keys);
    if (!data)
        return data.Error();
    return P::KeyValueResponse{std::move(data).Value()};
}

Outcome<P::GetCatalogItemsResponse> BackendService::GetCatalogItems(
    const P::GetCatalogItemsRequest& request) {
    auto caller = Authenticate(request);
    if (!caller)
        return caller.Error();
    auto items = _store->CatalogItems(request.TitleId, request.CatalogVersion);
    if (!items)
        return items.Error();
    // An absent value means there is no such catalogue version. A version that exists but has no
    // items is a normal, empty answer.
    if (!items.Value())
        return MakeError(ErrorCode::CatalogNotFound, "'" + request.CatalogVersion + "'");
    return P::GetCatalogItemsResponse{request.CatalogVersion, std::move(*items.Value())};
}

// The client names the price it expects, and the purchase goes through only if the catalogue
// agrees. Everything is checked before the single ChangeBalances call, so a refused purchase has
// changed nothing.
Outcome<P::GrantResponse> BackendService::PurchaseItem(const P::PurchaseItemRequest& request) {
    auto caller = Authenticate(request);
    if (!caller)
        return caller.Error();
    auto items = _store->CatalogItems(request.TitleId, request.CatalogVersion);
    if (!items)
        return items.Error();
    if (!items.Value())
        return MakeError(ErrorCode::CatalogNotFound, "'" + request.CatalogVersion + "'");
    // Points into `items`, which must therefore stay alive and unmoved until the response is
    // built. If an id occurs twice, the last entry wins.
    const P::CatalogItem* item = nullptr;
    for (const auto& candidate : *items.Value())
        if (candidate.ItemId == request.ItemId)
            item = &candidate;
    if (!item)
        return MakeError(ErrorCode::ItemNotFound, "'" + request.ItemId + "'");
    // "RM" marks a real-money price and is no wallet currency. Such items are granted through
    // ValidateReceipt.
    if (request.VirtualCurrency == "RM")
        return MakeError(ErrorCode::PriceMismatch,
                         "'" + item->ItemId + "' is sold for real money, through the store");
    const P::CurrencyAmount* price = nullptr;
    for (const auto& candidate : item->Prices)
        if (candidate.Code == request.VirtualCurrency)
            price = &candidate;
    if (!price)
        return MakeError(ErrorCode::PriceMismatch,
                         "'" + item->ItemId + "' has no price in " + request.VirtualCurrency);
    // Guards against a client with an old price: if the item costs 100 and the client offers 90,
    // or 110, nothing is bought.
    if (price->Amount != request.Price) {
        return MakeError(ErrorCode::PriceMismatch,
                         "'" + item->ItemId + "' costs " + std::to_string(price->Amount) + " " +
                             price->Code + ", asked to pay " + std::to_string(request.Price));
    }
    auto currencies = _store->Currencies(request.TitleId);
    if (!currencies)
        return currencies.Error();
    // The catalogue may name currencies that the title does not define, so both the price and the
    // bundle are compared with this set.
    std::set<std::string> known;
    for (const auto& c : currencies.Value())
        known.insert(c.Code);
    if (!known.count(price->Code))
        return MakeError(ErrorCode::UnknownCurrency, "'" + price->Code + "'");
    // Debit and grants go into one list: an item costing 100 A with a bundle of 10 B gives A -100
    // and B +10. A code can appear twice when a bundle grants the currency it costs.
    std::vector<BalanceChange> changes{{price->Code, -price->Amount}};
    for (const auto& grant : item->BundledCurrencies) {
        // Answered as Internal because the catalogue is at fault and no change to the request
        // would help.
        if (!known.count(grant.Code))
            return MakeError(ErrorCode::Internal,
                             "'" + item->ItemId + "' grants unknown currency " + grant.Code);
        changes.push_back({grant.Code, grant.Amount});
    }
    auto balances = _store->ChangeBalances(caller.Value().PlayerId, changes,
                                           {"purchase", item->ItemId, NowMs() / 1000});
    if (!balances)
        return balances.Error();
    // The empty last field is where ValidateReceipt puts the order id; a wallet purchase has none.
    return P::GrantResponse{
        item->ItemId, {*price}, item->BundledCurrencies, std::move(balances).Value(), {}};
}

// Works in two steps: the loop checks each update and builds a plan for it, then the Store runs
// the plans against the values it holds. No plan reaches the Store unless the whole request passed
// the loop.
Outcome<P::UpdateStatisticsResponse> BackendService::UpdateStatistics(
    const P::UpdateStatisticsRequest& request) {
    auto caller = Authenticate(request);
    if (!caller)
        return caller.Error();
    if (request.Statistics.empty())
        return MakeError(ErrorCode::InvalidRequest, "no statistics");
    if (request.Statistics.size() > kMaxStatisticsPerCall)
        return MakeError(ErrorCode::InvalidRequest,
                         "more than " + std::to_string(kMaxStatisticsPerCall) + " statistics");
    // The same instant is used for the interval check and as the time of the update, so the next
    // interval is counted from exactly here.
    const std::int64_t now = NowMs();
    std::vector<StatisticPlan> plans;
    std::set<std::string> names;
    for (const auto& update : request.Statistics) {
        // The change and interval limits are meant per update; a repeated name would change one
        // statistic twice in a single call.
        if (!names.insert(update.Name).second)
            return MakeError(ErrorCode::InvalidRequest,
                             "statistic '" + update.Name + "' given twice");
        auto found = _store->FindStatistic(request.TitleId, update.Name);
        if (!found)
            return found.Error();
        if (!found.Value())
            return MakeError(ErrorCode::UnknownStatistic, "'" + update.Name + "'");
        // Keeps the arithmetic in the plan far from overflow: two values in range differ by at
        // most 2'000'000'000'000'000.
        if (update.Value < -kMaxStatisticValue || update.Value > kMaxStatisticValue)
            return MakeError(ErrorCode::StatisticChangeTooLarge, "value out of range");
        // Copied so that the lambda can capture it by value. The lambda runs after the loop, when
        // `found` and this iteration's locals are gone.
        const StatisticDefinition definition = *found.Value();
        const std::int64_t value = update.Value;
        // The decision is put off because it needs the stored value. `current` is empty when the
        // player has no value yet; the lambda answers the new value to store, or the error that
        // refuses it.
        plans.push_back(
            {update.Name,
             [definition, value,
              now](const std::optional<StoredStatistic>& current) -> Outcome<std::int64_t> {
                 // A first value is never too soon. With an interval of 1000 ms and a last update
                 // at 5000, an update at 5999 is refused and one at 6000 accepted.
                 if (current && definition.MinIntervalMs > 0 &&
                     now - current->UpdatedAtMs < definition.MinIntervalMs) {
                     return MakeError(ErrorCode::StatisticUpdateTooSoon,
                                      "'" + definition.Name + "' may change once every " +
                                          std::to_string(definition.MinIntervalMs) + " ms");
                 }
                 const std::int64_t old = current ? current->Value : 0;
                 // For Sum the sent number is the change itself; in the other modes it is a new
                 // value. With 100 stored and 130 sent, the change is 130 for Sum and 30
                 // otherwise. A missing value counts as 0.
                 const std::int64_t change =
                     definition.Mode == Aggregation::Sum ? value : value - old;
                 // MaxChange bounds the change in both directions: a limit of 5 allows -5 to 5.
                 if (definition.MaxChange &&
                     (change > *definition.MaxChange || change < -*definition.MaxChange)) {
                     return MakeError(ErrorCode::StatisticChangeTooLarge,
                                      "'" + definition.Name + "' may change by at most " +
                                          std::to_string(*definition.MaxChange) +
                                          " per update, asked " + std::to_string(change));
                 }
                 // MinChange is a signed lower bound, so 0 forbids any decrease. This applies to
                 // Max as well: sending 90 against a stored 100 is a change of -10 and gives an
                 // error instead of quietly keeping 100.
                 if (definition.MinChange && change < *definition.MinChange) {
                     return MakeError(ErrorCode::StatisticChangeTooLarge,
                                      "'" + definition.Name + "' may change by no less than " +
                                          std::to_string(*definition.MinChange) +
                                          " per update, asked " + std::to_string(change));
                 }
                 switch (definition.Mode) {
                     case Aggregation::Sum: {
                         // Both parts can be in range while the total is not, so the sum is
                         // checked again: 900'000'000'000'000 plus 200'000'000'000'000 is refused.
                         const std::int64_t next = old + value;
                         if (next > kMaxStatisticValue || next < -kMaxStatisticValue)
                             return MakeError(ErrorCode::StatisticChangeTooLarge,
                                              "value out of range");
                         return next;
                     }
                     case Aggregation::Max:
                         // `old` is 0 when nothing is stored, so comparing with it would turn a
                         // first value of -5 into 0; the first value is taken as it is.
                         return current ? std::max(old, value) : value;
                     case Aggregation::Last:
                         return value;
                 }
                 // Reached only if Mode holds none of the listed values; it gives the lambda a
                 // result on every path.
                 return value;
             }});
    }
    auto values = _store->UpdateStatistics(caller.Value().PlayerId, plans, now);
    if (!values)
        return values.Error();
    return P::UpdateStatisticsResponse{std::move(values).Value()};
}

// The order matters: the signature is verified first, and only then is the purchase data parsed
// and believed. The catalogue then decides the grant, and RedeemReceipt records it.
Outcome<P::GrantResponse> BackendService::ValidateReceipt(
    const P::ValidateReceiptRequest& request) {
    auto caller = Authenticate(request);
    if (!caller)
        return caller.Error();
    const auto& title = caller.Value().Title;
    if (title.StorePublicKey.empty())
        return MakeError(ErrorCode::StoreNotConfigured);
    // Has to come before Verify, which checks a signature against the title's key and would accept
    // one made with the development key.
    if (!_options.AcceptDevelopmentStoreKey &&
        ReceiptVerifier::IsDevelopmentKey(title.StorePublicKey)) {
        return MakeError(ErrorCode::StoreNotConfigured,
                         "the title holds the development store key, whose private half is "
                         "public; the operator installs the store's key with bumper-admin");
    }
    // The signature covers the purchase data as the exact string received. The same string is
    // parsed below, so the ids read from it are the signed ones.
    auto verified =
        ReceiptVerifier::Verify(title.StorePublicKey, request.PurchaseData, request.Signature);
    if (!verified)
        return verified.Error();

    auto parsed = P::ParseJson(request.PurchaseData);
    if (!parsed)
        return MakeError(ErrorCode::InvalidReceipt, "purchase data is not JSON");
    P::JsonFields fields(parsed.Value(), "purchaseData");
    std::string orderId, productId;
    // -1 stands for an absent state, since the field is optional to the reader. Only 0 is accepted
    // further down, so a receipt without a state is refused with its own message.
    std::int64_t state = -1;
    fields.String("orderId", orderId);
    fields.String("productId", productId);
    fields.Int64("purchaseState", state, false);
    // The reads above are not checked one by one; Good() answers for all of them together.
    if (!fields.Good())
        return MakeError(ErrorCode::InvalidReceipt, fields.Report().Message);
    if (!ValidStoreId(orderId) || !ValidStoreId(productId))
        return MakeError(ErrorCode::InvalidReceipt,
                         "order and product ids are 1 to 128 printable characters without spaces");
    if (state != 0)
        return MakeError(ErrorCode::PurchaseNotCompleted,
                         state == -1 ? std::string("no purchase state")
                                     : "purchase state " + std::to_string(state));

    // The server's catalogue, never one the client names: it decides what a receipt is worth.
    const std::string& version = title.StoreCatalogVersion;
    // Reported as missing configuration; otherwise it would look like a catalogue the client had
    // asked for.
    if (version.empty())
        return MakeError(ErrorCode::StoreNotConfigured, "no store catalogue version");
    auto items = _store->CatalogItems(request.TitleId, version);
    if (!items)
        return items.Error();
    if (!items.Value())
        return MakeError(ErrorCode::CatalogNotFound, "'" + version + "'");
    const P::CatalogItem* item = nullptr;
    for (const auto& candidate : *items.Value())
        if (candidate.ItemId == productId)
            item = &candidate;
    if (!item)
        return MakeError(ErrorCode::ReceiptProductUnknown, "'" + productId + "'");
    // One "RM" price is enough, and the item may have wallet prices as well. An item sold only for
    // wallet currency cannot be claimed with a receipt.
    const bool realMoney = std::any_of(item->Prices.begin(), item->Prices.end(),
                                       [](const P::CurrencyAmount& p) { return p.Code == "RM"; });
    if (!realMoney)
        return MakeError(ErrorCode::ReceiptProductUnknown,
                         "'" + productId + "' is not sold for real money");
    // A draft because the balances are known only once the grant is made. The prices stay empty,
    // as nothing is taken from the wallet, and the order id goes along so that the same order is
    // not granted twice.
    P::GrantResponse draft{item->ItemId, {}, item->BundledCurrencies, {}, orderId};
    return _store->RedeemReceipt(request.TitleId, ReceiptVerifier::StoreId(title.StorePublicKey),
                                 caller.Value().PlayerId, productId, draft, NowMs() / 1000);
}

// The batch is accepted or refused as a whole here: events are collected first, and one that is
// too large ends the call before any is written.
Outcome<P::WriteEventsResponse> BackendService::WriteEvents(const P::WriteEventsRequest& request) {
    auto caller = Authenticate(request);
    if (!caller)
        return caller.Error();
    if (request.Events.size() > P::kMaxEventsPerBatch)
        return MakeError(ErrorCode::TooManyEvents, std::to_string(request.Events.size()) +
                                                       " events, limit " +
                                                       std::to_string(P::kMaxEventsPerBatch));
    std::vector<StoredEvent> events;
    for (const auto& event : request.Events) {
        if (event.Name.empty() || event.Name.size() > kMaxEventNameBytes)
            return MakeError(ErrorCode::InvalidRequest, "event name must be 1 to 128 bytes");
        // Writes compact JSON and keeps non-ASCII text as it is. The `replace` handler puts U+FFFD
        // in place of invalid UTF-8, where the default handler would throw and break the promise
        // that calls never do.
        events.push_back(
            {event.Name, event.Timestamp,
             event.Body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
        // Measured on the serialized body, which is what gets stored. At the default limit of
        // 8192, a name of 10 bytes leaves 8182 for the body.
        const auto bytes = static_cast<std::int64_t>(event.Name.size() + events.back().Body.size());
        if (bytes > _options.MaxEventBytes)
            return MakeError(ErrorCode::EventTooLarge,
                             "'" + event.Name + "' is " + std::to_string(bytes) + " bytes, limit " +
                                 std::to_string(_options.MaxEventBytes));
    }
    // An empty batch is answered with a count of 0 and does not touch the Store.
    if (!events.empty()) {
        auto done = _store->WriteEvents(request.TitleId, caller.Value().PlayerId, events, NowMs(),
                                        _options.EventsPerPlayer);
        if (!done)
            return done.Error();
    }
    return P::WriteEventsResponse{static_cast<std::int64_t>(events.size())};
}

Outcome<P::SetDisplayNameResponse> BackendService::SetDisplayName(
    const P::SetDisplayNameRequest& request) {
    auto caller = Authenticate(request);
    if (!caller)
        return caller.Error();
    std::string why;
    // The name is refused or kept, never trimmed or corrected, so the response repeats exactly
    // what was sent.
    if (!ValidDisplayName(request.DisplayName, why))
        return MakeError(ErrorCode::InvalidDisplayName, why);
    auto done = _store->SetDisplayName(caller.Value().PlayerId, request.DisplayName);
    if (!done)
        return done.Error();
    return P::SetDisplayNameResponse{request.DisplayName};
}

Outcome<P::GetLeaderboardResponse> BackendService::GetLeaderboard(
    const P::GetLeaderboardRequest& request) {
    auto caller = Authenticate(request);
    if (!caller)
        return caller.Error();
    // Too small a count is an error, while too large a one is cut down below. Refusing values
    // under 1 here also keeps a negative number from becoming a huge one in the cast to size_t.
    if (request.MaxResultsCount < 1)
        return MakeError(ErrorCode::InvalidRequest, "maxResultsCount must be at least 1");
    // Without this lookup a misspelt name could not be told from a statistic that has no entries
    // yet.
    auto found = _store->FindStatistic(request.TitleId, request.StatisticName);
    if (!found)
        return found.Error();
    if (!found.Value())
        return MakeError(ErrorCode::UnknownStatistic, "'" + request.StatisticName + "'");
    const auto count = std::min(request.MaxResultsCount, P::kMaxLeaderboardCount);
    auto rows = _store->Leaderboard(request.TitleId, request.StatisticName,
                                    static_cast<std::size_t>(count));
    if (!rows)
        return rows.Error();
    P::GetLeaderboardResponse response;
    response.StatisticName = request.StatisticName;
    // Positions follow the order of the rows, which the Store decides. Players with equal values
    // still get different positions: 1, 2, 3.
    std::int64_t position = 0;
    for (const auto& row : rows.Value())
        response.Entries.push_back(
            {++position, std::to_string(row.PlayerId), row.DisplayName, row.Value});
    return response;
}

// Takes no ticket and asks no title flag, so it must not be reachable from a player's request.
Outcome<std::map<std::string, std::int64_t>> BackendService::OperatorGrant(
    const std::string& titleId, std::int64_t playerId, const std::string& code, std::int64_t amount,
    const std::string& note) {
    auto currency = RequireCurrency(titleId, code);
    if (!currency)
        return currency.Error();
    // The amount is signed here, so both ends are bounded, unlike CheckAmount, which refuses
    // negatives.
    if (amount < -kMaxBalance || amount > kMaxBalance)
        return MakeError(ErrorCode::InvalidAmount, "amount too large");
    auto player = _store->FindPlayerById(playerId);
    if (!player)
        return player.Error();
    // Player ids are looked up without a title. A player of another title is answered like a
    // missing one, which keeps a mistyped title from changing the wrong wallet.
    if (!player.Value() || player.Value()->TitleId != titleId)
        return MakeError(ErrorCode::AccountNotFound,
                         "player " + std::to_string(playerId) + " of title " + titleId);
    return _store->ChangeBalances(playerId, {{code, amount}}, {"operator", note, NowMs() / 1000});
}

Outcome<std::int64_t> BackendService::OperatorMarkBot(const std::string& titleId,
                                                      const std::string& customId) {
    // Uses the same hash of the custom id as Login, so it finds the account that Login made. It
    // looks up only and creates nothing.
    auto player = _store->FindPlayer(titleId, SessionTickets::CustomIdHash(customId));
    if (!player)
        return player.Error();
    if (!player.Value())
        return MakeError(ErrorCode::AccountNotFound, "no account of that custom id in " + titleId);
    const std::int64_t playerId = player.Value()->PlayerId;
    // Marking sets the flag to true whatever it was, so repeating the call for the same account
    // asks for the same state. Nothing here clears it.
    if (auto marked = _store->SetBot(playerId, true); !marked)
        return marked.Error();
    return playerId;
}

}  // namespace Services::Backend
