#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/Result.h"

struct evp_pkey_st;

namespace Platform::Store {

/// Signs purchase data as a store does: RSA with SHA-1 (SHA1withRSA, PKCS#1 v1.5), the
/// signature in base64.
class ReceiptSigner {
public:
    /// Reads a PEM private key; the error names the file and what was wrong.
    static Result<std::shared_ptr<ReceiptSigner>> Load(const std::filesystem::path& pemFile);
    /// The same from PEM text.
    static Result<std::shared_ptr<ReceiptSigner>> FromPem(std::string_view pem);

    /// Base64 of the signature over exactly these bytes.
    Result<std::string> Sign(std::string_view data) const;

private:
    struct KeyDeleter {
        void operator()(evp_pkey_st* key) const;
    };
    explicit ReceiptSigner(evp_pkey_st* key) : _key(key) {}

    std::unique_ptr<evp_pkey_st, KeyDeleter> _key;
};

}  // namespace Platform::Store
