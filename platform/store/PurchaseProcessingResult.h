#pragma once

namespace Platform::Store {

/// The listener's answer to a delivered purchase. Complete: the store may forget it.
/// Pending: the store keeps it, and delivers it again at its next initialisation, until
/// IStoreController::ConfirmPendingPurchase.
enum class PurchaseProcessingResult { Complete, Pending };

}  // namespace Platform::Store
