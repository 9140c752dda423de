#pragma once

#include <cstdint>

#include "platform/core/Math.h"
#include "protocol/rooms/Value.h"

namespace CoreEngine::Scripts::Utils {

/// The payload of a game event, written in order: 32-bit integers and three-float vectors.
class EventStream {
public:
    EventStream& Append(std::int32_t value) {
        _values.emplace_back(value);
        return *this;
    }
    EventStream& Append(const Platform::Vec3& value) {
        _values.emplace_back(Protocol::Rooms::Float3{value.x, value.y, value.z});
        return *this;
    }

    const Protocol::Rooms::ValueArray& Values() const { return _values; }

private:
    Protocol::Rooms::ValueArray _values;
};

}  // namespace CoreEngine::Scripts::Utils
