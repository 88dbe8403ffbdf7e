/*
 * Hashes, checks and generates passwords with libsodium, starting the library on first need.
 * verify() tells the two stored forms apart by the prefix that isHash() tests.
 */
#include "data/PasswordHash.h"

#include "fb/Error.h"

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
void ensureSodium()
{
    // A static initialiser runs once per process, and sodium_init() is negative only on failure; 1
    // means already initialised.
    static const int rc = sodium_init();
    if (rc < 0)
        throw fb::Error(u"Şifreleme kitaplığı başlatılamadı."_s);
}
} // namespace

QString PasswordHash::hash(const QString &password)
{
    ensureSodium();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw fb::Error(u"Şifre özeti oluşturulamadı (bellek yetersiz)."_s);
    return QString::fromLatin1(out);
}

bool PasswordHash::isHash(const QString &stored) { return stored.startsWith(u"$argon2id$"_s); }

bool PasswordHash::verify(const QString &stored, const QString &password)
{
    // An empty stored value matches nothing, not even an empty password.
    if (!isHash(stored))
        return !stored.isEmpty() && stored == password;
    ensureSodium();
    const QByteArray h = stored.toLatin1();
    const QByteArray pw = password.toUtf8();
    // Salt and cost are read from the hash itself, so changing the limits in hash() leaves stored
    // hashes valid.
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), static_cast<unsigned long long>(pw.size())) == 0;
}

QString PasswordHash::generate(int length)
{
    ensureSodium();
    // No look-alike characters (0/O, 1/l/I).
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    // Leaves out the terminating zero: 56 characters, so indexes run from 0 to 55.
    const quint32 n = sizeof(alphabet) - 1;
    QString out;
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(alphabet[randombytes_uniform(n)]);
    return out;
}

} // namespace kv
