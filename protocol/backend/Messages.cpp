/*
 * Converts the bodies of the backend calls between C++ structs and JSON. On the way out, ToJson
 * hands an empty object to Write. On the way in, ParseJson makes the tree, FromJson wraps it in a
 * JsonFields, and Read pulls the members out through it. A Read returns nothing: problems collect
 * in the JsonFields, and FromJson asks Good() once Read is done. A member's wire name stands in
 * both its Write and its Read, so the two must change together. Error answers take their own path
 * through ErrorBody and ReadErrorBody.
 */
#include "protocol/backend/MessagesJson.h"

#include "protocol/json/BoundedJson.h"

namespace Protocol::Backend {
namespace {

using nlohmann::json;

json AmountsToJson(const std::vector<CurrencyAmount>& amounts) {
    // Starting from an explicit array makes an empty list come out as [] and not as null, which a
    // reader expecting an array needs. Each pushed element is a list of name and value pairs,
    // which nlohmann::json turns into an object.
    json list = json::array();
    for (const auto& a : amounts)
        list.push_back({{"currency", a.Code}, {"amount", a.Amount}});
    return list;
}

// Reads a list of amounts all or nothing: entries gather in a local vector, and `out` is replaced
// only once every one has been read. If the second of three entries is bad, `out` keeps what it
// held before.
void ReadAmounts(JsonFields& f, const char* name, std::vector<CurrencyAmount>& out,
                 bool required = true) {
    const json* list = f.Array(name, required);
    // No list to read, so `out` stays as it is. For an optional member of a fresh message that
    // means an empty vector.
    if (!list)
        return;
    std::vector<CurrencyAmount> amounts;
    for (const auto& item : *list) {
        // Each entry has its own JsonFields, which keeps its own report. The report has to be
        // handed to `f` below, since the caller looks only at `f`.
        JsonFields inner(item, name);
        CurrencyAmount a;
        inner.String("currency", a.Code);
        inner.Int64("amount", a.Amount);
        if (!inner.Good())
            return f.Fail(inner.Report().Message);
        amounts.push_back(std::move(a));
    }
    out = std::move(amounts);
}

}  // namespace

// Adds to the object it is given, so a derived request can put its own members beside these. Write
// is not virtual and a derived Write hides this one, so each derived version has to call it by
// name; the same holds for Read.
void RequestBase::Write(json& j) const {
    j["titleId"] = TitleId;
    j["sessionTicket"] = SessionTicket;
}
void RequestBase::Read(JsonFields& f) {
    f.String("titleId", TitleId);
    // The ticket is optional while reading, so a body without one still parses and leaves
    // SessionTicket empty.
    f.String("sessionTicket", SessionTicket, false);
}

// Login comes before any ticket exists, so this request does not build on RequestBase and writes
// titleId itself.
void LoginRequest::Write(json& j) const {
    j["titleId"] = TitleId;
    j["customId"] = CustomId;
    j["createAccount"] = CreateAccount;
}
void LoginRequest::Read(JsonFields& f) {
    f.String("titleId", TitleId);
    f.String("customId", CustomId);
    // When the member is missing, CreateAccount keeps its default of false, so an account is
    // created only on explicit request.
    f.Bool("createAccount", CreateAccount, false);
}

void LoginResponse::Write(json& j) const {
    j["sessionTicket"] = SessionTicket;
    j["playerId"] = PlayerId;
    j["newlyCreated"] = NewlyCreated;
    j["ticketExpiresAt"] = TicketExpiresAt;
}
void LoginResponse::Read(JsonFields& f) {
    f.String("sessionTicket", SessionTicket);
    f.String("playerId", PlayerId);
    f.Bool("newlyCreated", NewlyCreated);
    f.Int64("ticketExpiresAt", TicketExpiresAt);
}

void GetUserInventoryResponse::Write(json& j) const {
    j["virtualCurrency"] = VirtualCurrency;
}
void GetUserInventoryResponse::Read(JsonFields& f) {
    // A std::map with string keys is written as a JSON object, so this reads one member per
    // currency code, not a list of amounts.
    f.Int64Map("virtualCurrency", VirtualCurrency);
}

void KeyValueResponse::Write(json& j) const {
    j["data"] = Data;
}
void KeyValueResponse::Read(JsonFields& f) {
    f.StringMap("data", Data);
}

// Shared by the user data and title data requests, whose bodies are the same; only their kCall
// tells them apart.
void KeysRequest::Write(json& j) const {
    RequestBase::Write(j);
    j["keys"] = Keys;
}
void KeysRequest::Read(JsonFields& f) {
    RequestBase::Read(f);
    // A missing list leaves Keys empty, which has the same meaning as sending an empty one.
    f.StringList("keys", Keys, false);
}

void UpdateUserDataRequest::Write(json& j) const {
    RequestBase::Write(j);
    j["data"] = Data;
}
void UpdateUserDataRequest::Read(JsonFields& f) {
    RequestBase::Read(f);
    f.StringMap("data", Data);
}

void ModifyCurrencyResponse::Write(json& j) const {
    j["virtualCurrency"] = VirtualCurrency;
    j["balance"] = Balance;
}
void ModifyCurrencyResponse::Read(JsonFields& f) {
    f.String("virtualCurrency", VirtualCurrency);
    f.Int64("balance", Balance);
}

// Adding and subtracting currency both send this body. The direction is not in the JSON, only in
// the kCall of the derived type.
void ModifyCurrencyRequest::Write(json& j) const {
    RequestBase::Write(j);
    j["virtualCurrency"] = VirtualCurrency;
    j["amount"] = Amount;
}
void ModifyCurrencyRequest::Read(JsonFields& f) {
    RequestBase::Read(f);
    f.String("virtualCurrency", VirtualCurrency);
    f.Int64("amount", Amount);
}

void CatalogItem::Write(json& j) const {
    j["itemId"] = ItemId;
    j["displayName"] = DisplayName;
    j["prices"] = AmountsToJson(Prices);
    j["bundledCurrencies"] = AmountsToJson(BundledCurrencies);
    j["consumable"] = Consumable;
}
// Only itemId is required. An item without prices or bundled currencies reads as one with empty
// lists, and a missing consumable stays false.
void CatalogItem::Read(JsonFields& f) {
    f.String("itemId", ItemId);
    f.String("displayName", DisplayName, false);
    ReadAmounts(f, "prices", Prices, false);
    ReadAmounts(f, "bundledCurrencies", BundledCurrencies, false);
    f.Bool("consumable", Consumable, false);
}

void GetCatalogItemsResponse::Write(json& j) const {
    j["catalogVersion"] = CatalogVersion;
    json list = json::array();
    // Items are written in vector order, and the reader appends in array order, so the catalogue
    // order survives the round trip.
    for (const auto& item : Items)
        list.push_back(ToJson(item));
    j["items"] = std::move(list);
}
void GetCatalogItemsResponse::Read(JsonFields& f) {
    f.String("catalogVersion", CatalogVersion);
    const json* list = f.Array("items");
    if (!list)
        return;
    for (const auto& element : *list) {
        // Each item goes through the same FromJson as a whole message, with "items[]" as the
        // context for its report. The first bad item stops the loop and fails the whole response.
        auto item = FromJson<CatalogItem>(element, "items[]");
        if (!item)
            return f.Fail(item.Error().Message);
        // Items is appended to, not replaced, so Read expects a freshly made message, as FromJson
        // supplies. Moving the Outcome first lets the item be taken out without copying its
        // strings and lists.
        Items.push_back(std::move(item).Value());
    }
}

void GetCatalogItemsRequest::Write(json& j) const {
    RequestBase::Write(j);
    j["catalogVersion"] = CatalogVersion;
}
void GetCatalogItemsRequest::Read(JsonFields& f) {
    RequestBase::Read(f);
    f.String("catalogVersion", CatalogVersion);
}

void GrantResponse::Write(json& j) const {
    j["itemId"] = ItemId;
    j["paid"] = AmountsToJson(Paid);
    j["granted"] = AmountsToJson(Granted);
    j["balances"] = Balances;
    j["orderId"] = OrderId;
}
void GrantResponse::Read(JsonFields& f) {
    f.String("itemId", ItemId);
    // Both lists are required here, unlike in CatalogItem. A store purchase, which has nothing in
    // Paid, therefore still has to send "paid": [].
    ReadAmounts(f, "paid", Paid);
    ReadAmounts(f, "granted", Granted);
    f.Int64Map("balances", Balances);
    // Write puts orderId in even when it is empty; Read also accepts an answer that leaves it out.
    f.String("orderId", OrderId, false);
}

void PurchaseItemRequest::Write(json& j) const {
    RequestBase::Write(j);
    j["catalogVersion"] = CatalogVersion;
    j["itemId"] = ItemId;
    j["virtualCurrency"] = VirtualCurrency;
    j["price"] = Price;
}
void PurchaseItemRequest::Read(JsonFields& f) {
    RequestBase::Read(f);
    f.String("catalogVersion", CatalogVersion);
    f.String("itemId", ItemId);
    f.String("virtualCurrency", VirtualCurrency);
    f.Int64("price", Price);
}

namespace {
json StatisticsToJson(const std::vector<StatisticValue>& values) {
    json list = json::array();
    for (const auto& s : values)
        list.push_back({{"name", s.Name}, {"value", s.Value}});
    return list;
}
// Appends straight to `out`, so `out` must start empty. After a bad element the earlier ones
// remain in it, but the failure recorded in `f` makes FromJson return the report and drop the
// message.
void ReadStatistics(JsonFields& f, std::vector<StatisticValue>& out) {
    const json* list = f.Array("statistics");
    if (!list)
        return;
    for (const auto& element : *list) {
        JsonFields inner(element, "statistics[]");
        StatisticValue value;
        inner.String("name", value.Name);
        inner.Int64("value", value.Value);
        if (!inner.Good())
            return f.Fail(inner.Report().Message);
        out.push_back(std::move(value));
    }
}
}  // namespace

void UpdateStatisticsResponse::Write(json& j) const {
    j["statistics"] = StatisticsToJson(Statistics);
}
void UpdateStatisticsResponse::Read(JsonFields& f) {
    ReadStatistics(f, Statistics);
}

void UpdateStatisticsRequest::Write(json& j) const {
    RequestBase::Write(j);
    // The request and its response use the same list format, so a change to the two statistics
    // helpers affects both directions of the call.
    j["statistics"] = StatisticsToJson(Statistics);
}
void UpdateStatisticsRequest::Read(JsonFields& f) {
    RequestBase::Read(f);
    ReadStatistics(f, Statistics);
}

void ValidateReceiptRequest::Write(json& j) const {
    RequestBase::Write(j);
    // The purchase data travels as one JSON string, not as a nested object. Parsing it and writing
    // it again could change spacing or member order, and the signature covers the exact bytes.
    j["purchaseData"] = PurchaseData;
    j["signature"] = Signature;
    j["catalogVersion"] = CatalogVersion;
}
void ValidateReceiptRequest::Read(JsonFields& f) {
    RequestBase::Read(f);
    f.String("purchaseData", PurchaseData);
    f.String("signature", Signature);
    f.String("catalogVersion", CatalogVersion, false);
}

void WriteEventsResponse::Write(json& j) const {
    j["accepted"] = Accepted;
}
void WriteEventsResponse::Read(JsonFields& f) {
    f.Int64("accepted", Accepted);
}

void WriteEventsRequest::Write(json& j) const {
    RequestBase::Write(j);
    json list = json::array();
    for (const auto& e : Events)
        list.push_back({{"name", e.Name}, {"timestamp", e.Timestamp}, {"body", e.Body}});
    j["events"] = std::move(list);
}
void WriteEventsRequest::Read(JsonFields& f) {
    // The base members are read first, then the events, all into the same JsonFields, so one
    // Good() check in FromJson covers both.
    RequestBase::Read(f);
    const json* list = f.Array("events");
    if (!list)
        return;
    for (const auto& element : *list) {
        JsonFields inner(element, "events[]");
        AnalyticsEvent event;
        inner.String("name", event.Name);
        inner.Int64("timestamp", event.Timestamp, false);
        // Without a body the event keeps its default empty object. The pointer leads into the
        // parsed tree, so the body is copied for the event to own.
        if (const json* body = inner.Object("body", false))
            event.Body = *body;
        if (!inner.Good())
            return f.Fail(inner.Report().Message);
        // Like the other list readers that append, this one relies on Events being empty at the
        // start.
        Events.push_back(std::move(event));
    }
}

void SetDisplayNameResponse::Write(json& j) const {
    j["displayName"] = DisplayName;
}
void SetDisplayNameResponse::Read(JsonFields& f) {
    f.String("displayName", DisplayName);
}

void SetDisplayNameRequest::Write(json& j) const {
    RequestBase::Write(j);
    j["displayName"] = DisplayName;
}
void SetDisplayNameRequest::Read(JsonFields& f) {
    RequestBase::Read(f);
    f.String("displayName", DisplayName);
}

void GetLeaderboardResponse::Write(json& j) const {
    j["statisticName"] = StatisticName;
    json list = json::array();
    for (const auto& e : Entries) {
        // One object per row, in the order of Entries. Position is sent explicitly, so a reader
        // need not work it out from the index.
        list.push_back({{"position", e.Position},
                        {"playerId", e.PlayerId},
                        {"displayName", e.DisplayName},
                        {"value", e.Value}});
    }
    j["entries"] = std::move(list);
}
void GetLeaderboardResponse::Read(JsonFields& f) {
    f.String("statisticName", StatisticName);
    const json* list = f.Array("entries");
    if (!list)
        return;
    for (const auto& element : *list) {
        JsonFields inner(element, "entries[]");
        LeaderboardEntry entry;
        inner.Int64("position", entry.Position);
        inner.String("playerId", entry.PlayerId);
        // The name may be missing, as a player need not have set one; the entry then keeps an
        // empty string.
        inner.String("displayName", entry.DisplayName, false);
        inner.Int64("value", entry.Value);
        if (!inner.Good())
            return f.Fail(inner.Report().Message);
        Entries.push_back(std::move(entry));
    }
}

void GetLeaderboardRequest::Write(json& j) const {
    RequestBase::Write(j);
    j["statisticName"] = StatisticName;
    j["maxResultsCount"] = MaxResultsCount;
}
void GetLeaderboardRequest::Read(JsonFields& f) {
    RequestBase::Read(f);
    f.String("statisticName", StatisticName);
    // When the count is missing, the default of 10 from the struct stands.
    f.Int64("maxResultsCount", MaxResultsCount, false);
}

Outcome<json> ParseJson(std::string_view text) {
    json parsed;
    std::string problem;
    if (!Json::Parse(text, parsed, &problem)) {
        // Tests whether the problem starts with "nesting", the first word of the text
        // BoundedBuilder::Enter writes, so the two must stay in step. Too deep a body gives "body
        // nesting deeper than 64"; for other failures the parser's own text is replaced by a fixed
        // message.
        if (problem.rfind("nesting", 0) == 0)
            return MakeError(ErrorCode::InvalidRequest, "body " + problem);
        return MakeError(ErrorCode::InvalidRequest, "body is not valid JSON");
    }
    return parsed;
}

std::string ErrorBody(const ErrorReport& error) {
    // The code goes out by name, not by number, and ReadErrorBody looks it up by that name again.
    json body = {{"error", {{"code", Describe(error.Code).Name}, {"message", error.Message}}}};
    // Replace rather than throw on invalid UTF-8 that a detail may have echoed.
    return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Writes to `error` only at the very end, so a false return leaves the caller's report as it was.
// Both code and message must be present for the body to count as an error answer.
bool ReadErrorBody(std::string_view body, ErrorReport& error) {
    json parsed;
    if (!Json::Parse(body, parsed) || !parsed.is_object())
        return false;
    auto it = parsed.find("error");
    if (it == parsed.end() || !it->is_object())
        return false;
    JsonFields fields(*it, "error");
    std::string name, message;
    fields.String("code", name);
    fields.String("message", message);
    if (!fields.Good())
        return false;
    ErrorCode code = ErrorCode::Internal;
    // An unknown name such as "Foo" with the message "bar" becomes Internal with the text "Foo:
    // bar". The code is set again so that it does not depend on what the failed lookup left there.
    if (!ErrorCodeFromName(name, code)) {
        message = name + ": " + message;  // a newer server's code: keep its name in the text
        code = ErrorCode::Internal;
    }
    error = ErrorReport{code, std::move(message)};
    return true;
}

}  // namespace Protocol::Backend
