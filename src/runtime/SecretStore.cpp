/*
 * Keeps secrets by key in the desktop's key store, in files of this user, or in the first with the
 * second as its fallback. Callers reach a store through instance() or durable(), which prefer a
 * replacement set from outside over their own static object. The key store's jobs are
 * asynchronous; runJob() makes each one a blocking call with a time limit, so the store methods
 * return plain results. The combined store asks the key store first and turns to the file when
 * that yields nothing.
 */
#include "runtime/SecretStore.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>
#include <fcntl.h>
#include <qt6keychain/keychain.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
SecretStore *g_store = nullptr;
SecretStore *g_durable = nullptr;
const QString kService = u"Kavrin Velvora"_s;

// Runs a key store job to its end, giving up after a few seconds (no store running).
bool runJob(QKeychain::Job &job)
{
    QEventLoop loop;
    // A job may finish inside start(), before the loop runs; quitting a loop that is not running
    // has no effect, so this flag decides whether to wait at all. It also tells a finished job
    // from the three-second timeout.
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    // The callers create the job on the stack and read its result afterwards, so it must not
    // delete itself.
    job.setAutoDelete(false);
    job.start();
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

namespace {
// The key store first; the owner-only file where none runs or it refuses.
class DurableStore : public SecretStore
{
public:
    bool available() override { return true; }
    QString read(const QString &key) override
    {
        const QString s = m_keychain.read(key);
        // An empty answer covers no entry, no key store and a failed job alike; all of them lead
        // to the file.
        return s.isEmpty() ? m_file.read(key) : s;
    }
    bool write(const QString &key, const QString &secret) override
    {
        if (m_keychain.write(key, secret)) {
            // Once the key store holds the secret, the file copy goes, so that no outdated or
            // plain copy stays behind.
            m_file.remove(key);
            return true;
        }
        return m_file.write(key, secret);
    }
    void remove(const QString &key) override
    {
        m_keychain.remove(key);
        m_file.remove(key);
    }

private:
    KeychainStore m_keychain;
    OwnerFileStore m_file;
};
} // namespace

SecretStore &SecretStore::durable()
{
    static DurableStore store;
    return g_durable ? *g_durable : store;
}

void SecretStore::setDurableInstance(SecretStore *store) { g_durable = store; }

OwnerFileStore::OwnerFileStore(QString folder) : m_folder(std::move(folder)) {}

QString OwnerFileStore::folder() const
{
    if (!m_folder.isEmpty())
        return m_folder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/Kavrin Velvora/gizli"_s;
}

// Hex has no separators or special characters and gives different keys different names: "a:"
// becomes "613a".
QString OwnerFileStore::fileOf(const QString &key) const
{
    // The key (a database path, say) as a plain file name.
    return folder() + u'/' + QString::fromLatin1(key.toUtf8().toHex());
}

QString OwnerFileStore::read(const QString &key)
{
    QFile f(fileOf(key));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

bool OwnerFileStore::write(const QString &key, const QString &secret)
{
    const QString dir = folder();
    if (!QDir().mkpath(dir))
        return false;
    const QByteArray d = QFile::encodeName(dir);
    if (::chmod(d.constData(), 0700) != 0)
        return false;
    // Made owner-only before a byte is written; an older file is narrowed as well.
    const QByteArray path = QFile::encodeName(fileOf(key));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const QByteArray bytes = secret.toUtf8();
    // The mode given to open() counts only when the file is created, so an existing file gets its
    // mode here, before the first byte.
    bool ok = ::fchmod(fd, 0600) == 0;
    qsizetype done = 0;
    while (ok && done < bytes.size()) {
        // write() may take fewer bytes than offered, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0)
            ok = false;
        else
            done += n;
    }
    // close() stands first so that it runs after a failed write too, and its own failure also
    // counts.
    ok = ::close(fd) == 0 && ok;
    return ok;
}

void OwnerFileStore::remove(const QString &key) { QFile::remove(fileOf(key)); }

bool KeychainStore::available()
{
    // -1 means not asked yet; the answer is kept for the life of this object.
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
