#pragma once

#include <functional>

#include "platform/store/PurchaseEvent.h"
#include "protocol/backend/ErrorCode.h"

namespace CoreEngine::Scripts::Modules::Purchase {

/// Has the backend confirm a store purchase from its receipt.
class IPurchaseValidate {
public:
    using Callback = std::function<void()>;
    /// How a validation ended, for the store: Confirmed and Refused are final (the store may
    /// forget the purchase); Unreached (no answer, or a backend fault) is tried again later.
    enum class Outcome { Confirmed, Refused, Unreached };
    using OnSettled = std::function<void(Outcome)>;

    virtual ~IPurchaseValidate() = default;
    /// Asks for the confirmation; later exactly one of OnSuccess and OnError runs (an empty one
    /// is skipped), and then onSettled with the outcome.
    virtual void Validate(const Platform::Store::PurchaseEvent& e, Callback OnSuccess,
                          Callback OnError, OnSettled onSettled = {}) = 0;

    /// Whether a refusal of the backend is about the receipt itself, which no retry can
    /// change, rather than about reaching or running the backend.
    static Outcome OutcomeOf(Protocol::Backend::ErrorCode code) {
        using Protocol::Backend::ErrorCode;
        switch (code) {
            case ErrorCode::InvalidReceipt:
            case ErrorCode::InvalidSignature:
            case ErrorCode::PurchaseNotCompleted:
            case ErrorCode::ReceiptOfOtherPlayer:
                return Outcome::Refused;
            default:
                return Outcome::Unreached;
        }
    }
};

}  // namespace CoreEngine::Scripts::Modules::Purchase
