/*
 * Shows the program's message boxes, questions, file pickers and progress bars through one
 * replaceable object, so calling code need not know whether a person or a script answers.
 * Dialogs::instance() hands out the Qt implementation until setInstance() puts another object in
 * its place. QtDialogs blocks in a modal dialog and returns the choice; ScriptedDialogs shows
 * nothing, notes each call in records and takes replies from one queue, answers. ModalOpener and
 * Keyboard offer the same kind of substitution for other dialogs and for the Shift key. The
 * replacements are held in file-wide variables, so they stay in force for the whole process until
 * they are reset.
 */
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kv::ui {

namespace {
// Not owned. Null selects the Qt dialogs.
Dialogs *g_instance = nullptr;
ModalOpener::Hook g_hook;
// -1 asks the real keyboard, 1 means held, and 0 or another positive value means not held.
int g_shift = -1;

// The switch has no default branch, which lets a compiler warn when a new Icon value is left
// unmapped. None ends up at the NoIcon return.
QMessageBox::Icon toQt(Icon icon)
{
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// QProgressDialog counts in int while callers count in qint64, so the maximum and each value are
// divided by the same scale. A maximum of 2,500,000 gives scale 3 and a bar of 833,333 steps; up
// to 1,000,000 the scale is 1 and values pass unchanged.
class QtProgress : public Progress
{
public:
    QtProgress(QWidget *parent, const QString &text, qint64 maximum)
        : m_scale(maximum > 1000000 ? maximum / 1000000 + 1 : 1),
          m_dialog(text, u"İptal"_s, 0, static_cast<int>(maximum / m_scale), parent)
    {
        m_dialog.setWindowTitle(u"Lütfen bekleyiniz"_s);
        m_dialog.setWindowModality(Qt::WindowModal);
        // Work that ends within 400 ms passes without a dialog flashing up.
        m_dialog.setMinimumDuration(400);
        m_dialog.setValue(0);
    }
    // On a modal progress dialog setValue also processes pending events. That is how a click on
    // the cancel button gets through during a long loop, so callers have to keep calling this for
    // cancelled() to change.
    void setValue(qint64 value) override { m_dialog.setValue(static_cast<int>(value / m_scale)); }
    bool cancelled() const override { return m_dialog.wasCanceled(); }

private:
    // Must stay declared before m_dialog: members are initialised in declaration order, and the
    // dialog's maximum is computed from the scale.
    qint64 m_scale;
    QProgressDialog m_dialog;
};

// The cancel answer is fixed at construction, so cancelled() gives the same reply from the first
// step on. Values reach the callback unscaled.
class NoProgress : public Progress
{
public:
    NoProgress(bool cancel, std::function<void(qint64)> step) : m_cancel(cancel), m_step(std::move(step)) {}
    void setValue(qint64 value) override
    {
        if (m_step)
            m_step(value);
    }
    bool cancelled() const override { return m_cancel; }

private:
    bool m_cancel;
    std::function<void(qint64)> m_step;
};
} // namespace

// The Qt object is built on the first call and lives until the program ends, even while a
// replacement is set.
Dialogs &Dialogs::instance()
{
    static QtDialogs real;
    return g_instance ? *g_instance : real;
}

// The caller keeps ownership and must keep the object alive while it is set; passing null brings
// the Qt dialogs back.
void Dialogs::setInstance(Dialogs *dialogs) { g_instance = dialogs; }

// Turns pairs of "description|patterns" into Qt's filter list. "Excel|*.xls;*.xlsx|Hepsi
// (*.*)|*.*" becomes "Excel (*.xls *.xlsx);;Hepsi (*.*)": the second description already has a
// parenthesis, so it is kept as it is. A last part without a partner is dropped.
QString Dialogs::qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString desc = parts[i].trimmed();
        const QString pattern = parts[i + 1].trimmed().replace(u';', u' ');
        out << (desc.contains(u'(') ? desc : desc + u" (" + pattern + u')');
    }
    // Text without any '|' forms no pair and is passed on unchanged, so a filter already in Qt's
    // form works too.
    if (out.isEmpty() && !filter.isEmpty())
        out << filter;
    return out.join(u";;"_s);
}

void QtDialogs::message(QWidget *parent, const QString &caption, const QString &text, Icon icon)
{
    QMessageBox box(toQt(icon), caption, text, QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(u"Tamam"_s);
    box.exec();
}

void QtDialogs::detailedMessage(QWidget *parent, const QString &caption, const QString &text,
                                const QString &details, Icon icon)
{
    // Without details there is nothing to unfold, so the plain box is used.
    if (details.isEmpty()) {
        message(parent, caption, text, icon);
        return;
    }
    QDialog box(parent);
    box.setWindowTitle(caption);
    auto *layout = new QGridLayout(&box);
    auto *picture = new QLabel(&box);
    const QMessageBox::Icon qtIcon = toQt(icon);
    if (qtIcon != QMessageBox::NoIcon)
        picture->setPixmap(QMessageBox::standardIcon(qtIcon));
    auto *label = new QLabel(text, &box);
    label->setWordWrap(true);
    label->setMinimumWidth(360);
    auto *more = new QPlainTextEdit(details, &box);
    more->setReadOnly(true);
    more->setVisible(false);
    more->setMinimumSize(480, 140);
    auto *buttons = new QDialogButtonBox(&box);
    buttons->addButton(u"Tamam"_s, QDialogButtonBox::AcceptRole)->setDefault(true);
    // The action role neither accepts nor rejects, so pressing this button leaves the box open and
    // only shows or hides the details.
    auto *toggle = buttons->addButton(u"Ayrıntılar"_s, QDialogButtonBox::ActionRole);
    toggle->setCheckable(true);
    // Otherwise this button would become the default one when focused, and Enter would unfold the
    // details instead of closing the box.
    toggle->setAutoDefault(false);
    QObject::connect(toggle, &QPushButton::toggled, more, &QWidget::setVisible);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    layout->addWidget(picture, 0, 0, Qt::AlignTop);
    layout->addWidget(label, 0, 1);
    layout->addWidget(more, 1, 0, 1, 2);
    layout->addWidget(buttons, 2, 0, 1, 2);
    box.exec();
}

bool QtDialogs::question(QWidget *parent, const QString &caption, const QString &text, Icon icon)
{
    QMessageBox box(toQt(icon), caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(u"Evet"_s);
    box.button(QMessageBox::No)->setText(u"Hayır"_s);
    box.setDefaultButton(QMessageBox::Yes);
    // Closing the box by other means than Yes counts as No.
    return box.exec() == QMessageBox::Yes;
}

// Returns 1 for Yes, 0 for No and -1 for Cancel. Escape and the window's close button are tied to
// Cancel, so they give -1 as well.
int QtDialogs::questionYesNoCancel(QWidget *parent, const QString &caption, const QString &text, Icon icon)
{
    QMessageBox box(toQt(icon), caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    parent);
    box.button(QMessageBox::Yes)->setText(u"Evet"_s);
    box.button(QMessageBox::No)->setText(u"Hayır"_s);
    box.button(QMessageBox::Cancel)->setText(u"İptal"_s);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return 1;
    case QMessageBox::No:
        return 0;
    default:
        return -1;
    }
}

QString QtDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                                const QString &defaultSuffix)
{
    // A dialog object is used here instead of the static helper because the default suffix, added
    // to a name typed without one, can only be set on an object.
    QFileDialog d(parent, caption.isEmpty() ? u"Kaydet"_s : caption, dir, qtFilter(filter));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(defaultSuffix);
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first() : QString();
}

QString QtDialogs::openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption.isEmpty() ? u"Aç"_s : caption, dir, qtFilter(filter));
}

QString QtDialogs::folder(QWidget *parent, const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(parent, caption.isEmpty() ? u"Klasör Seçiniz"_s : caption, dir);
}

QString QtDialogs::fileOrFolder(QWidget *parent, const QString &caption, const QString &dir)
{
    // The file dialogs pick either files or folders; this one takes whichever is chosen.
    QDialog box(parent);
    box.setWindowTitle(caption);
    box.resize(640, 440);
    auto *model = new QFileSystemModel(&box);
    model->setRootPath(QDir::rootPath());
    model->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::AllDirs);
    auto *tree = new QTreeView(&box);
    tree->setModel(model);
    tree->setColumnWidth(0, 320);
    // An empty dir starts at the home folder. A path the model cannot find gives an invalid index,
    // so nothing is preselected.
    const QModelIndex start = model->index(dir.isEmpty() ? QDir::homePath() : dir);
    tree->setCurrentIndex(start);
    tree->scrollTo(start);
    auto *buttons = new QDialogButtonBox(&box);
    buttons->addButton(u"Seç"_s, QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(u"İptal"_s, QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    // Double-clicking a file chooses it at once; on a folder the tree keeps its usual expanding,
    // and the folder is chosen with the button.
    QObject::connect(tree, &QTreeView::doubleClicked, &box, [&box, model](const QModelIndex &i) {
        if (!model->isDir(i))
            box.accept();
    });
    auto *layout = new QVBoxLayout(&box);
    layout->addWidget(tree);
    layout->addWidget(buttons);
    // Cancelling and accepting with nothing selected both return an empty string.
    if (box.exec() != QDialog::Accepted || !tree->currentIndex().isValid())
        return {};
    return model->filePath(tree->currentIndex());
}

bool QtDialogs::openPath(QWidget *, const QString &path)
{
    // fromLocalFile makes a file URL of the path, so a drive letter is not taken for a URL scheme.
    // The result tells whether the desktop took the request, not what the opened program did with
    // it.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// The caller owns the result; destroying it removes the dialog.
std::unique_ptr<Progress> QtDialogs::progress(QWidget *parent, const QString &text, qint64 maximum)
{
    return std::make_unique<QtProgress>(parent, text, maximum);
}

// The different kinds of question share this one queue, so answers must be listed in the order the
// calls come. With answers {true, 1}, a question() gets true and a following questionYesNoCancel()
// gets 1; after that the fallbacks apply.
QVariant ScriptedDialogs::nextAnswer(const QVariant &fallback)
{
    return answers.isEmpty() ? fallback : answers.takeFirst();
}

void ScriptedDialogs::message(QWidget *, const QString &caption, const QString &text, Icon icon)
{
    records << Record{u"message"_s, caption, text, icon};
}

void ScriptedDialogs::detailedMessage(QWidget *, const QString &caption, const QString &text,
                                      const QString &details, Icon icon)
{
    // Stored under the same kind as a plain message, so texts() lists it too.
    records << Record{u"message"_s, caption, text, icon, details};
}

bool ScriptedDialogs::question(QWidget *, const QString &caption, const QString &text, Icon icon)
{
    records << Record{u"question"_s, caption, text, icon};
    return nextAnswer(false).toBool();
}

int ScriptedDialogs::questionYesNoCancel(QWidget *, const QString &caption, const QString &text, Icon icon)
{
    records << Record{u"question3"_s, caption, text, icon};
    // With no answer left the result is -1, the same as Cancel.
    return nextAnswer(-1).toInt();
}

QString ScriptedDialogs::saveFileName(QWidget *, const QString &caption, const QString &dir, const QString &filter,
                                      const QString &)
{
    // The filter is stored as the caller wrote it, without going through qtFilter(), in the place
    // where message() puts its text.
    records << Record{u"save"_s, caption, filter, Icon::None, QString(), dir};
    return nextAnswer(QString()).toString();
}

QString ScriptedDialogs::openFileName(QWidget *, const QString &caption, const QString &, const QString &filter)
{
    records << Record{u"open"_s, caption, filter, Icon::None};
    return nextAnswer(QString()).toString();
}

QString ScriptedDialogs::folder(QWidget *, const QString &caption, const QString &)
{
    records << Record{u"folder"_s, caption, QString(), Icon::None};
    return nextAnswer(QString()).toString();
}

QString ScriptedDialogs::password(QWidget *, const QString &caption, const QString &text)
{
    records << Record{u"password"_s, caption, text, Icon::None};
    return nextAnswer(QString()).toString();
}

// Cancelling and confirming an empty field both give an empty string, so callers cannot tell them
// apart by the result.
QString QtDialogs::password(QWidget *parent, const QString &caption, const QString &text)
{
    QInputDialog box(parent);
    box.setWindowTitle(caption);
    box.setLabelText(text);
    box.setTextEchoMode(QLineEdit::Password);
    box.setOkButtonText(u"&Tamam"_s);
    box.setCancelButtonText(u"İ&ptal"_s);
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

QString ScriptedDialogs::fileOrFolder(QWidget *, const QString &caption, const QString &)
{
    records << Record{u"fileOrFolder"_s, caption, QString(), Icon::None};
    return nextAnswer(QString()).toString();
}

// Opens nothing and takes no answer from the queue; openPathFails decides the result.
bool ScriptedDialogs::openPath(QWidget *, const QString &path)
{
    records << Record{u"openPath"_s, QString(), path, Icon::None};
    return !openPathFails;
}

std::unique_ptr<Progress> ScriptedDialogs::progress(QWidget *, const QString &text, qint64)
{
    records << Record{u"progress"_s, QString(), text, Icon::None};
    // The cancel flag is handed over here, so set it before the work asks for its progress object.
    return std::make_unique<NoProgress>(cancelProgress, onProgress);
}

// Texts of messages and questions in call order. File, folder, password and progress records are
// left out.
QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const Record &r : records)
        if (r.kind == u"message"_s || r.kind == u"question"_s || r.kind == u"question3"_s)
            out << r.text;
    return out;
}

// A set hook replaces the modal loop entirely, and its return value stands for the dialog's result
// code.
int ModalOpener::exec(QDialog *dialog)
{
    if (g_hook)
        return g_hook(dialog);
    return dialog->exec();
}

void ModalOpener::setHook(Hook hook) { g_hook = std::move(hook); }

bool Keyboard::shiftHeld()
{
    if (g_shift >= 0)
        return g_shift == 1;
    // Asks the window system for the keys held at this moment, rather than the state at the last
    // event handled.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

void Keyboard::setShiftOverride(int state) { g_shift = state; }

} // namespace kv::ui
