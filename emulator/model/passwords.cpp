/*
 * Turns passwords into self-describing PBKDF2-HMAC-SHA256 strings and checks passwords against
 * them. hash draws a fresh salt and writes the prefix, iteration count, salt and key; verify and
 * wellFormed both go through parse, which rejects any text outside tight bounds before derive does
 * any hashing. derive is the single place the key is computed, so hash and verify always agree on
 * its length and digest.
 */
#include "model/passwords.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace emu::passwords {
namespace {

constexpr std::string_view PREFIX = "pbkdf2-sha256$";
constexpr std::size_t SALT_SIZE = 16;
constexpr std::size_t KEY_SIZE = 32;
// Bounds the work a stored text can demand of verify; hash itself uses ITERATIONS.
constexpr unsigned MAX_ITERATIONS = 10000000;

std::string toHex(const std::vector<unsigned char>& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

// Accepts only lowercase hex, as toHex writes it; an odd length or any other character fails.
bool fromHex(std::string_view text, std::vector<unsigned char>& out) {
    if (text.size() % 2) return false;
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = value(text[i]), lo = value(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<unsigned char>(hi << 4 | lo));
    }
    return true;
}

struct Parsed {
    unsigned iterations = 0;
    std::vector<unsigned char> salt, key;
};

bool parse(std::string_view stored, Parsed& out) {
    if (!stored.starts_with(PREFIX)) return false;
    stored.remove_prefix(PREFIX.size());
    const std::size_t a = stored.find('$');
    // Allowing at most 8 digits keeps the loop below from overflowing an unsigned before the cap
    // is checked.
    if (a == std::string_view::npos || a == 0 || a > 8) return false;
    const std::size_t b = stored.find('$', a + 1);
    if (b == std::string_view::npos) return false;
    unsigned iterations = 0;
    for (const char c : stored.substr(0, a)) {
        if (c < '0' || c > '9') return false;
        iterations = iterations * 10 + static_cast<unsigned>(c - '0');
    }
    if (iterations == 0 || iterations > MAX_ITERATIONS) return false;
    out.iterations = iterations;
    // The salt must decode to 8 to 64 bytes and the key to exactly KEY_SIZE, so verify can compare
    // KEY_SIZE bytes without reading past p.key.
    return fromHex(stored.substr(a + 1, b - a - 1), out.salt) && fromHex(stored.substr(b + 1), out.key) &&
           out.salt.size() >= 8 && out.salt.size() <= 64 && out.key.size() == KEY_SIZE;
}

// Throws rather than returning a key that was never filled.
std::vector<unsigned char> derive(std::string_view password, const std::vector<unsigned char>& salt,
                                  unsigned iterations) {
    std::vector<unsigned char> key(KEY_SIZE);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                          static_cast<int>(key.size()), key.data()) != 1)
        throw std::runtime_error("password hashing failed");
    return key;
}

}  // namespace

std::string hash(std::string_view password) {
    std::vector<unsigned char> salt(SALT_SIZE);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        throw std::runtime_error("no random salt for a password");
    // A 16-byte salt gives 32 hex characters and the key 64, as in "pbkdf2-sha256$10000$<32
    // hex>$<64 hex>".
    return std::string(PREFIX) + std::to_string(ITERATIONS) + "$" + toHex(salt) + "$" +
           toHex(derive(password, salt, ITERATIONS));
}

bool verify(std::string_view stored, std::string_view password) {
    Parsed p;
    if (!parse(stored, p)) return false;
    const std::vector<unsigned char> key = derive(password, p.salt, p.iterations);
    // CRYPTO_memcmp takes the same time wherever the keys differ.
    return CRYPTO_memcmp(key.data(), p.key.data(), KEY_SIZE) == 0;
}

bool wellFormed(std::string_view stored) {
    Parsed p;
    return parse(stored, p);
}

}  // namespace emu::passwords
