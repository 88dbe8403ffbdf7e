#include "mail/SendJob.h"

#include <QMetaObject>

namespace kv::mail {

SendJob::SendJob(Account account, Message message, QObject *parent)
    : QObject(parent), m_account(std::move(account)), m_message(std::move(message))
{
}

SendJob::~SendJob()
{
    cancel();
    if (m_thread.joinable())
        m_thread.join();
}

void SendJob::start()
{
    if (m_running)
        return;
    if (m_thread.joinable())
        m_thread.join();
    m_running = true;
    m_cancel->store(false);
    // The destructor joins this thread before the object goes, and queued calls to an
    // object that is gone are dropped: `this` is safe as the calls' context.
    m_thread = std::thread([this, account = m_account, message = m_message, cancelled = m_cancel] {
        const Progress onProgress = [this, cancelled](qint64 sent, qint64 total) {
            QMetaObject::invokeMethod(this, [this, sent, total] { Q_EMIT progress(sent, total); },
                                      Qt::QueuedConnection);
            return !cancelled->load();
        };
        const Result r = send(account, message, onProgress);
        QMetaObject::invokeMethod(
            this,
            [this, r] {
                m_result = r;
                m_running = false;
                Q_EMIT finished();
            },
            Qt::QueuedConnection);
    });
}

void SendJob::cancel() { m_cancel->store(true); }

} // namespace kv::mail
