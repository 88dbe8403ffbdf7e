// The rich-text editor: its bar, its file commands, and its binding to the settings
// row of a real company database.

#include "TestSupport.h"

#include "data/ProgramFolder.h"
#include "data/datamodul.h"
#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"
#include "ui/Dialogs.h"
#include "ui/RichTextEditor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFontComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using kv::ui::RichTextEditor;

namespace {

// Compared whole with the text of the recorded question in newAsksAboutChanges, so it must match
// the editor's wording character for character.
const QString kQuestion = u"Yaptığınız değişiklikleri kaydetmek istiyor musunuz?"_s;
// Expected as the recorded text of both the save and the open dialog; the two share one filter.
const QString kFilter = u"Rich Text Files (*.RTF)|*.RTF"_s;

// A shown, active window with the editor, a strip above it and a line edit to move the focus to.
struct Form : QWidget
{
    // Stays empty until a test hands it to bindTabs(), which adds one tab for each entry of kTabs.
    QTabBar *strip;
    RichTextEditor *editor;
    // Moving the focus here is how a test leaves the editor, which makes a bound field write its
    // changes to the row.
    QLineEdit *away;

    // The form is the parent of all three widgets, so Qt deletes them together with a Form on the
    // stack.
    Form()
    {
        auto *l = new QVBoxLayout(this);
        strip = new QTabBar(this);
        editor = new RichTextEditor(this);
        away = new QLineEdit(this);
        l->addWidget(strip);
        l->addWidget(editor);
        l->addWidget(away);
        resize(700, 400);
    }
    // Tests that depend on focus need an active window. The wait gives up after a timeout and
    // returns false, so callers wrap it in QVERIFY.
    bool activate()
    {
        show();
        return QTest::qWaitForWindowActive(this);
    }
    QTextEdit *text() const { return editor->textEdit(); }
    QAction *act(RichTextEditor::Command c) const { return editor->action(c); }
    // Equal positions give a bare cursor with no selection. A paragraph break counts as one
    // position, so in "bir\niki" the second word starts at 4. textCursor() returns a copy, so
    // nothing moves until setTextCursor() hands it back.
    void select(int from, int to) const
    {
        QTextCursor c = text()->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        text()->setTextCursor(c);
    }
    void selectWord(const QString &word) const
    {
        const QTextCursor found = text()->document()->find(word);
        // find() returns a null cursor when there is no match. QVERIFY2 returns from this helper
        // only: the test is marked as failed, but its caller runs on.
        QVERIFY2(!found.isNull(), qPrintable(word));
        select(found.selectionStart(), found.selectionEnd());
    }
    // The format of the character at pos.
    QTextCharFormat at(int pos) const
    {
        QTextCursor c(text()->document());
        // charFormat() describes the character before the cursor, hence the step past it: at(4)
        // puts the cursor at 5 and reads character 4. Position pos + 1 must exist in the document.
        c.setPosition(pos + 1);
        return c.charFormat();
    }
    // Key presses carrying each character (keyClicks takes ASCII only).
    void type(const QString &keys)
    {
        // The editor must hold the focus before it can lose it, and the tests of writing to the
        // row rely on that loss. The keys go in at the cursor and replace any selection.
        text()->setFocus();
        for (const QChar ch : keys) {
            // Qt's key codes for printable ASCII equal the upper-case character, so 'a' (0x61)
            // becomes 0x41, Qt::Key_A. A letter such as 'ş' has no code in that range, so it goes
            // as Key_unknown and the event's text carries it.
            const auto key = ch.unicode() < 0x80 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Click, text(), key, QString(ch), Qt::NoModifier);
        }
    }
};

// Tests declare this before the Form, so the editor is destroyed first and its bound row is still
// there while that happens.
struct Company : kvtest::CompanyModule
{
    Company() { dm->Tbl_Tanimlar->open(); }
    kv::Dataset *row() const { return dm->Tbl_Tanimlar; }
    // Parses the column into a scratch document, so tests compare what a reader would see and not
    // the exact RTF the writer produced. It reads the row's current value, which includes edits
    // not yet posted.
    QString textOf(const QString &field) const
    {
        QTextDocument doc;
        kv::readRtf(row()->value(field).toString(), &doc);
        return doc.toPlainText();
    }
    // Posts, commits, and reads the row back from the database.
    void reread() const
    {
        // A row that is only being browsed has nothing to post. The close and open after the
        // commit make later checks read stored values instead of the dataset's own copy.
        if (row()->isEditing())
            row()->post();
        dm->Tr_Tanim.commitRetaining();
        row()->close();
        row()->open();
    }
};

// Each pair is a tab caption and the column it edits. The order is the tab index, and the tests
// use bare numbers: 0 is ALT_YAZI, 1 UST_YAZI, 2 UST_BILGI and 4 ON_YAZI, so reordering the list
// breaks them.
const QList<QPair<QString, QString>> kTabs = {
    {u"Teklif Özel Şartlar ve Açıklamalar"_s, u"ALT_YAZI"_s},
    {u"Üst Yazı"_s, u"UST_YAZI"_s},
    {u"Üst Bilgi"_s, u"UST_BILGI"_s},
    {u"Alt Bilgi"_s, u"ALT_BILGI"_s},
    {u"Ön Yazı"_s, u"ON_YAZI"_s},
};

// Goes through the same RTF writer as the program. The file is flushed and closed when f goes out
// of scope, so its content is complete by the time the caller gets the path back.
QString rtfFile(const QString &path, const QString &text)
{
    QTextDocument doc;
    doc.setPlainText(text);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(kv::writeRtf(&doc));
    return path;
}

} // namespace

// Qt Test runs the private slots in order of declaration, and a slot with a _data twin once for
// each row. Every test builds its own Form, so no editor state passes from one to the next; the
// clipboard and the ProgramFolder override are shared by the whole process.
class TestRichTextEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void characterButtonsToggleOnTheSelection_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("property");
        // The enumerators travel through the table as int; the test casts the command back before
        // looking up its action.
        QTest::newRow("bold") << int(RichTextEditor::Bold) << int(QTextFormat::FontWeight);
        QTest::newRow("italic") << int(RichTextEditor::Italic) << int(QTextFormat::FontItalic);
        QTest::newRow("underline") << int(RichTextEditor::Underline) << int(QTextFormat::TextUnderlineStyle);
    }
    void characterButtonsToggleOnTheSelection()
    {
        QFETCH(int, command);
        QFETCH(int, property);
        // Judges the visible effect and not one exact value: any weight from DemiBold up counts as
        // bold. A property that is neither weight nor italic falls through to underline.
        const auto has = [property](const QTextCharFormat &f) {
            return property == QTextFormat::FontWeight   ? f.fontWeight() >= QFont::DemiBold
                   : property == QTextFormat::FontItalic ? f.fontItalic()
                                                         : f.fontUnderline();
        };
        Form f;
        QVERIFY(f.activate());
        // Text without an RTF header is loaded as plain text. Here "iki" fills positions 4 to 6,
        // with spaces at 3 and 7.
        f.editor->setRtf(u"bir iki üç"_s);
        QAction *a = f.act(RichTextEditor::Command(command));
        f.select(4, 7);
        QVERIFY(!a->isChecked());

        a->trigger();
        QVERIFY(a->isChecked());
        QVERIFY(has(f.at(4)) && has(f.at(6)));
        // The spaces on both sides show that the format stopped at the edges of the selection.
        QVERIFY(!has(f.at(3)) && !has(f.at(7)));
        f.select(0, 1);
        QVERIFY(!a->isChecked()); // the bar follows the selection
        f.select(4, 7);
        QVERIFY(a->isChecked());

        a->trigger();
        QVERIFY(!a->isChecked());
        QVERIFY(!has(f.at(4)) && !has(f.at(6)));
    }

    void alignmentButtons()
    {
        Form f;
        QVERIFY(f.activate());
        f.editor->setRtf(u"{\\rtf1 birinci\\par ikinci\\par}"_s);
        // A block format is a copy, so the lambda fetches it anew after each command.
        const auto alignment = [&] { return f.text()->document()->firstBlock().blockFormat().alignment(); };
        const auto checked = [&] {
            return QList<bool>{f.act(RichTextEditor::AlignLeft)->isChecked(),
                               f.act(RichTextEditor::AlignCenter)->isChecked(),
                               f.act(RichTextEditor::AlignRight)->isChecked()};
        };
        // No selection is needed: alignment applies to the paragraph holding the cursor, here
        // "birinci".
        f.select(2, 2);
        QCOMPARE(checked(), (QList<bool>{true, false, false}));

        f.act(RichTextEditor::AlignCenter)->trigger();
        // The mask drops any vertical flags, so only the horizontal part is compared.
        QCOMPARE(alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(checked(), (QList<bool>{false, true, false}));
        // The second paragraph must stay as it was, since the cursor was only in the first.
        QVERIFY(!(f.text()->document()->findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHCenter));

        f.act(RichTextEditor::AlignCenter)->trigger(); // released: left
        QCOMPARE(alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        QCOMPARE(checked(), (QList<bool>{true, false, false}));

        f.act(RichTextEditor::AlignRight)->trigger();
        QCOMPARE(alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(checked(), (QList<bool>{false, false, true}));
        f.act(RichTextEditor::AlignLeft)->trigger();
        QCOMPARE(alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        f.act(RichTextEditor::AlignLeft)->trigger(); // pressing left again keeps left
        QCOMPARE(alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        QCOMPARE(checked(), (QList<bool>{true, false, false}));
    }

    void bulletsToggleAListOverTheSelectedParagraphs()
    {
        Form f;
        QVERIFY(f.activate());
        // "bir" takes positions 0 to 2, its paragraph break 3, and "iki" 4 to 6. The last \par
        // ends "üç" without adding an empty fourth paragraph, as the final text comparison shows.
        f.editor->setRtf(u"{\\rtf1 bir\\par iki\\par üç\\par}"_s);
        QTextDocument *doc = f.text()->document();
        f.select(1, 6); // "bir" and "iki"
        f.act(RichTextEditor::Bullets)->trigger();
        QTextList *list = doc->findBlockByNumber(0).textList();
        QVERIFY(list);
        QCOMPARE(list->format().style(), QTextListFormat::ListDisc);
        // The same pointer means both paragraphs belong to one list, not to two lists that look
        // alike.
        QCOMPARE(doc->findBlockByNumber(1).textList(), list);
        QCOMPARE(doc->findBlockByNumber(2).textList(), nullptr);
        QVERIFY(f.act(RichTextEditor::Bullets)->isChecked());
        // A bare cursor in the third paragraph, outside the list, must release the button.
        f.select(doc->findBlockByNumber(2).position(), doc->findBlockByNumber(2).position());
        QVERIFY(!f.act(RichTextEditor::Bullets)->isChecked());

        f.select(1, 6);
        f.act(RichTextEditor::Bullets)->trigger();
        QCOMPARE(doc->findBlockByNumber(0).textList(), nullptr);
        QCOMPARE(doc->findBlockByNumber(1).textList(), nullptr);
        QVERIFY(!f.act(RichTextEditor::Bullets)->isChecked());
        // Bullets are paragraph formatting, so switching them on and off leaves no characters
        // behind.
        QCOMPARE(doc->toPlainText(), u"bir\niki\nüç"_s);
    }

    void sizeAndFontApplyToTheSelection()
    {
        Form f;
        QVERIFY(f.activate());
        QStringList sizes;
        for (int i = 0; i < f.editor->sizeBox()->count(); ++i)
            sizes << f.editor->sizeBox()->itemText(i);
        // Compares the whole list, so an added, missing or reordered size fails here.
        QCOMPARE(sizes,
                 (QStringList{u"8"_s, u"9"_s, u"10"_s, u"11"_s, u"12"_s, u"14"_s, u"16"_s, u"18"_s, u"20"_s,
                              u"22"_s, u"24"_s, u"26"_s, u"28"_s, u"36"_s, u"48"_s, u"72"_s}));

        // \fs counts half points, so \fs24 is 12 pt, the size expected for the untouched "bir".
        f.editor->setRtf(u"{\\rtf1\\fs24 bir iki}"_s);
        f.select(4, 7);
        QLineEdit *size = f.editor->sizeBox()->lineEdit();
        size->setFocus();
        size->selectAll();
        // The box takes a comma as decimal separator: "10,5" becomes 10.5 pt once Return is
        // pressed. The focus is now in the box, yet the size must still reach the selection made
        // in the text.
        QTest::keyClicks(size, u"10,5"_s);
        QTest::keyClick(size, Qt::Key_Return);
        QCOMPARE(f.at(4).fontPointSize(), 10.5);
        QCOMPARE(f.at(0).fontPointSize(), 12.0);

        f.select(4, 7);
        // Emitting the signal does not change the box by itself, so the "36" checked below has to
        // come from the editor's reaction to it.
        f.editor->sizeBox()->textActivated(u"36"_s); // chosen from the list
        QCOMPARE(f.at(5).fontPointSize(), 36.0);
        QCOMPARE(f.editor->sizeBox()->currentText(), u"36"_s);

        QFontComboBox *fonts = f.editor->fontBox();
        // A family the set-up scripts install (fonts-liberation2) and that no alias
        // resolves to another name, whatever else the machine has.
        const QString family = u"Liberation Serif"_s;
        QVERIFY2(fonts->findText(family) >= 0, "fonts-liberation2 is not installed");
        f.select(4, 7);
        fonts->setCurrentFont(QFont(family));
        QCOMPARE(f.at(4).fontFamilies().toStringList().value(0), family);
        QVERIFY(f.at(0).fontFamilies().toStringList().value(0) != family);
        // With nothing selected, the font name applies to the next typed character, so the "x"
        // inserted at position 0 carries it.
        f.select(0, 0);
        f.editor->setFontName(u"Times New Roman"_s);
        QTest::keyClicks(f.text(), u"x"_s);
        QCOMPARE(f.at(0).fontFamilies().toStringList().value(0), u"Times New Roman"_s);
        QCOMPARE(fonts->currentText(), u"Times New Roman"_s); // shown even when not installed
    }

    void colourComesFromTheChooser()
    {
        Form f;
        QVERIFY(f.activate());
        // The colour table's first entry is left empty and means the automatic colour, so \cf1 is
        // the red one. Of the two spaces after \cf0, the first ends the control word and the
        // second is text.
        f.editor->setRtf(u"{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf1 kırmızı\\cf0  düz}"_s);
        QList<QColor> initial;
        QColor answer = QColor(u"#0000c0"_s);
        // Captures answer by reference, so the same chooser can later play a cancelled dialog. The
        // colour it is given is recorded to prove that the dialog starts from the selection's own
        // colour.
        f.editor->setColorChooser([&](QWidget *, const QColor &c) {
            initial << c;
            return answer;
        });
        f.select(0, 3);
        f.act(RichTextEditor::Color)->trigger();
        QCOMPARE(initial.value(0), QColor(u"#ff0000"_s));
        QCOMPARE(f.at(0).foreground().color(), QColor(u"#0000c0"_s));
        // Character 3 belongs to the same red word but lies just past the selection, so it keeps
        // its colour.
        QCOMPARE(f.at(3).foreground().color(), QColor(u"#ff0000"_s));

        // An invalid QColor stands for cancelling, and the blue set before must survive it.
        answer = QColor(); // cancelled
        f.select(0, 3);
        f.act(RichTextEditor::Color)->trigger();
        QCOMPARE(f.at(0).foreground().color(), QColor(u"#0000c0"_s));
    }

    void undoCopyAndCutAreEnabledOnlyWhenPossible()
    {
        Form f;
        QVERIFY(f.activate());
        f.editor->setRtf(u"merhaba dünya"_s);
        QAction *undo = f.act(RichTextEditor::Undo), *copy = f.act(RichTextEditor::Copy),
                *cut = f.act(RichTextEditor::Cut), *paste = f.act(RichTextEditor::Paste);
        // Loading a text must not itself count as a step that can be undone.
        QVERIFY(!undo->isEnabled());
        QVERIFY(!copy->isEnabled());
        QVERIFY(!cut->isEnabled());

        f.select(0, 7);
        QVERIFY(copy->isEnabled() && cut->isEnabled());
        copy->trigger();
        QCOMPARE(QApplication::clipboard()->text(), u"merhaba"_s);
        f.select(3, 3);
        QVERIFY(!copy->isEnabled() && !cut->isEnabled());

        // "dünya" fills positions 8 to 12. Cutting it leaves "merhaba " with its trailing space,
        // and pasting at 0 then gives "dünyamerhaba ".
        f.select(8, 13);
        cut->trigger();
        QCOMPARE(f.text()->toPlainText(), u"merhaba "_s);
        QVERIFY(undo->isEnabled());
        f.select(0, 0);
        paste->trigger();
        QCOMPARE(f.text()->toPlainText(), u"dünyamerhaba "_s);

        // The first undo takes back the paste and the second the cut. Copying added no step, so
        // undo is then exhausted and its action disabled.
        undo->trigger();
        undo->trigger();
        QCOMPARE(f.text()->toPlainText(), u"merhaba dünya"_s);
        QVERIFY(!undo->isEnabled());
    }

    void barFollowsTheSelectionWithoutChangingTheText_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QList<bool>>("buttons"); // bold italic underline bullets left centre right
        QTest::newRow("plain") << u"normal"_s << u"Arial"_s << u"10"_s
                               << QList<bool>{false, false, false, false, true, false, false};
        QTest::newRow("styled") << u"fancy"_s << u"Courier New"_s << u"14"_s
                                << QList<bool>{true, true, true, false, true, false, false};
        // \fs21 is 10.5 pt, which the size box must show with a comma.
        QTest::newRow("half point") << u"small"_s << u"Arial"_s << u"10,5"_s
                                    << QList<bool>{false, false, false, false, true, false, false};
        QTest::newRow("centred") << u"ortada"_s << u"Arial"_s << u"12"_s
                                 << QList<bool>{false, false, false, false, false, true, false};
        QTest::newRow("right") << u"sağda"_s << u"Arial"_s << u"12"_s
                               << QList<bool>{false, false, false, false, false, false, true};
        QTest::newRow("bullet") << u"madde"_s << u"Arial"_s << u"12"_s
                                << QList<bool>{false, false, false, true, true, false, false};
    }
    void barFollowsTheSelectionWithoutChangingTheText()
    {
        QFETCH(QString, word);
        QFETCH(QString, family);
        QFETCH(QString, size);
        QFETCH(QList<bool>, buttons);
        Form f;
        QVERIFY(f.activate());
        // \plain resets the character format, so "small" is back in Arial without bold, italic or
        // underline. \pard resets the paragraph before each new alignment. The \pntext group holds
        // a ready-made bullet for readers without list support, while the \pn group describes the
        // actual list.
        f.editor->setRtf(
            u"{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl;\\red255\\green0\\blue0;}"
            "\\f0\\fs20 normal \\f1\\fs28\\b\\i\\ul\\cf1 fancy\\plain\\fs21  small\\par"
            "\\pard\\qc\\fs24 ortada\\par\\pard\\qr sağda\\par"
            "\\pard{\\pntext\\'95\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'95}}\\fi-360\\li720 madde\\par}"_s);
        // Taken before the selection moves. Filling the font and size boxes for a new selection
        // could fire their change signals and format the text; the unchanged RTF and modified flag
        // at the end prove it did not.
        const QByteArray before = f.editor->rtf();
        f.selectWord(word);
        QCOMPARE(f.editor->fontBox()->currentText(), family);
        QCOMPARE(f.editor->sizeBox()->currentText(), size);
        // Must keep the order of the "buttons" column, since the two lists are compared position
        // by position.
        const QList<RichTextEditor::Command> commands = {
            RichTextEditor::Bold,      RichTextEditor::Italic,    RichTextEditor::Underline,
            RichTextEditor::Bullets,   RichTextEditor::AlignLeft, RichTextEditor::AlignCenter,
            RichTextEditor::AlignRight};
        QList<bool> shown;
        for (const auto c : commands)
            shown << f.act(c)->isChecked();
        QCOMPARE(shown, buttons);
        QVERIFY(!f.editor->isModified());
        QCOMPARE(f.editor->rtf(), before);
    }

    void newAsksAboutChanges_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("emptied");
        QTest::addColumn<QString>("inFile");
        // The answers are 1 for yes, 0 for no and -1 for cancel. Yes and no both empty the editor,
        // but only yes puts the new text in the file first.
        QTest::newRow("yes saves first") << 1 << true << u"değişti"_s;
        QTest::newRow("no drops the changes") << 0 << true << u"ilk"_s;
        QTest::newRow("cancel stops") << -1 << false << u"ilk"_s;
    }
    void newAsksAboutChanges()
    {
        QFETCH(int, answer);
        QFETCH(bool, emptied);
        QFETCH(QString, inFile);
        QTemporaryDir dir;
        const QString path = rtfFile(dir.filePath(u"metin.rtf"_s), u"ilk"_s);
        kv::ui::ScopedScriptedDialogs dialogs;
        Form f;
        QVERIFY(f.activate());
        // One answer list feeds every kind of dialog: a path for a file dialog, a number for a
        // question.
        dialogs.answers = {path};
        QVERIFY(f.editor->openFile());
        QCOMPARE(f.editor->fileName(), path);
        QVERIFY(dialogs.records.size() == 1);

        // Typing over the full selection replaces "ilk" with "değişti" and marks the document as
        // modified, which is what brings up the question.
        f.text()->selectAll();
        f.type(u"değişti"_s);
        dialogs.answers = {answer};
        QCOMPARE(f.editor->newFile(), answer >= 0);
        QCOMPARE(dialogs.records.size(), 2); // no file dialog: the name is known
        QCOMPARE(dialogs.records.last().kind, u"question3"_s);
        QCOMPARE(dialogs.records.last().caption, path);
        QCOMPARE(dialogs.records.last().text, kQuestion);
        QCOMPARE(f.text()->toPlainText().isEmpty(), emptied);
        // Cancelling keeps the file name along with the text; otherwise the name is cleared, so a
        // later save cannot land in the old file.
        QCOMPARE(f.editor->fileName().isEmpty(), emptied);
        // A file that cannot be read gives empty bytes, which match none of the rows because each
        // expects some text.
        QCOMPARE(kv::rtfToPlainText([&] {
                     QFile file(path);
                     return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
                 }()),
                 inFile);
    }

    void newWithoutChangesAsksNothingAndYesStopsWhenTheSaveIsCancelled()
    {
        kv::ui::ScopedScriptedDialogs dialogs;
        Form f;
        QVERIFY(f.activate());
        f.editor->setRtf(u"yüklendi"_s);
        QVERIFY(f.editor->newFile());
        QVERIFY(dialogs.records.isEmpty());
        QVERIFY(f.text()->toPlainText().isEmpty());

        f.type(u"yeni yazı"_s);
        // The text has no file name yet, so saying yes leads to the save dialog. When that is
        // cancelled, newFile() must return false and keep the text, or unsaved work would be lost.
        dialogs.answers = {1, QString()}; // yes, then the save dialog is cancelled
        QVERIFY(!f.editor->newFile());
        QCOMPARE(dialogs.records.size(), 2);
        QCOMPARE(dialogs.records.last().kind, u"save"_s);
        QCOMPARE(f.text()->toPlainText(), u"yeni yazı"_s);
    }

    void saveAndOpenKeepTheTextAndItsFormatting()
    {
        QTemporaryDir dir;
        kv::ProgramFolder::setOverride(dir.path());
        kv::ui::ScopedScriptedDialogs dialogs;
        Form f;
        QVERIFY(f.activate());
        f.editor->setRtf(
            u"{\\rtf1\\ansi\\ansicpg1254 {\\b Kal\\'fdn}  \\'dcst yaz\\'fd \\u945?\\par\\qc Orta\\par}"_s);
        const QString path = dir.filePath(u"kayit.RTF"_s);
        dialogs.answers = {path};
        QVERIFY(f.editor->saveFile());
        QCOMPARE(dialogs.records.size(), 1);
        QCOMPARE(dialogs.records.first().kind, u"save"_s);
        QCOMPARE(dialogs.records.first().text, kFilter);
        QCOMPARE(f.editor->fileName(), path);
        QVERIFY(!f.editor->isModified());

        f.type(u"!"_s);
        QVERIFY(f.editor->saveFile()); // the name is known: no dialog
        QCOMPARE(dialogs.records.size(), 1);

        // Empties the editor, so the text checked below can only have come from the file.
        f.editor->setRtf(QString());
        dialogs.answers = {path};
        QVERIFY(f.editor->openFile());
        QCOMPARE(dialogs.records.last().kind, u"open"_s);
        QCOMPARE(dialogs.records.last().text, kFilter);
        QCOMPARE(f.text()->toPlainText(), u"!Kalın  Üst yazı α\nOrta"_s);
        // The "!" typed at the start moved everything along by one, so the bold K is now character
        // 1.
        QVERIFY(f.at(1).fontWeight() >= QFont::DemiBold);
        QCOMPARE(f.text()->document()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
        QCOMPARE(f.editor->fileName(), path);
        // The override is static and outlives this test, while the temporary folder is removed
        // with dir.
        kv::ProgramFolder::setOverride(QString());
    }

    void tabsEditOnlyTheirOwnColumn()
    {
        Company c;
        Form f;
        f.editor->bindTabs(f.strip, c.row(), kTabs);
        QVERIFY(f.activate());
        QCOMPARE(f.strip->count(), 5);
        QCOMPARE(f.strip->tabText(1), u"Üst Yazı"_s);
        QCOMPARE(f.strip->currentIndex(), 0);
        QCOMPARE(f.editor->field(), u"ALT_YAZI"_s);

        f.type(u"Özel şartlar: peşin ödeme"_s);
        // Changing the tab has to write the old column before it loads the next one; otherwise the
        // text would be lost or end up under UST_YAZI.
        f.strip->setCurrentIndex(1);
        QCOMPARE(c.textOf(u"ALT_YAZI"_s), u"Özel şartlar: peşin ödeme"_s);
        QVERIFY(f.text()->toPlainText().isEmpty());

        f.type(u"Sayın yetkili"_s);
        f.strip->setCurrentIndex(0);
        QCOMPARE(f.text()->toPlainText(), u"Özel şartlar: peşin ödeme"_s);
        QCOMPARE(c.textOf(u"UST_YAZI"_s), u"Sayın yetkili"_s);

        // Leaves for a tab that is never typed in, so the loop below also checks that merely
        // showing a column does not write to it.
        f.strip->setCurrentIndex(4);
        c.reread();
        QCOMPARE(c.textOf(u"ALT_YAZI"_s), u"Özel şartlar: peşin ödeme"_s);
        QCOMPARE(c.textOf(u"UST_YAZI"_s), u"Sayın yetkili"_s);
        // Untouched columns must stay NULL; an empty RTF document written there would fail this.
        for (const QString &other : {u"UST_BILGI"_s, u"ALT_BILGI"_s, u"ON_YAZI"_s})
            QVERIFY2(c.row()->value(other).isNull(), qPrintable(other));
    }

    void aLoadedFileReplacesOnlyTheShownColumn()
    {
        Company c;
        // One column is stored as RTF and the other as plain text, because the editor has to show
        // both kinds.
        c.row()->setValue(u"ALT_YAZI"_s, u"{\\rtf1\\ansi Özel şartlar}"_s);
        c.row()->setValue(u"UST_BILGI"_s, u"Düz üst bilgi"_s);
        c.reread();
        QTemporaryDir dir;
        const QString path = rtfFile(dir.filePath(u"ust.rtf"_s), u"Sayın yetkili, teklifimizi sunarız."_s);
        kv::ui::ScopedScriptedDialogs dialogs;
        Form f;
        f.editor->bindTabs(f.strip, c.row(), kTabs);
        QVERIFY(f.activate());
        QCOMPARE(f.text()->toPlainText(), u"Özel şartlar"_s);
        f.strip->setCurrentIndex(2);
        QCOMPARE(f.text()->toPlainText(), u"Düz üst bilgi"_s);

        f.strip->setCurrentIndex(1);
        dialogs.answers = {path};
        f.act(RichTextEditor::Open)->trigger();
        QCOMPARE(f.text()->toPlainText(), u"Sayın yetkili, teklifimizi sunarız."_s);
        // Neither the focus nor the tab has changed since the file was opened, so the loaded text
        // must reach the row without the editor being left.
        c.reread();
        QCOMPARE(c.textOf(u"UST_YAZI"_s), u"Sayın yetkili, teklifimizi sunarız."_s);
        QCOMPARE(c.textOf(u"ALT_YAZI"_s), u"Özel şartlar"_s);
        // Compares the raw value, because textOf() would hide a conversion to RTF. The tab was
        // shown but not edited, so the plain string must survive as it was.
        QCOMPARE(c.row()->value(u"UST_BILGI"_s).toString(), u"Düz üst bilgi"_s); // not rewritten
        for (const QString &other : {u"ALT_BILGI"_s, u"ON_YAZI"_s})
            QVERIFY2(c.row()->value(other).isNull(), qPrintable(other));
    }

    void leavingWritesOnlyChangesAndACancelledRowShowsItsTextAgain()
    {
        Company c;
        kv::ui::ScopedScriptedDialogs dialogs;
        c.row()->setValue(u"ON_YAZI"_s, u"{\\rtf1\\ansi\\ansicpg1254 kay\\'fdtl\\'fd}"_s);
        c.reread();
        Form f;
        f.editor->bindField(c.row(), u"ON_YAZI"_s);
        QVERIFY(f.activate());
        QCOMPARE(f.text()->toPlainText(), u"kayıtlı"_s);

        // Entering and leaving without typing must not put the row into edit mode, or just looking
        // at a record would leave a change to post.
        f.text()->setFocus();
        f.away->setFocus();
        QCOMPARE(c.row()->state(), kv::Dataset::State::Browse);

        f.text()->moveCursor(QTextCursor::End);
        f.type(u" yazı"_s);
        f.away->setFocus();
        // Leaving writes the text to the row but does not post it, so the change can still be
        // cancelled.
        QCOMPARE(c.row()->state(), kv::Dataset::State::Edit);
        QCOMPARE(c.textOf(u"ON_YAZI"_s), u"kayıtlı yazı"_s);
        QVERIFY(kv::isRtf(c.row()->value(u"ON_YAZI"_s).toString().toLatin1()));

        // Cancelling brings back the stored value, and the editor must reload it even though the
        // focus is elsewhere.
        c.row()->cancel();
        QCOMPARE(f.text()->toPlainText(), u"kayıtlı"_s);

        QVERIFY(f.editor->newFile()); // unchanged text: no question, the column is emptied at once
        QVERIFY(dialogs.records.isEmpty());
        // Emptying stores NULL and not an empty RTF document. As with typed text, the row is left
        // in edit mode for its owner to post or cancel.
        QVERIFY(c.row()->value(u"ON_YAZI"_s).isNull());
        QCOMPARE(c.row()->state(), kv::Dataset::State::Edit);
    }
};

// Creates the QApplication that widgets need, then runs the slots. The .moc include after it is
// required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestRichTextEditor)
#include "test_richtexteditor.moc"
