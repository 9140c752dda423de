#pragma once

#include <functional>
#include <utility>

namespace CoreEngine::Scripts::Signals {

/// Signals of the backend: payments, saving, inventory and failures.
struct CloudSignal {
    /// Pay Amount coins; OnComplete runs once the backend took them.
    struct MakeCoinsPaymentsSignal {
        MakeCoinsPaymentsSignal(int amount, std::function<void()> onComplete)
            : Amount(amount), OnComplete(std::move(onComplete)) {}
        const int Amount;
        const std::function<void()> OnComplete;
    };

    /// Pay Amount gold; OnComplete runs once the backend took it.
    struct MakeGoldPaymentsSignal {
        MakeGoldPaymentsSignal(int amount, std::function<void()> onComplete)
            : Amount(amount), OnComplete(std::move(onComplete)) {}
        const int Amount;
        const std::function<void()> OnComplete;
    };

    /// Amount coins are missing for a payment.
    struct NeedMoreCoinsSignal {
        explicit NeedMoreCoinsSignal(int amount) : Amount(amount) {}
        const int Amount;
    };

    /// Amount gold is missing for a payment.
    struct NeedMoreGoldSignal {
        explicit NeedMoreGoldSignal(int amount) : Amount(amount) {}
        const int Amount;
    };

    /// The game state changed and must be saved; Force uploads at once.
    struct SendPlayerGamestateSignal {
        explicit SendPlayerGamestateSignal(bool force = false) : Force(force) {}
        const bool Force;
    };

    /// A backend call failed: start the reconnection.
    struct CloudCommunicationErrorSignal {};

    /// Tampering was detected: mark the player.
    struct MarkAsHackerSignal {};

    /// Read the balances again from the backend.
    struct GetPlayerInventorySignal {};
};

}  // namespace CoreEngine::Scripts::Signals
