/*
 * Works through a queue of steps, one per shot of a single-shot timer that step() starts again
 * while work remains; finish() runs the same queue in one go.
 */
#include "runtime/IdleWork.h"

#include "fb/Error.h"

#include <QApplication>

namespace kv {

namespace {
// A local static exists from the first call on, whatever the order in which the program's globals
// are set up.
IdleWork::Steps &afterSignInSteps()
{
    static IdleWork::Steps steps;
    return steps;
}
} // namespace

void IdleWork::setAfterSignIn(Steps steps) { afterSignInSteps() = std::move(steps); }

QList<std::function<void()>> IdleWork::afterSignIn()
{
    return afterSignInSteps() ? afterSignInSteps()() : QList<std::function<void()>>{};
}

IdleWork::IdleWork(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &IdleWork::step);
}

void IdleWork::start(QList<std::function<void()>> steps, int delayMs)
{
    m_steps = std::move(steps);
    if (m_steps.isEmpty())
        return;
    m_timer.start(delayMs);
}

void IdleWork::stop()
{
    m_timer.stop();
    m_steps.clear();
}

void IdleWork::finish()
{
    m_timer.stop();
    while (runOne()) {
    }
}

bool IdleWork::runOne()
{
    if (m_steps.isEmpty())
        return false;
    // Taken off the queue before it runs, so a step may itself call start() or stop().
    const std::function<void()> f = m_steps.takeFirst();
    try {
        f();
    } catch (const fb::Error &) {
        // Returning false ends both the timer chain and the loop in finish(). Other exceptions
        // pass through to the caller.
        m_steps.clear();
        return false;
    }
    return !m_steps.isEmpty();
}

void IdleWork::step()
{
    if (QApplication::activeModalWidget()) {
        stop();
        return;
    }
    if (runOne())
        m_timer.start(0);
}

} // namespace kv
