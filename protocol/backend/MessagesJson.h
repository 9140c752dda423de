#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "protocol/backend/Messages.h"

// What of the backend's messages needs the whole JSON type: the events call, whose events carry
// a JSON object, and turning any message into JSON and back. Included by the units that build or
// read bodies, so that Messages.h stays light for the rest.
namespace Protocol::Backend {

struct AnalyticsEvent {
    std::string Name;
    std::int64_t Timestamp = 0;                      // Unix milliseconds on the client
    nlohmann::json Body = nlohmann::json::object();  // named parameters
};

struct WriteEventsRequest : RequestBase {
    static constexpr Call kCall = Call::WriteEvents;
    using Response = WriteEventsResponse;
    std::vector<AnalyticsEvent> Events;  // at most kMaxEventsPerBatch
    void Write(nlohmann::json& j) const;
    void Read(JsonFields& f);
};

/// The JSON object of a message.
template <typename T>
nlohmann::json ToJson(const T& message) {
    nlohmann::json j = nlohmann::json::object();
    message.Write(j);
    return j;
}

/// Reads a message out of a parsed object; an InvalidRequest report names the first bad member.
template <typename T>
Outcome<T> FromJson(const nlohmann::json& j, std::string_view context = "body") {
    T message;
    JsonFields fields(j, context);
    message.Read(fields);
    if (!fields.Good())
        return fields.Report();
    return message;
}

/// Parses text without throwing.
Outcome<nlohmann::json> ParseJson(std::string_view text);

/// Parses and reads a message in one go.
template <typename T>
Outcome<T> Parse(std::string_view text) {
    auto json = ParseJson(text);
    if (!json)
        return json.Error();
    return FromJson<T>(json.Value());
}

}  // namespace Protocol::Backend
