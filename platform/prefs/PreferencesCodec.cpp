/*
 * Turns a preference map into sealed bytes and back. Seal writes the entries to a plain buffer
 * with the Put helpers, then encrypts it behind a readable header; Open checks the sizes and
 * header, authenticates and decrypts, and only then parses with Reader. SealedSize computes Seal's
 * output length without sealing, so the three must change together when the layout does.
 */
#include "platform/prefs/PreferencesCodec.h"

#include <sodium.h>

#include <cstring>

namespace Platform {
namespace {

// Layout: magic, format version, nonce, then secretbox(MAC + plaintext). The plaintext is a count
// followed by entries of (type, key, value), integers little-endian.
constexpr unsigned char Magic[4] = {'B', 'R', 'P', 'F'};
constexpr unsigned char FormatVersion = 1;
// 4 + 1 + 24 = 29 bytes: the nonce starts at offset 5 and the sealed box at offset 29.
constexpr std::size_t HeaderSize = sizeof(Magic) + 1 + crypto_secretbox_NONCEBYTES;

// NewKey lets libsodium fill a Key directly, so a smaller array would be written past its end.
static_assert(PreferencesCodec::KeySize == crypto_secretbox_KEYBYTES);

// These numbers are stored in files; changing one would make existing stores misread. Zero is left
// out, so the 0 that Reader gives on failure matches no type.
enum class Tag : unsigned char { Text = 1, Bool = 2, Int = 3 };

// The static runs sodium_init once, on first use. A negative result is failure; 1 only means it
// was already initialised.
void EnsureSodium() {
    static const bool ready = sodium_init() >= 0;
    BUMPER_ASSERT(ready, "libsodium failed to initialise");
}

// Lowest byte first, whatever the machine's own order: 258 becomes 2, 1, 0, 0.
void PutU32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

void PutText(std::vector<unsigned char>& out, const std::string& text) {
    PutU32(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// Reads the plaintext with a sticky failure flag: a bad length never reads past the end.
class Reader {
public:
    explicit Reader(std::span<const unsigned char> bytes) : _bytes(bytes) {}

    bool Failed() const { return _failed; }
    bool AtEnd() const { return _position == _bytes.size(); }

    std::uint32_t U32() {
        if (!Has(4))
            return 0;
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= std::uint32_t{_bytes[_position++]} << (8 * i);
        return value;
    }
    unsigned char Byte() {
        if (!Has(1))
            return 0;
        return _bytes[_position++];
    }
    // A length that failed to read comes back as 0, but Has still refuses because the failure
    // sticks. The size is checked before the string is allocated.
    std::string Text() {
        const std::uint32_t size = U32();
        if (!Has(size))
            return {};
        std::string text(reinterpret_cast<const char*>(_bytes.data() + _position), size);
        _position += size;
        return text;
    }
    void Fail() { _failed = true; }

private:
    // Compares with the bytes left instead of adding to the position, which could overflow. The
    // position stays within the size, so the subtraction cannot wrap.
    bool Has(std::size_t count) {
        if (_failed || _bytes.size() - _position < count)
            _failed = true;
        return !_failed;
    }

    std::span<const unsigned char> _bytes;
    std::size_t _position = 0;
    bool _failed = false;
};

}  // namespace

PreferencesCodec::Key PreferencesCodec::NewKey() {
    EnsureSodium();
    Key key;
    crypto_secretbox_keygen(key.data());
    return key;
}

// An empty store takes 29 + 16 + 4 = 49 bytes. An int under a three-letter key adds 1 + 4 + 3 + 4
// = 12, giving 61.
std::size_t PreferencesCodec::SealedSize(const PreferenceMap& values) {
    std::size_t size = HeaderSize + crypto_secretbox_MACBYTES + 4;
    for (const auto& [name, value] : values) {
        size += 1 + 4 + name.size();
        if (const auto* text = std::get_if<std::string>(&value)) {
            size += 4 + text->size();
        } else {
            size += std::holds_alternative<bool>(value) ? 1 : 4;
        }
    }
    return size;
}

std::vector<unsigned char> PreferencesCodec::Seal(const PreferenceMap& values, const Key& key) {
    EnsureSodium();
    std::vector<unsigned char> plain;
    PutU32(plain, static_cast<std::uint32_t>(values.size()));
    for (const auto& [name, value] : values) {
        if (const auto* text = std::get_if<std::string>(&value)) {
            plain.push_back(static_cast<unsigned char>(Tag::Text));
            PutText(plain, name);
            PutText(plain, *text);
        } else if (const auto* flag = std::get_if<bool>(&value)) {
            plain.push_back(static_cast<unsigned char>(Tag::Bool));
            PutText(plain, name);
            plain.push_back(*flag ? 1 : 0);
        } else {
            plain.push_back(static_cast<unsigned char>(Tag::Int));
            PutText(plain, name);
            // The cast keeps the bit pattern, so -1 is stored as four 255 bytes and Open's cast
            // back restores it.
            PutU32(plain, static_cast<std::uint32_t>(std::get<std::int32_t>(value)));
        }
    }

    std::vector<unsigned char> sealed(HeaderSize + crypto_secretbox_MACBYTES + plain.size());
    std::memcpy(sealed.data(), Magic, sizeof(Magic));
    sealed[sizeof(Magic)] = FormatVersion;
    unsigned char* nonce = sealed.data() + sizeof(Magic) + 1;
    // A nonce must not repeat under one key, so each call draws a new one; it is stored
    // unencrypted because Open needs it.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(sealed.data() + HeaderSize, plain.data(), plain.size(), nonce,
                          key.data());
    return sealed;
}

Result<PreferenceMap> PreferencesCodec::Open(std::span<const unsigned char> sealed,
                                             const Key& key) {
    EnsureSodium();
    if (sealed.size() > MaxSealedSize)
        return Error{"too large"};
    // Guards the header reads below and keeps the subtraction that sizes `plain` from wrapping.
    if (sealed.size() < HeaderSize + crypto_secretbox_MACBYTES)
        return Error{"too short"};
    // The magic and version lie outside the authenticated box, so they are checked by comparison.
    if (std::memcmp(sealed.data(), Magic, sizeof(Magic)) != 0)
        return Error{"not a preferences file"};
    if (sealed[sizeof(Magic)] != FormatVersion)
        return Error{"unknown format version"};

    const unsigned char* nonce = sealed.data() + sizeof(Magic) + 1;
    const std::span<const unsigned char> box = sealed.subspan(HeaderSize);
    std::vector<unsigned char> plain(box.size() - crypto_secretbox_MACBYTES);
    if (crypto_secretbox_open_easy(plain.data(), box.data(), box.size(), nonce, key.data()) != 0) {
        return Error{"authentication failed: edited, damaged or sealed under another key"};
    }

    Reader reader(plain);
    PreferenceMap values;
    const std::uint32_t count = reader.U32();
    // The count is not used to reserve memory; a count that is too high ends at the first failed
    // read.
    for (std::uint32_t i = 0; i < count && !reader.Failed(); ++i) {
        const auto tag = static_cast<Tag>(reader.Byte());
        std::string name = reader.Text();
        PreferenceValue value;
        switch (tag) {
            case Tag::Text:
                value.emplace<std::string>(reader.Text());
                break;
            case Tag::Bool: {
                const unsigned char flag = reader.Byte();
                // Only 0 and 1 are accepted, the two values Seal writes.
                if (flag > 1)
                    reader.Fail();
                value.emplace<bool>(flag == 1);
                break;
            }
            case Tag::Int:
                value.emplace<std::int32_t>(static_cast<std::int32_t>(reader.U32()));
                break;
            default:
                reader.Fail();
                break;
        }
        // Seal writes from a map, so a repeated key cannot come from it and counts as malformed.
        if (!reader.Failed() && !values.emplace(std::move(name), std::move(value)).second) {
            reader.Fail();
        }
    }
    // Bytes left after the last entry are an error too. The caller gets the whole map or none of
    // it.
    if (reader.Failed() || !reader.AtEnd())
        return Error{"malformed contents"};
    return values;
}

}  // namespace Platform
