#pragma once

#include <QString>

namespace kv {

// Argon2id password hashes (libsodium's crypto_pwhash_str format) for KULLANICI.SIFRE.
struct PasswordHash
{
    static QString hash(const QString &password);
    static bool isHash(const QString &stored);
    // A stored value that is not a hash (an older registry) is compared exactly.
    static bool verify(const QString &stored, const QString &password);
    // A random sign-in password of letters and digits, easy to type.
    static QString generate(int length = 12);
};

} // namespace kv
