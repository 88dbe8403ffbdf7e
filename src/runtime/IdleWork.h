#pragma once

#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>

namespace kv {

// Work done ahead while the program waits for the user: one step per turn of the event
// loop, so that the window answers between steps. It stops for good at the first
// error (the action that needs the server reports it then) and once a modal window
// opens (that window has asked for what it needs itself).
class IdleWork : public QObject
{
    Q_OBJECT
public:
    explicit IdleWork(QObject *parent = nullptr);

    // Begins after delayMs, replacing what was still to do.
    void start(QList<std::function<void()>> steps, int delayMs);
    // Does the rest now.
    void finish();
    void stop();

    // What the main window prepares after signing in; the program sets it at start-up
    // (the windows it prepares for live above the main window's library).
    using Steps = std::function<QList<std::function<void()>>()>;
    static void setAfterSignIn(Steps steps);
    static QList<std::function<void()>> afterSignIn();

private:
    void step();
    bool runOne();

    QTimer m_timer;
    QList<std::function<void()>> m_steps;
};

} // namespace kv
