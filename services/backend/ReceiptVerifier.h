#pragma once

#include <string>
#include <string_view>

#include "protocol/backend/ErrorCode.h"

namespace Services::Backend {

/// Checks a store receipt: an RSA signature with SHA-1 (SHA1withRSA, PKCS#1 v1.5) over the
/// exact purchase-data bytes, against the store's public key in PEM form.
class ReceiptVerifier {
public:
    /// Done when the base64 signature verifies; InvalidSignature when it does not or cannot be
    /// read; StoreNotConfigured when the key is not a readable RSA public key.
    static Protocol::Backend::Outcome<Protocol::Backend::Done> Verify(
        std::string_view publicKeyPem, std::string_view purchaseData,
        std::string_view signatureBase64);
    /// Whether the PEM text holds a public key OpenSSL can read (for the seed's checks).
    static bool ReadablePublicKey(std::string_view publicKeyPem);
    /// The store a key stands for: hex SHA-256 of the key's DER form, the same however the PEM
    /// text is wrapped; empty when the key cannot be read. Order ids are unique per store.
    static std::string StoreId(std::string_view publicKeyPem);
    /// Whether the key is the development store key, whose private half is public.
    static bool IsDevelopmentKey(std::string_view publicKeyPem);
};

}  // namespace Services::Backend
