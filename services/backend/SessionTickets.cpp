/*
 * Makes session tickets, checks their form and derives the digests the store keeps, all on
 * libsodium. The functions that call the library first pass through EnsureSodium, and CustomIdHash
 * is Hash written out in hex.
 */
#include "services/backend/SessionTickets.h"

#include <sodium.h>

#include <array>
#include <cstdlib>

namespace Services::Backend {
namespace {

void EnsureSodium() {
    // A function-local static is initialised once even when several threads arrive together.
    static const bool ready = [] {
        if (sodium_init() < 0)
            std::abort();  // no secure random source: refuse to run
        return true;
    }();
    (void)ready;
}

}  // namespace

std::string SessionTickets::NewTicket() {
    EnsureSodium();
    std::array<unsigned char, 32> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    // 32 bytes give 64 digits, plus one place for the zero byte sodium_bin2hex appends.
    std::array<char, 65> hex{};
    sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
    sodium_memzero(bytes.data(), bytes.size());
    return std::string(hex.data(), 64);
}

bool SessionTickets::WellFormed(std::string_view ticket) {
    if (ticket.size() != 64)
        return false;
    for (char c : ticket) {
        // Capitals are refused because Hash works on the text: another case would give another
        // digest.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

std::string SessionTickets::Hash(std::string_view ticket) {
    EnsureSodium();
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(ticket.data()),
                       ticket.size());
    return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

std::string SessionTickets::CustomIdHash(std::string_view customId) {
    const std::string digest = Hash(customId);
    std::array<char, 65> hex{};
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(digest.data()),
                   digest.size());
    return std::string(hex.data(), 64);
}

}  // namespace Services::Backend
