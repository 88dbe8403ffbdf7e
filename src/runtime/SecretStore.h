#pragma once

#include <QHash>
#include <utility>
#include <QString>

namespace kv {

// Where the remembered sign-in password lives: the desktop's key store. Where
// there is none, nothing is remembered.
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    virtual bool available() = 0;
    virtual QString read(const QString &key) = 0;
    virtual bool write(const QString &key, const QString &secret) = 0;
    virtual void remove(const QString &key) = 0;

    static SecretStore &instance();
    static void setInstance(SecretStore *store); // tests; nullptr restores the key store

    // For a secret the program cannot work without (the company's mail password): the
    // key store where one runs, else a file that only this user may read.
    static SecretStore &durable();
    static void setDurableInstance(SecretStore *store); // tests; nullptr restores the default
};

// The desktop's key store (Secret Service / KWallet) through QtKeychain.
class KeychainStore : public SecretStore
{
public:
    bool available() override;
    QString read(const QString &key) override;
    bool write(const QString &key, const QString &secret) override;
    void remove(const QString &key) override;

private:
    int m_available = -1;
};

// One file per key in a folder of this user's configuration, the folder 0700 and each
// file 0600 from the moment it is made. The secret is not encrypted: the file system
// keeps other users out, as it does for ssh keys.
class OwnerFileStore : public SecretStore
{
public:
    explicit OwnerFileStore(QString folder = {}); // empty: <config>/Kavrin Velvora/gizli
    QString folder() const;
    QString fileOf(const QString &key) const;
    bool available() override { return true; }
    QString read(const QString &key) override;
    bool write(const QString &key, const QString &secret) override;
    void remove(const QString &key) override;

private:
    QString m_folder;
};

// In memory, for tests.
class MemorySecretStore : public SecretStore
{
public:
    bool present = true;
    QHash<QString, QString> secrets;
    bool available() override { return present; }
    QString read(const QString &key) override { return present ? secrets.value(key) : QString(); }
    bool write(const QString &key, const QString &secret) override
    {
        if (!present)
            return false;
        secrets.insert(key, secret);
        return true;
    }
    void remove(const QString &key) override { secrets.remove(key); }
};

} // namespace kv
