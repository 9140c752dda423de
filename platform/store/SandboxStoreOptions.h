#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/store/SandboxProduct.h"

namespace Platform::Store {

/// How a purchase dialog is answered.
enum class DialogAnswer {
    Ask,      // draw the dialog over the game and wait for the player's Buy or Cancel
    Buy,      // no dialog: every purchase is paid (headless runs, bots, tests)
    Cancel,   // no dialog: every purchase is cancelled by the player
    Decline,  // no dialog: every payment is declined
};

/// Settings of the sandbox store.
struct SandboxStoreOptions {
    /// When true the store never initialises (PurchasingUnavailable), as on a device without
    /// a store connection.
    bool Offline = false;
    /// PEM private key that signs receipts; a relative path is taken from `AssetsRoot`. The
    /// development key pair's private half is the default; the backend knows its public half.
    std::filesystem::path PrivateKeyPath = "dev/store_sandbox_private_key.pem";
    std::filesystem::path AssetsRoot;
    /// The ledger of unconfirmed and owned purchases; empty keeps them in memory only.
    std::filesystem::path LedgerFile;
    /// Written into every purchase's data.
    std::string PackageName = Application::Identifier;
    DialogAnswer Answer = DialogAnswer::Ask;
    /// What the store sells; a configured id that is not here is unavailable.
    std::vector<SandboxProduct> Catalog;
};

}  // namespace Platform::Store
