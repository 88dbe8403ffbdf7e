#pragma once

#include "mail/Smtp.h"

#include <QObject>
#include <atomic>
#include <memory>
#include <thread>

namespace kv::mail {

// One message sent on a thread of its own, so that the window that started it keeps
// answering. Signals arrive on the thread that owns the job.
class SendJob : public QObject
{
    Q_OBJECT
public:
    SendJob(Account account, Message message, QObject *parent = nullptr);
    ~SendJob() override; // cancels a running send and waits for its thread

    void start();
    void cancel();
    bool isRunning() const { return m_running; }
    const Result &result() const { return m_result; }

Q_SIGNALS:
    void progress(qint64 sent, qint64 total);
    void finished(); // result() holds the outcome

private:
    Account m_account;
    Message m_message;
    Result m_result;
    bool m_running = false;
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
    std::thread m_thread;
};

} // namespace kv::mail
