// Passwords are kept only in a salted one-way form: PBKDF2-HMAC-SHA256 with a salt of their own, written as
// "pbkdf2-sha256$<iterations>$<salt, hex>$<key, hex>". The iteration count travels with each hash, so it can
// be raised later without losing the passwords kept so far.
#pragma once

#include <string>
#include <string_view>

namespace emu::passwords {

inline constexpr std::string_view FORM = "pbkdf2-sha256$ITERATIONS$SALT$KEY";
// Enough to make guessing costly, few enough that a test logging in many times stays quick.
inline constexpr unsigned ITERATIONS = 10000;

// The one-way form of a password, with a fresh random salt.
std::string hash(std::string_view password);
// Whether password is the one that stored was made from; false for a stored text that is no hash.
bool verify(std::string_view stored, std::string_view password);
// Whether a text has the form of a hash this emulator makes.
bool wellFormed(std::string_view stored);

}  // namespace emu::passwords
