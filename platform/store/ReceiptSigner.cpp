/*
 * Loads an RSA private key through OpenSSL and signs text with it. Load reads the file and hands
 * its text to FromPem, which accepts only an RSA key and gives it to a shared signer. Sign then
 * uses that key without changing it, so one signer serves many receipts. Failures come back as
 * error results.
 */
#include "platform/store/ReceiptSigner.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace Platform::Store {

void ReceiptSigner::KeyDeleter::operator()(evp_pkey_st* key) const {
    EVP_PKEY_free(key);
}

Result<std::shared_ptr<ReceiptSigner>> ReceiptSigner::Load(const std::filesystem::path& pemFile) {
    std::ifstream in(pemFile, std::ios::binary);
    if (!in)
        return Error{"cannot read the signing key " + pemFile.string()};
    std::ostringstream text;
    text << in.rdbuf();
    auto signer = FromPem(text.str());
    if (!signer)
        return Error{signer.ErrorText() + " in " + pemFile.string()};
    return signer;
}

Result<std::shared_ptr<ReceiptSigner>> ReceiptSigner::FromPem(std::string_view pem) {
    // The BIO reads the caller's memory without copying it, so pem must stay alive until the key
    // is parsed.
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!bio)
        return Error{"out of memory reading the signing key"};
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    // Freed before the key is checked, so no return below has to release it.
    BIO_free(bio);
    if (!key)
        return Error{"no PEM private key"};
    if (EVP_PKEY_base_id(key) != EVP_PKEY_RSA) {
        EVP_PKEY_free(key);
        return Error{"the signing key is not an RSA key"};
    }
    // The constructor is private, so make_shared cannot reach it; from here the signer owns the
    // key and frees it.
    return std::shared_ptr<ReceiptSigner>(new ReceiptSigner(key));
}

Result<std::string> ReceiptSigner::Sign(std::string_view data) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    std::size_t length = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    // With no output buffer, the last call only reports how much room the signature needs.
    if (!context ||
        EVP_DigestSignInit(context.get(), nullptr, EVP_sha1(), nullptr, _key.get()) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &length, bytes, data.size()) != 1)
        return Error{"the receipt could not be signed"};
    std::vector<unsigned char> signature(length);
    if (EVP_DigestSign(context.get(), signature.data(), &length, bytes, data.size()) != 1)
        return Error{"the receipt could not be signed"};
    // Base64 turns each started group of 3 bytes into 4 characters, and EVP_EncodeBlock adds a
    // terminating zero. A 256-byte signature needs 4 * 86 + 1 = 345, and the resize below trims it
    // to 344.
    std::string encoded(4 * ((length + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                        signature.data(), static_cast<int>(length));
    encoded.resize(static_cast<std::size_t>(written));
    return encoded;
}

}  // namespace Platform::Store
