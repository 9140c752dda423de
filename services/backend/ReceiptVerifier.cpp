/*
 * Decides whether a store receipt was signed by the holder of a title's RSA key, and turns such a
 * key into a stable store identifier. Both paths begin by parsing the PEM text through one helper,
 * which yields null for anything but an RSA public key. No state is shared between calls except
 * the development key's identifier, computed once.
 */
#include "services/backend/ReceiptVerifier.h"

#include "services/backend/DevelopmentStoreKey.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sodium.h>

#include <memory>
#include <string>
#include <vector>

namespace Services::Backend {

using Protocol::Backend::Done;
using Protocol::Backend::ErrorCode;
using Protocol::Backend::MakeError;
using Protocol::Backend::Outcome;

namespace {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;

KeyPtr ReadKey(std::string_view pem) {
    // The BIO reads the caller's bytes in place with an explicit length, so the text needs no
    // terminating zero but must outlive the parse.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
    if (!bio)
        return nullptr;
    KeyPtr key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key || EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA) {
        ERR_clear_error();  // leave no stale errors on this thread's queue
        return nullptr;
    }
    return key;
}

}  // namespace

bool ReceiptVerifier::ReadablePublicKey(std::string_view publicKeyPem) {
    return ReadKey(publicKeyPem) != nullptr;
}

std::string ReceiptVerifier::StoreId(std::string_view publicKeyPem) {
    KeyPtr key = ReadKey(publicKeyPem);
    if (!key || sodium_init() < 0)
        return {};
    // Starting from null makes i2d_PUBKEY allocate the buffer itself, which is why OPENSSL_free
    // releases it below.
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(key.get(), &der);
    if (length <= 0) {
        ERR_clear_error();
        return {};
    }
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, der, static_cast<unsigned long long>(length));
    OPENSSL_free(der);
    // A 32-byte digest needs 65 chars here: 64 hex digits plus the terminator, which the returned
    // string leaves out.
    char hex[2 * sizeof digest + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return std::string(hex, 2 * sizeof digest);
}

bool ReceiptVerifier::IsDevelopmentKey(std::string_view publicKeyPem) {
    static const std::string development = StoreId(kDevelopmentStorePublicKey);
    const std::string id = StoreId(publicKeyPem);
    // Without the empty check, an unreadable key would match if the development identifier had
    // also come out empty.
    return !id.empty() && id == development;
}

Outcome<Done> ReceiptVerifier::Verify(std::string_view publicKeyPem, std::string_view purchaseData,
                                      std::string_view signatureBase64) {
    KeyPtr key = ReadKey(publicKeyPem);
    if (!key)
        return MakeError(ErrorCode::StoreNotConfigured,
                         "the title's store key is not an RSA public key");
    if (sodium_init() < 0)
        return MakeError(ErrorCode::Internal, "no crypto library");
    // Base64 text is never shorter than what it decodes to, so its size is enough: 344 characters
    // give 256 bytes. The real count lands in length.
    std::vector<unsigned char> signature(signatureBase64.size());
    std::size_t length = 0;
    if (signatureBase64.empty() ||
        sodium_base642bin(signature.data(), signature.size(), signatureBase64.data(),
                          signatureBase64.size(), "\r\n", &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        return MakeError(ErrorCode::InvalidSignature, "signature is not base64");
    }
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    if (!context ||
        EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1)
        return MakeError(ErrorCode::Internal, "cannot start signature check");
    // The result can be 0 for a mismatch or negative for an error, so only exactly 1 is accepted.
    const int verified = EVP_DigestVerify(
        context.get(), signature.data(), length,
        reinterpret_cast<const unsigned char*>(purchaseData.data()), purchaseData.size());
    if (verified != 1) {
        ERR_clear_error();
        return MakeError(ErrorCode::InvalidSignature);
    }
    return Done{};
}

}  // namespace Services::Backend
