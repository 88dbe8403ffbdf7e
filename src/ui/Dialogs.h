#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QWidget;
class QDialog;

namespace kv::ui {

enum class Icon
{
    None,
    Information,
    Warning,
    Error,
    Question
};

// A long operation's progress; cancelled() lets the work stop cleanly.
class Progress
{
public:
    virtual ~Progress() = default;
    virtual void setValue(qint64 value) = 0;
    virtual bool cancelled() const = 0;
};

// Every message box, question, file and folder dialog of the program goes through
// here: the real one shows Qt dialogs with Turkish buttons, the test one answers
// from a script and records what was asked.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    virtual void message(QWidget *parent, const QString &caption, const QString &text, Icon icon) = 0;
    // A message with a longer text the user may open under "Ayrıntılar" (the database's
    // own words, say).
    virtual void detailedMessage(QWidget *parent, const QString &caption, const QString &text,
                                 const QString &details, Icon icon) = 0;
    // Yes / No; true for Yes.
    virtual bool question(QWidget *parent, const QString &caption, const QString &text, Icon icon) = 0;
    // Yes / No / Cancel: 1 for Yes, 0 for No, -1 for Cancel (also when the box is closed).
    virtual int questionYesNoCancel(QWidget *parent, const QString &caption, const QString &text, Icon icon) = 0;
    // Filters in the form "Açıklama (*.uzantı)|*.uzantı" (pairs separated by '|');
    // an empty result means the user cancelled.
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter, const QString &defaultSuffix) = 0;
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QString folder(QWidget *parent, const QString &caption, const QString &dir) = 0;
    // A file or a folder, whichever the user picks; empty when cancelled.
    virtual QString fileOrFolder(QWidget *parent, const QString &caption, const QString &dir) = 0;
    // Opens a path with the desktop's default application; false when that failed.
    virtual bool openPath(QWidget *parent, const QString &path) = 0;
    virtual std::unique_ptr<Progress> progress(QWidget *parent, const QString &text, qint64 maximum) = 0;
    // A password typed into a masked field under text; empty when the user cancelled.
    virtual QString password(QWidget *parent, const QString &caption, const QString &text)
    {
        Q_UNUSED(parent) Q_UNUSED(caption) Q_UNUSED(text) return {};
    }

    static Dialogs &instance();
    // Replaces the instance (tests); nullptr restores the real dialogs. Not owned.
    static void setInstance(Dialogs *dialogs);

    // "Desc (*.x)|*.x|Desc2|*.y" -> "Desc (*.x);;Desc2 (*.y)"
    static QString qtFilter(const QString &filter);
};

class QtDialogs : public Dialogs
{
public:
    void message(QWidget *parent, const QString &caption, const QString &text, Icon icon) override;
    void detailedMessage(QWidget *parent, const QString &caption, const QString &text, const QString &details,
                         Icon icon) override;
    bool question(QWidget *parent, const QString &caption, const QString &text, Icon icon) override;
    int questionYesNoCancel(QWidget *parent, const QString &caption, const QString &text, Icon icon) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                         const QString &defaultSuffix) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString folder(QWidget *parent, const QString &caption, const QString &dir) override;
    QString fileOrFolder(QWidget *parent, const QString &caption, const QString &dir) override;
    bool openPath(QWidget *parent, const QString &path) override;
    std::unique_ptr<Progress> progress(QWidget *parent, const QString &text, qint64 maximum) override;
    QString password(QWidget *parent, const QString &caption, const QString &text) override;
};

// The test double: answers come from a queue (bool for questions, int 1/0/-1 for
// Yes/No/Cancel questions, QString for file and folder dialogs); every call is recorded.
class ScriptedDialogs : public Dialogs
{
public:
    struct Record
    {
        QString kind; // "message", "question", "question3", "save", "open", "folder", "fileOrFolder",
                      // "openPath" (text: the path), "progress"
        QString caption;
        QString text;
        Icon icon = Icon::None;
        QString details; // what went under "Ayrıntılar"
        QString dir;     // what a file dialog proposed: a folder, or a file in one
    };

    QList<Record> records;
    QList<QVariant> answers;
    bool cancelProgress = false;
    // Runs at every step a long operation reports, in the middle of that operation.
    std::function<void(qint64)> onProgress;

    void message(QWidget *parent, const QString &caption, const QString &text, Icon icon) override;
    void detailedMessage(QWidget *parent, const QString &caption, const QString &text, const QString &details,
                         Icon icon) override;
    bool question(QWidget *parent, const QString &caption, const QString &text, Icon icon) override;
    // With no answer queued: Cancel.
    int questionYesNoCancel(QWidget *parent, const QString &caption, const QString &text, Icon icon) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                         const QString &defaultSuffix) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString folder(QWidget *parent, const QString &caption, const QString &dir) override;
    QString fileOrFolder(QWidget *parent, const QString &caption, const QString &dir) override;
    // Records the path; succeeds unless openPathFails is set.
    bool openPath(QWidget *parent, const QString &path) override;
    bool openPathFails = false;
    std::unique_ptr<Progress> progress(QWidget *parent, const QString &text, qint64 maximum) override;
    // Records kind "password"; answers a queued QString (none: cancelled).
    QString password(QWidget *parent, const QString &caption, const QString &text) override;

    // The texts of the messages and questions shown so far.
    QStringList texts() const;
    const Record *last() const { return records.isEmpty() ? nullptr : &records.last(); }

private:
    QVariant nextAnswer(const QVariant &fallback);
};

// Installs a ScriptedDialogs for a scope.
class ScopedScriptedDialogs : public ScriptedDialogs
{
public:
    ScopedScriptedDialogs() { Dialogs::setInstance(this); }
    ~ScopedScriptedDialogs() override { Dialogs::setInstance(nullptr); }
};

// Modal windows are opened through here, so tests can intercept them.
struct ModalOpener
{
    using Hook = std::function<int(QDialog *)>;
    static int exec(QDialog *dialog);
    static void setHook(Hook hook); // empty restores QDialog::exec
};

// Keyboard state the windows ask for; tests force it.
struct Keyboard
{
    static bool shiftHeld();
    static void setShiftOverride(int state); // -1 real state, 0 not held, 1 held
};

} // namespace kv::ui
