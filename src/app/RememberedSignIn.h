#pragma once

#include <QString>

namespace kv {

// The remembered sign-in of Ayarlar/Acilis.ini (section ACILIS). The password goes
// to the desktop's key store and SIFRE stays empty; an SIFRE written by an older
// installation in its encoding is still read, and moved to the key store at the
// next successful sign-in.
struct RememberedSignIn
{
    bool remember = false; // ANIMSA is exactly "True"
    QString company;       // FIRMA
    QString user;          // KULLANICI
    QString password;      // from the key store, else the decoded SIFRE
    bool legacyPassword = false;
    QString error; // why the file was not read (IniSnapshot::error), else empty

    static QString iniPath();
    static RememberedSignIn load();
    // After a successful sign-in: with remember on, ANIMSA=True, FIRMA, KULLANICI and
    // an empty SIFRE, the password to the key store; with it off, ANIMSA=False and the
    // other keys emptied, the key store entry removed. The file is left readable by its
    // owner alone (an older SIFRE may still be in it). False when it can't be written.
    static bool store(bool remember, const QString &company, const QString &user, const QString &password);

    // The text encoding of SIFRE: 6 bits per table character, no padding. Passwords
    // are encoded as UTF-8 bytes first. Decoding stops at a character not in the table.
    static QString encode(const QString &password);
    static QString decode(const QString &stored);
    static const char *table();
};

} // namespace kv
