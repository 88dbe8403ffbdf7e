/*
 * Keeps secrets in the desktop's key store by running QtKeychain's asynchronous jobs as blocking
 * calls. Reading, writing and removing first ask available, then build a job on the stack and pass
 * it to runJob; a failure comes back as an empty string or false. A store set with setInstance
 * takes the place of the real one.
 */
#include "app/SecretStore.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
SecretStore *g_store = nullptr;
const QString kService = u"Kavrin Velvora"_s;

// Runs a key store job to its end, giving up after a few seconds (no store running).
bool runJob(QKeychain::Job &job)
{
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    // The job belongs to the caller's stack, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    job.start();
    // A job may finish inside start, and a quit sent before exec has no effect; entering the loop
    // then would wait for the timer.
    if (!finished)
        loop.exec();
    return finished && job.error() == QKeychain::NoError;
}
} // namespace

SecretStore &SecretStore::instance()
{
    static KeychainStore real;
    return g_store ? *g_store : real;
}

void SecretStore::setInstance(SecretStore *store) { g_store = store; }

bool KeychainStore::available()
{
    // -1 means not asked yet. The answer is kept for the object's life, so a session bus appearing
    // later is not noticed.
    if (m_available < 0) {
        // Without a session bus there is no key store to ask.
        m_available = qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ? 0 : 1;
    }
    return m_available == 1;
}

QString KeychainStore::read(const QString &key)
{
    if (!available())
        return {};
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(key);
    return runJob(job) ? job.textData() : QString();
}

bool KeychainStore::write(const QString &key, const QString &secret)
{
    if (!available())
        return false;
    QKeychain::WritePasswordJob job(kService);
    job.setKey(key);
    job.setTextData(secret);
    return runJob(job);
}

void KeychainStore::remove(const QString &key)
{
    if (!available())
        return;
    QKeychain::DeletePasswordJob job(kService);
    job.setKey(key);
    runJob(job);
}

} // namespace kv
