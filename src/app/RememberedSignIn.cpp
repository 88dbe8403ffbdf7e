/*
 * Loads and stores the sign-in remembered in Acilis.ini, with the password in the key store. load
 * takes a non-empty SIFRE first, decoding it, and otherwise asks the key store; store empties
 * SIFRE and writes or removes the key store entry.
 */
#include "app/RememberedSignIn.h"

#include "runtime/SecretStore.h"
#include "data/ProgramFolder.h"
#include "ini/IniFile.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {
const QString kSection = u"ACILIS"_s;
const QString kSecretKey = u"giris-sifresi"_s;
} // namespace

const char *RememberedSignIn::table()
{
    // 64 distinct printable characters that need no quoting in an INI value.
    return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

// Bits gather in acc and leave six at a time, highest first. "A" is 01000001: 010000 is 16, "Q";
// the remaining 01 is filled up with zeros to 010000, again "Q", giving "QQ".
QString RememberedSignIn::encode(const QString &password)
{
    const char *t = table();
    const QByteArray bytes = password.toUtf8();
    quint32 acc = 0;
    int bits = 0;
    QString out;
    for (const char ch : bytes) {
        acc = (acc << 8) | static_cast<unsigned char>(ch);
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += QLatin1Char(t[(acc >> bits) & 0x3f]);
            acc &= (1u << bits) - 1u;
        }
    }
    if (bits > 0)
        out += QLatin1Char(t[(acc << (6 - bits)) & 0x3f]);
    return out;
}

// Reverses encode: "QQ" gives 16 and 16, twelve bits, of which the first eight are 65, "A". The
// four left over are filling and are dropped.
QString RememberedSignIn::decode(const QString &stored)
{
    const QByteArray t(table());
    quint32 acc = 0;
    int bits = 0;
    QByteArray out;
    for (const QChar c : stored) {
        // The range test comes before the cast, which would otherwise cut U+0141 down to 0x41 and
        // take it for "A".
        const qsizetype pos = c.unicode() < 128 ? t.indexOf(static_cast<char>(c.unicode())) : -1;
        if (pos < 0)
            break;
        acc = (acc << 6) | static_cast<quint32>(pos);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.append(static_cast<char>((acc >> bits) & 0xff));
            acc &= (1u << bits) - 1u;
        }
    }
    return QString::fromUtf8(out);
}

QString RememberedSignIn::iniPath() { return ProgramFolder::settingsFile(u"Acilis.ini"_s); }

RememberedSignIn RememberedSignIn::load()
{
    const IniSnapshot ini = IniSnapshot::load(iniPath());
    RememberedSignIn r;
    r.error = ini.error();
    r.remember = ini.readString(kSection, u"ANIMSA"_s) == u"True"_s;
    r.company = ini.readString(kSection, u"FIRMA"_s);
    r.user = ini.readString(kSection, u"KULLANICI"_s);
    const QString legacy = ini.readString(kSection, u"SIFRE"_s);
    if (!legacy.isEmpty()) {
        r.password = decode(legacy);
        r.legacyPassword = true;
    } else if (!r.user.isEmpty()) {
        r.password = SecretStore::instance().read(kSecretKey);
    }
    return r;
}

bool RememberedSignIn::store(bool remember, const QString &company, const QString &user, const QString &password)
{
    IniFile ini(iniPath(), IniFile::Access::OwnerOnly);
    bool ok = ini.writeString(kSection, u"ANIMSA"_s, remember ? u"True"_s : u"False"_s);
    // "&& ok" stands last so that each key is still written after an earlier failure.
    ok = ini.writeString(kSection, u"FIRMA"_s, remember ? company : QString()) && ok;
    ok = ini.writeString(kSection, u"KULLANICI"_s, remember ? user : QString()) && ok;
    ok = ini.writeString(kSection, u"SIFRE"_s, QString()) && ok;
    if (remember)
        SecretStore::instance().write(kSecretKey, password);
    else
        SecretStore::instance().remove(kSecretKey);
    return ok;
}

} // namespace kv
