#pragma once

#include <QHash>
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
