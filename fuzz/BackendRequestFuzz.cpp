// libFuzzer target: every backend request body as the server reads it. Any input must end in a
// request or an InvalidRequest report; a request must write back to a body that reads back to
// the very same body.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "protocol/backend/Messages.h"
#include "protocol/backend/MessagesJson.h"

namespace {

namespace P = Protocol::Backend;

std::string Text(const nlohmann::json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

template <typename Request>
void Check(std::string_view input) {
    auto parsed = P::Parse<Request>(input);
    if (!parsed) {
        if (parsed.Error().Code != P::ErrorCode::InvalidRequest || parsed.Error().Message.empty())
            std::abort();
        return;
    }
    const std::string written = Text(P::ToJson(parsed.Value()));
    auto again = P::Parse<Request>(written);
    if (!again) {
        std::fprintf(stderr, "written body does not read back: %s\n%s\n",
                     again.Error().Message.c_str(), written.c_str());
        std::abort();
    }
    if (Text(P::ToJson(again.Value())) != written) {
        std::fprintf(stderr, "round trip changed the body:\n%s\n", written.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Check<P::LoginRequest>(input);
    Check<P::GetUserInventoryRequest>(input);
    Check<P::GetUserDataRequest>(input);
    Check<P::UpdateUserDataRequest>(input);
    Check<P::SubtractCurrencyRequest>(input);
    Check<P::AddCurrencyRequest>(input);
    Check<P::GetTitleDataRequest>(input);
    Check<P::GetCatalogItemsRequest>(input);
    Check<P::PurchaseItemRequest>(input);
    Check<P::UpdateStatisticsRequest>(input);
    Check<P::ValidateReceiptRequest>(input);
    Check<P::WriteEventsRequest>(input);
    Check<P::SetDisplayNameRequest>(input);
    Check<P::GetLeaderboardRequest>(input);
    P::ErrorReport error;
    P::ReadErrorBody(input, error);
    return 0;
}
