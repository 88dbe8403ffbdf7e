// Editors bound to the data module's datasets over a real, empty company database.

#include "TestSupport.h"

#include "data/DisplayStyles.h"
#include "data/datamodul.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"
#include "ui/Regional.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QDir>
#include <QAbstractFileIconProvider>
#include <QFileInfo>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using kv::ui::DateEdit;
using kv::ui::FieldBinder;
using kv::ui::NumberEdit;
using kv::ui::PhoneEdit;

namespace {

// Checks the link between form editors and dataset fields in both directions, against a temporary
// company database. A test fills a row, attaches editors through a FieldBinder, then either moves
// or changes the dataset and looks at the editors, or sends keystrokes and looks at the row.
// Company supplies the data module and the write-and-reopen check, Form the window and the focus
// changes that finish an edit, and typeOver the typing. Where focus matters, the form must be
// active before typing starts, because losing focus is one of the ways a typed value reaches the
// row. The parsing and formatting functions are also tested directly, without a database.
struct Company : kvtest::CompanyModule
{
    // Posts, commits, and reads the row back from the database.
    static bool reread(kv::Dataset *ds, fb::Transaction &tr)
    {
        // The key is read first, because closing the dataset loses the current row. The dataset
        // passed in must have an ID field.
        const QVariant id = ds->value(u"ID"_s);
        // Some callers come here after a refused or blocked edit, with the row still in Browse, so
        // post has to accept a row without changes.
        ds->post();
        // The caller has to pass the transaction that this dataset writes in, such as Tr_Kart for
        // Tbl_Cari_Kart. Retaining keeps the transaction usable after the commit, so the dataset
        // can be opened again straight away.
        tr.commitRetaining();
        ds->close();
        ds->open();
        // False means the row did not come back, which the callers turn into a test failure. On
        // success the bound editors stand on the same row as before, now filled from the new read.
        return ds->locate(u"ID"_s, id);
    }
};

// A shown, active window holding the editors, with one unbound editor to move the focus to.
struct Form : QWidget
{
    QLineEdit *away;

    Form()
    {
        // The layout attaches itself to the form through its parent argument. It has to exist
        // before the first add, which puts its widget into layout().
        new QVBoxLayout(this);
        away = add<QLineEdit>();
    }
    // The form is the parent and deletes the editor. Tests declare the Form before the
    // FieldBinder, so the binder is destroyed first, while its editors still exist.
    template <class T> T *add()
    {
        auto *w = new T(this);
        layout()->addWidget(w);
        return w;
    }
    // Qt delivers focus events just to widgets in the active window. Without this step setFocus
    // would merely note the wish, no editor would see its focus leave, and the edits that depend
    // on that would not be written.
    bool activate()
    {
        show();
        return QTest::qWaitForWindowActive(this);
    }
    // In an active window the old editor gets its focus-out event before setFocus returns, so a
    // test can check the row on the next line. If the focus is already here, nothing happens.
    void leave() { away->setFocus(); }
};

// Sends real key events, so the editor sees typing and not a value set by the program. Nothing
// here finishes the edit: the caller has to press Return or move the focus. An empty string means
// clearing the editor, done with one Backspace over the selection.
void typeOver(QLineEdit *edit, const QString &keys)
{
    edit->setFocus();
    // Selecting comes after focusing because a NumberEdit may change its text on gaining focus,
    // for example dropping the currency code, and the selection has to cover the text as it then
    // stands.
    edit->selectAll();
    if (keys.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, keys);
}

} // namespace

// Qt Test runs the slots in the order they are declared, and a slot with a matching _data function
// runs once for each of its rows. Tests that need a database create their own Company, so none
// relies on rows left by another. The test that changes the locale of the whole application stands
// last.
class TestBinders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Covers the direction from dataset to editor: row moves, setValue, cancel and close must show
    // in the editors without the test asking for a refresh.
    void editorsShowTheCurrentRowAndFollowIt()
    {
        Company c;
        kv::Dataset *ds = c.dm->Tbl_Cari_Kart;
        ds->open();
        ds->append();
        ds->setValue(u"UNVANI"_s, u"Işık Elektrik Ltd. Şti."_s);
        ds->setValue(u"NOTLAR"_s, u"İlk satır\nİkinci satır"_s);
        ds->setValue(u"ISKONTO_ORANI"_s, 1234.5);
        ds->setValue(u"VADE"_s, 30);
        ds->setValue(u"TEL_NO_1"_s, u"(212)555-1234"_s);
        ds->post();
        // The second row has just a name and stays current while the editors are bound, so the
        // first checks see what binding shows for null fields.
        ds->append();
        ds->setValue(u"UNVANI"_s, u"Boş Kayıt"_s);
        ds->post();

        // bindNumber receives the address of a style inside this object, so it is declared before
        // the form and the binder and outlives both.
        kv::DisplayStyles styles;
        styles.Para_Ondalik(2);
        Form f;
        FieldBinder binder(ds);
        auto *name = f.add<QLineEdit>();
        auto *notes = f.add<QPlainTextEdit>();
        auto *discount = f.add<NumberEdit>();
        auto *term = f.add<QSpinBox>();
        auto *phone = f.add<PhoneEdit>();
        binder.bindText(name, u"UNVANI"_s);
        binder.bindMemo(notes, u"NOTLAR"_s);
        binder.bindNumber(discount, u"ISKONTO_ORANI"_s, &styles.money);
        binder.bindSpin(term, u"VADE"_s);
        binder.bindPhone(phone, u"TEL_NO_1"_s);

        QCOMPARE(name->text(), u"Boş Kayıt"_s);
        // A missing amount must stay null and show as blank, not turn into 0, while the empty
        // phone still shows its mask.
        QVERIFY(discount->value().isNull());
        QCOMPARE(discount->text(), QString());
        QCOMPARE(phone->displayText(), u"(___)___-____"_s);

        ds->first();
        QCOMPARE(name->text(), u"Işık Elektrik Ltd. Şti."_s);
        QCOMPARE(notes->toPlainText(), u"İlk satır\nİkinci satır"_s);
        // 1234.5 with two decimals gives 1.234,50, and the money format adds a space at the end
        // that belongs to the expected text.
        QCOMPARE(discount->text(), u"1.234,50 "_s);
        QCOMPARE(term->value(), 30);
        QCOMPARE(phone->text(), u"(212)555-1234"_s);

        // A change made through the dataset shows at once.
        ds->setValue(u"UNVANI"_s, u"Yeni Ünvan"_s);
        QCOMPARE(name->text(), u"Yeni Ünvan"_s);
        // Cancel drops the unposted name without moving to another row, so the binder has to react
        // to the cancel itself.
        ds->cancel();
        QCOMPARE(name->text(), u"Işık Elektrik Ltd. Şti."_s);

        // A closed dataset has no current row. The editors must go blank and not keep the values
        // of the last one.
        ds->close();
        QCOMPARE(name->text(), QString());
        QCOMPARE(notes->toPlainText(), QString());
        QCOMPARE(discount->text(), QString());
        QCOMPARE(phone->displayText(), u"(___)___-____"_s);
    }

    // Covers the direction from editor to dataset. The name and the term are finished with Return,
    // the memo, the number and the phone by losing focus, and afterwards the values are read back
    // from the database.
    void userEditsReachTheDatabase()
    {
        Company c;
        kv::Dataset *ds = c.dm->Tbl_Cari_Kart;
        ds->open();
        ds->append();
        ds->setValue(u"UNVANI"_s, u"Eski Ünvan"_s);
        ds->setValue(u"ISKONTO_ORANI"_s, 5.0);
        ds->post();

        Form f;
        FieldBinder binder(ds);
        auto *name = f.add<QLineEdit>();
        auto *notes = f.add<QPlainTextEdit>();
        auto *discount = f.add<NumberEdit>();
        auto *term = f.add<QSpinBox>();
        auto *phone = f.add<PhoneEdit>();
        binder.bindText(name, u"UNVANI"_s);
        binder.bindMemo(notes, u"NOTLAR"_s);
        binder.bindNumber(discount, u"ISKONTO_ORANI"_s);
        binder.bindSpin(term, u"VADE"_s);
        binder.bindPhone(phone, u"TEL_NO_1"_s);
        // Collects the field names as the binder reports them. The comparison further down expects
        // each of the five names once and in typing order, so an edit finished with Return must
        // not be reported again when the focus then moves on.
        QStringList edited;
        connect(&binder, &FieldBinder::fieldEdited, this, [&](const QString &field) { edited << field; });
        QVERIFY(f.activate());

        name->setFocus();
        name->selectAll();
        name->insert(u"Çağrı Öztürk İnşaat"_s);
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(ds->state(), kv::Dataset::State::Edit);
        QCOMPARE(ds->value(u"UNVANI"_s).toString(), u"Çağrı Öztürk İnşaat"_s);

        notes->setFocus();
        notes->insertPlainText(u"Şubat ayında arandı.\nTekrar aranacak."_s);
        QVERIFY(ds->value(u"NOTLAR"_s).isNull()); // still typing
        f.leave();
        QCOMPARE(ds->value(u"NOTLAR"_s).toString(), u"Şubat ayında arandı.\nTekrar aranacak."_s);

        // No style was given to this editor, yet the text is still read the Turkish way: the dot
        // groups thousands and the comma starts the decimals, giving 1234.56.
        typeOver(discount, u"1.234,56"_s);
        f.leave();
        QCOMPARE(ds->value(u"ISKONTO_ORANI"_s).toDouble(), 1234.56);

        term->setFocus();
        term->selectAll();
        QTest::keyClicks(term, u"45"_s);
        QTest::keyClick(term, Qt::Key_Return);
        QCOMPARE(ds->value(u"VADE"_s).toInt(), 45);

        phone->setFocus();
        // With the cursor at the start, the ten digits run through the mask and skip its fixed
        // characters, so 2125551234 becomes (212)555-1234.
        phone->setCursorPosition(0);
        QTest::keyClicks(phone, u"2125551234"_s);
        f.leave();
        QCOMPARE(ds->value(u"TEL_NO_1"_s).toString(), u"(212)555-1234"_s);
        QCOMPARE(edited,
                 (QStringList{u"UNVANI"_s, u"NOTLAR"_s, u"ISKONTO_ORANI"_s, u"VADE"_s, u"TEL_NO_1"_s}));

        QVERIFY(Company::reread(ds, c.dm->Tr_Kart));
        QCOMPARE(ds->value(u"UNVANI"_s).toString(), u"Çağrı Öztürk İnşaat"_s);
        QCOMPARE(name->text(), u"Çağrı Öztürk İnşaat"_s);
        QCOMPARE(notes->toPlainText(), u"Şubat ayında arandı.\nTekrar aranacak."_s);
        QCOMPARE(ds->value(u"ISKONTO_ORANI"_s).toDouble(), 1234.56);
        QCOMPARE(discount->value().toDouble(), 1234.56);
        QCOMPARE(term->value(), 45);
        QCOMPARE(phone->text(), u"(212)555-1234"_s);

        // Blank text is stored as NULL.
        typeOver(name, {});
        // The cleared name is finished with Return and the cleared discount by losing focus, so
        // both ways of ending an edit are seen to store NULL.
        QTest::keyClick(name, Qt::Key_Return);
        typeOver(discount, {});
        f.leave();
        QVERIFY(Company::reread(ds, c.dm->Tr_Kart));
        QVERIFY(ds->value(u"UNVANI"_s).isNull());
        QVERIFY(ds->value(u"ISKONTO_ORANI"_s).isNull());
        QCOMPARE(discount->text(), QString());
    }

    // Focus moving through every kind of editor without typing must not put the row into edit.
    void focusWithoutTypingLeavesTheRowAlone()
    {
        Company c;
        kv::Dataset *t = c.dm->Tbl_Teklif;
        t->open();
        t->append();
        t->setValue(u"TARIH"_s, QDate(2024, 3, 5));
        t->setValue(u"PROJE_ADI"_s, u"Depo"_s);
        // Has four decimals. If the money format shows fewer, writing the shown text back would
        // change the stored rate, and that is what the state check at the end would reveal.
        t->setValue(u"UYGULANAN_KUR"_s, 32.1234);
        t->setValue(u"TEKLIF_SON_DURUM"_s, u"Bilinmeyen Durum"_s); // not among the list's items
        t->setValue(u"PARA_BIRIMI"_s, u"USD"_s);
        t->post();
        t->append(); // the second row is all NULL
        t->post();
        // The lookup list is opened before the combo is bound to it, so there are items to match
        // the stored USD against.
        c.dm->Tbl_Doviz_Lkp->open();

        kv::DisplayStyles styles;
        Form f;
        FieldBinder binder(t);
        binder.bindText(f.add<QLineEdit>(), u"PROJE_ADI"_s);
        binder.bindMemo(f.add<QPlainTextEdit>(), u"NOTLAR"_s);
        binder.bindDate(f.add<DateEdit>(), u"TARIH"_s);
        binder.bindDate(f.add<DateEdit>(), u"GECERLILIK_TARIHI"_s);
        binder.bindNumber(f.add<NumberEdit>(), u"UYGULANAN_KUR"_s, &styles.money);
        binder.bindSpin(f.add<QSpinBox>(), u"GECERLILIK_SURESI"_s);
        binder.bindCheck(f.add<QCheckBox>(), u"ANIMSAT"_s);
        binder.bindCombo(f.add<QComboBox>(), u"TEKLIF_SON_DURUM"_s, {u"Beklemede"_s, u"Onaylandı"_s});
        binder.bindCombo(f.add<QComboBox>(), u"ONCELIK_DUZEYI"_s, {u"Düşük"_s, u"Yüksek"_s}, true);
        binder.bindLookup(f.add<QComboBox>(), u"PARA_BIRIMI"_s, c.dm->Tbl_Doviz_Lkp, u"KOD"_s, u"TANIM"_s);
        binder.bindPhone(f.add<PhoneEdit>(), u"ONLARDAN_ILGILI"_s);
        QVERIFY(f.activate());

        for (int row : {0, 1}) {
            t->setCurrentRow(row);
            // Direct children are enough: they are the editors themselves, without the line edits
            // that spin boxes and combos hold inside. The unbound editor is in the list too and
            // does no harm.
            const QList<QWidget *> editors = f.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
            for (QWidget *w : editors) {
                w->setFocus();
                f.leave();
                // Asks the binder to write whatever it considers pending. An editor that took its
                // own formatting for a change by the user would put the row into Edit here.
                binder.commit();
            }
            QCOMPARE(t->state(), kv::Dataset::State::Browse);
        }
    }

    // A comma starts the decimals. Dots before it, or several dots, must form groups of three. A
    // single dot groups when exactly three digits follow, so 12.345 is 12345, but is a decimal
    // point in 12.5 and 1.2345, and also in 0.500 because no grouped number starts with a zero
    // group. Blank text is accepted and means null, which is different from refused text.
    void turkishNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QVariant>("value");
        const QVariant null;
        QTest::newRow("grouped with decimals") << u"1.234,56"_s << true << QVariant(1234.56);
        QTest::newRow("comma decimals") << u"1234,5"_s << true << QVariant(1234.5);
        QTest::newRow("negative below one") << u"-0,5"_s << true << QVariant(-0.5);
        QTest::newRow("leading comma") << u",25"_s << true << QVariant(0.25);
        QTest::newRow("trailing comma") << u"7,"_s << true << QVariant(7.0);
        QTest::newRow("plus sign and spaces") << u" +12 "_s << true << QVariant(12.0);
        QTest::newRow("dot before three digits groups") << u"12.345"_s << true << QVariant(12345.0);
        QTest::newRow("several groups") << u"1.234.567"_s << true << QVariant(1234567.0);
        QTest::newRow("dot before two digits is decimal") << u"12.5"_s << true << QVariant(12.5);
        QTest::newRow("dot before four digits is decimal") << u"1.2345"_s << true << QVariant(1.2345);
        QTest::newRow("leading zero group is decimal") << u"0.500"_s << true << QVariant(0.5);
        QTest::newRow("currency code ignored") << u"-2.500,75 USD"_s << true << QVariant(-2500.75);
        QTest::newRow("blank") << u""_s << true << null;
        QTest::newRow("only spaces") << u"   "_s << true << null;
        QTest::newRow("letters") << u"abc"_s << false << null;
        QTest::newRow("digits and letters") << u"12a"_s << false << null;
        QTest::newRow("two commas") << u"1,2,3"_s << false << null;
        QTest::newRow("dot after comma") << u"1,234.5"_s << false << null;
        QTest::newRow("bad grouping before comma") << u"12.34,5"_s << false << null;
        QTest::newRow("ambiguous dots") << u"1.2.3"_s << false << null;
        QTest::newRow("sign alone") << u"-"_s << false << null;
        QTest::newRow("separators alone") << u".,"_s << false << null;
    }
    void turkishNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QVariant, value);
        // Starts as the opposite of the expected result, so a parser that forgot to set the flag
        // would fail the test.
        bool parsed = !ok;
        // The last argument is the currency code that may follow the number. Letters other than
        // the code are refused, as the rows with abc and 12a show.
        const QVariant v = kv::ui::parseTurkishNumber(text, &parsed, u"USD"_s);
        QCOMPARE(parsed, ok);
        // The returned value is compared just for accepted text. What a refused text returns is
        // left open here.
        if (ok)
            QCOMPARE(v, value);
    }

    // The field starts at 20, so a stored value of 20 in these rows stands for input that was
    // refused.
    void typedNumbersReachTheRowRejectedOnesDoNot_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        QTest::newRow("grouped") << u"1.234,56"_s << QVariant(1234.56) << u"1.234,56 "_s << QString();
        QTest::newRow("negative") << u"-0,5"_s << QVariant(-0.5) << u"-0,50 "_s << QString();
        QTest::newRow("thousands only") << u"12.345"_s << QVariant(12345.0) << u"12.345,00 "_s << QString();
        QTest::newRow("blank is null") << QString() << QVariant() << QString() << QString();
        QTest::newRow("letters refused, saying why")
            << u"abc"_s << QVariant(20.0) << u"20,00 "_s << u"'abc' bir sayı değil."_s;
        QTest::newRow("a stray letter refused")
            << u"12a"_s << QVariant(20.0) << u"20,00 "_s << u"'12a' bir sayı değil."_s;
    }
    void typedNumbersReachTheRowRejectedOnesDoNot()
    {
        QFETCH(QString, keys);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        Company c;
        // Collects the messages so they can be compared afterwards. It has to be in place before
        // the first key is sent.
        kv::ui::ScopedScriptedDialogs dialogs;
        kv::Dataset *ds = c.dm->Tbl_Tanimlar;
        ds->open();
        // The refused rows and the state check below rely on this starting value, so it is
        // confirmed before the editor is bound.
        QCOMPARE(ds->value(u"KDV_ORANI"_s).toDouble(), 20.0);
        kv::DisplayStyles styles;
        styles.Para_Ondalik(2);
        Form f;
        FieldBinder binder(ds);
        auto *edit = f.add<NumberEdit>();
        binder.bindNumber(edit, u"KDV_ORANI"_s, &styles.money);
        QVERIFY(f.activate());

        typeOver(edit, keys);
        QTest::keyClick(edit, Qt::Key_Return);
        // Moving away after Return gives the editor a second chance to commit. A refused text must
        // by then be replaced by the old value, or the same warning would be recorded twice.
        f.leave();
        QCOMPARE(edit->text(), shown);
        // Refused input leaves the row in Browse, while accepted input, including blank, puts it
        // into Edit. Typing 12a therefore gives Browse, the text 20,00 and one warning.
        QCOMPARE(ds->state(),
                 stored == QVariant(20.0) ? kv::Dataset::State::Browse : kv::Dataset::State::Edit);
        QCoreApplication::processEvents(); // the reason is said once the key press is over
        QCOMPARE(dialogs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) {
            QCOMPARE(dialogs.records[0].caption, u"Uyarı"_s);
            QCOMPARE(dialogs.records[0].icon, kv::ui::Icon::Warning);
        }
        QVERIFY(Company::reread(ds, c.dm->Tr_Tanim));
        QCOMPARE(ds->value(u"KDV_ORANI"_s), stored);
    }

    void nullableSpinKeepsNoValue_data()
    {
        QTest::addColumn<QVariant>("start"); // VADE before
        QTest::addColumn<QString>("action"); // keys typed over it, or "Delete"
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty shows blank, a number is typed") << QVariant() << u"30"_s << false << QVariant(30) << u"30"_s;
        // Zero is also the lowest number the spin allows in this test, so this row shows that a
        // typed 0 is kept apart from no value.
        QTest::newRow("zero is a value") << QVariant() << u"0"_s << false << QVariant(0) << u"0"_s;
        QTest::newRow("Delete empties") << QVariant(30) << u"Delete"_s << false << QVariant() << QString();
        QTest::newRow("erased text empties") << QVariant(30) << QString() << false << QVariant() << QString();
        QTest::newRow("read-only: Delete does nothing")
            << QVariant(30) << u"Delete"_s << true << QVariant(30) << u"30"_s;
    }
    // A nullable spin shows no value as blank, never as its lowest number; Delete or
    // erasing the text stores null.
    void nullableSpinKeepsNoValue()
    {
        QFETCH(QVariant, start);
        QFETCH(QString, action);
        QFETCH(bool, readOnly);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        Company c;
        kv::Dataset *ds = c.dm->Tbl_Cari_Kart;
        ds->open();
        ds->append();
        ds->setValue(u"UNVANI"_s, u"Vadeli Müşteri"_s);
        ds->setValue(u"VADE"_s, start);
        ds->post();
        Form f;
        FieldBinder binder(ds);
        auto *days = f.add<QSpinBox>();
        days->setRange(0, 365);
        binder.bindSpin(days, u"VADE"_s, true);
        binder.setReadOnly(readOnly);
        QVERIFY(f.activate());
        // Trimming lets the editor show its blank as spaces. What matters is that no digit appears
        // for null.
        QCOMPARE(days->text().trimmed(), start.isNull() ? QString() : start.toString());

        days->setFocus();
        if (action == u"Delete"_s) {
            QTest::keyClick(days, Qt::Key_Delete);
        } else {
            // The old text is erased first and the action then typed. With an empty action nothing
            // is typed, so the editor is left erased, which has to store null.
            days->selectAll();
            QTest::keyClick(days, Qt::Key_Backspace);
            QTest::keyClicks(days, action);
        }
        f.leave();
        QCOMPARE(days->text().trimmed(), shown);
        QVERIFY(Company::reread(ds, c.dm->Tr_Kart));
        // Null is compared separately because toInt gives 0 for a null value, so the next line
        // alone could not tell an empty field from a stored zero.
        QCOMPARE(ds->value(u"VADE"_s).isNull(), stored.isNull());
        QCOMPARE(ds->value(u"VADE"_s).toInt(), stored.toInt());
    }

    // The reason names the field as the window labels it.
    void refusedNumberNamesItsLabel_data()
    {
        // 0 puts the label in the same form row, 1 uses a separate label that names the editor as
        // its buddy, and 2 uses just the accessible name.
        QTest::addColumn<int>("labelling");
        QTest::addColumn<QString>("message");
        QTest::newRow("form row") << 0 << u"Kdv Oranı: 'on iki' bir sayı değil."_s;
        QTest::newRow("label with a buddy") << 1 << u"İskonto Oranı %: 'on iki' bir sayı değil."_s;
        QTest::newRow("accessible name") << 2 << u"Vade: 'on iki' bir sayı değil."_s;
    }
    void refusedNumberNamesItsLabel()
    {
        QFETCH(int, labelling);
        QFETCH(QString, message);
        kv::ui::ScopedScriptedDialogs dialogs;
        QWidget w;
        auto *form = new QFormLayout(&w);
        auto *edit = new NumberEdit(&w);
        if (labelling == 0) {
            // The shortcut mark and the closing colon belong to the label and must not reach the
            // message, which says Kdv Oranı.
            form->addRow(u"&Kdv Oranı :"_s, edit);
        } else if (labelling == 1) {
            auto *label = new QLabel(u"İskonto Oranı %"_s, &w);
            label->setBuddy(edit);
            form->addRow(label);
            form->addRow(edit);
        } else {
            edit->setAccessibleName(u"Vade"_s);
            form->addRow(edit);
        }
        edit->setValue(12.0);
        edit->setText(u"on iki"_s);
        // setText marks the text as unmodified. Setting the flag by hand makes it count as typed,
        // so that commit examines it.
        edit->setModified(true);
        QVERIFY(!edit->commit());
        QCOMPARE(edit->value(), QVariant(12.0));
        // The message is shown from the event loop after commit has returned, so the check has to
        // wait for it.
        QTRY_COMPARE(dialogs.texts(), QStringList{message});
    }

    // Away from the editor the number is shown with its currency code, and on focus without it, so
    // the user edits the number alone. The editor keeps a pointer to the style object, which is
    // why the style is declared before the form.
    void numberShowsEditFormatOnlyWhileFocused()
    {
        kv::DisplayStyles styles;
        styles.Para_Doviz_Ondalik(2, u"USD"_s);
        Form f;
        auto *edit = f.add<NumberEdit>();
        edit->setNumberStyle(&styles.documentCurrency);
        edit->setValue(-1234.5);
        QVERIFY(f.activate());
        QCOMPARE(edit->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(edit->text(), u"-1.234,50 USD"_s);
        edit->setFocus();
        QCOMPARE(edit->text(), u"-1.234,50"_s);
        f.leave();
        QCOMPARE(edit->text(), u"-1.234,50 USD"_s);

        // Typed text may keep the code the display shows.
        QVariantList edits;
        connect(edit, &NumberEdit::valueEdited, this, [&](const QVariant &v) { edits << v; });
        typeOver(edit, u"2.500,75 USD"_s);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(edit->text(), u"2.500,75 USD"_s); // still focused: edit format
        f.leave();
        QCOMPARE(edit->text(), u"2.500,75 USD "_s);
        QCOMPARE(edits, QVariantList{2500.75});

        // A new style takes effect on the next render.
        styles.Para_Doviz_Ondalik(0, u"EUR"_s);
        edit->render();
        // Without decimals, 2500.75 is rounded to 2.501 for display, and the code now comes from
        // the new style.
        QCOMPARE(edit->text(), u"2.501 EUR "_s);
    }

    void checkBoxTicksOnlyForExactlyTrue_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("True") << QVariant(u"True"_s) << true;
        QTest::newRow("False") << QVariant(u"False"_s) << false;
        QTest::newRow("lower case") << QVariant(u"true"_s) << false;
        QTest::newRow("upper case") << QVariant(u"TRUE"_s) << false;
        QTest::newRow("empty") << QVariant(u""_s) << false;
        QTest::newRow("null") << QVariant() << false;
    }
    // The field holds text, and just the exact spelling True counts as ticked. Other spellings and
    // null show as unticked.
    void checkBoxTicksOnlyForExactlyTrue()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, ticked);
        Company c;
        kv::Dataset *ds = c.dm->Tbl_Tanimlar;
        ds->open();
        ds->setValue(u"OZEL_ALAN_VISIBLE_1"_s, stored);
        ds->post();
        Form f;
        FieldBinder binder(ds);
        auto *box = f.add<QCheckBox>();
        binder.bindCheck(box, u"OZEL_ALAN_VISIBLE_1"_s);
        QCOMPARE(box->isChecked(), ticked);
        // Showing a value such as TRUE as unticked must not rewrite it. The row changes only when
        // the user toggles the box.
        QCOMPARE(ds->state(), kv::Dataset::State::Browse);

        // The first press turns the shown state round and the second turns it back. A stored TRUE
        // shows as unticked, so it becomes True and then False, and from the first press on the
        // field holds one of the two exact spellings.
        for (const QString &expected : {ticked ? u"False"_s : u"True"_s, ticked ? u"True"_s : u"False"_s}) {
            QTest::keyClick(box, Qt::Key_Space);
            // A toggle is written at once, without Return or a change of focus.
            QCOMPARE(ds->value(u"OZEL_ALAN_VISIBLE_1"_s), QVariant(expected));
            QVERIFY(Company::reread(ds, c.dm->Tr_Tanim));
            QCOMPARE(ds->value(u"OZEL_ALAN_VISIBLE_1"_s), QVariant(expected));
            QCOMPARE(box->isChecked(), expected == u"True"_s);
        }
    }

    void turkishDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QDate>("date");
        // A day and month without a year take the current year, so the expected date has to be
        // worked out when the test runs.
        const int year = QDate::currentDate().year();
        QTest::newRow("full") << u"31.12.2024"_s << true << QDate(2024, 12, 31);
        QTest::newRow("short parts") << u"1.2.2024"_s << true << QDate(2024, 2, 1);
        QTest::newRow("slashes, two-digit year") << u"31/12/24"_s << true << QDate(2024, 12, 31);
        QTest::newRow("hyphens") << u"05-03-2024"_s << true << QDate(2024, 3, 5);
        QTest::newRow("eight digits") << u"31122024"_s << true << QDate(2024, 12, 31);
        // Digits without separators are read as day, month and year: 010325 is 1 March 2025. Six
        // or eight digits fit that pattern, and seven are refused.
        QTest::newRow("six digits") << u"010325"_s << true << QDate(2025, 3, 1);
        QTest::newRow("day and month") << u"5.3"_s << true << QDate(year, 3, 5);
        QTest::newRow("leap day") << u"29.02.2024"_s << true << QDate(2024, 2, 29);
        QTest::newRow("blank") << u"  "_s << true << QDate();
        QTest::newRow("no such day") << u"29.02.2023"_s << false << QDate();
        QTest::newRow("month 13") << u"01.13.2024"_s << false << QDate();
        QTest::newRow("letters") << u"abc"_s << false << QDate();
        QTest::newRow("seven digits") << u"3112202"_s << false << QDate();
    }
    void turkishDates()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QDate, date);
        bool parsed = !ok;
        const QVariant v = kv::ui::parseTurkishDate(text, &parsed);
        QCOMPARE(parsed, ok);
        if (ok)
            QCOMPARE(v.toDate(), date);
        // An invalid date would also come out of a value that is no date at all, so blank text is
        // additionally required to give null.
        if (ok && !date.isValid())
            QVERIFY(v.isNull());
    }

    // Goes through typing, stepping with the arrow key and clearing, on two date editors bound to
    // the same row.
    void datesTypedPickedAndCleared()
    {
        Company c;
        kv::Dataset *t = c.dm->Tbl_Teklif;
        t->open();
        t->append();
        t->setValue(u"TARIH"_s, QDate(2024, 3, 5));
        t->setValue(u"GECERLILIK_TARIHI"_s, QDate(2024, 4, 4));
        t->post();

        Form f;
        FieldBinder binder(t);
        auto *date = f.add<DateEdit>();
        auto *valid = f.add<DateEdit>();
        binder.bindDate(date, u"TARIH"_s);
        binder.bindDate(valid, u"GECERLILIK_TARIHI"_s);
        QVERIFY(f.activate());
        QCOMPARE(date->text(), u"05.03.2024"_s);
        QCOMPARE(valid->text(), u"04.04.2024"_s);

        // Impossible dates are dropped.
        typeOver(date, u"31.02.2024"_s);
        f.leave();
        QCOMPARE(date->text(), u"05.03.2024"_s);
        QCOMPARE(t->state(), kv::Dataset::State::Browse);

        typeOver(date, u"31122024"_s);
        QTest::keyClick(date, Qt::Key_Return);
        QCOMPARE(date->text(), u"31.12.2024"_s);
        QCOMPARE(t->value(u"TARIH"_s).toDate(), QDate(2024, 12, 31));
        // Up adds one day to the whole date, so 31.12.2024 becomes 01.01.2025 across month and
        // year. The row has the new date without Return.
        QTest::keyClick(date, Qt::Key_Up);
        QCOMPARE(t->value(u"TARIH"_s).toDate(), QDate(2025, 1, 1));

        valid->setFocus();
        // Delete clears the date in one press and writes null at once, without the focus leaving.
        QTest::keyClick(valid, Qt::Key_Delete);
        QCOMPARE(valid->text(), QString());
        QVERIFY(t->value(u"GECERLILIK_TARIHI"_s).isNull());

        QVERIFY(Company::reread(t, c.dm->IBTransaction));
        QCOMPARE(t->value(u"TARIH"_s).toDate(), QDate(2025, 1, 1));
        // No line of this test sets YIL. It has to follow the year of TARIH, which moved from 2024
        // to 2025.
        QCOMPARE(t->value(u"YIL"_s).toInt(), 2025);
        QVERIFY(t->value(u"GECERLILIK_TARIHI"_s).isNull());
        QCOMPARE(date->text(), u"01.01.2025"_s);
        QVERIFY(valid->value().isNull());
        QCOMPARE(valid->text(), QString());
    }

    void timeAndFixedListsOfAnAppointment()
    {
        Company c;
        kv::Dataset *r = c.dm->Tbl_Randevu;
        r->open();
        r->append();
        r->setValue(u"SAAT"_s, QTime(9, 30));
        r->setValue(u"DURUMU"_s, u"Ertelendi"_s);
        r->post();

        Form f;
        FieldBinder binder(r);
        auto *time = f.add<QTimeEdit>();
        auto *status = f.add<QComboBox>();
        auto *place = f.add<QComboBox>();
        binder.bindTime(time, u"SAAT"_s);
        binder.bindCombo(status, u"DURUMU"_s, {u"Bekliyor"_s, u"Ertelendi"_s, u"Tamamlandı"_s});
        // The last argument makes the combo editable, so text outside the list is accepted, such
        // as Depo below. The status combo is bound without it and offers its fixed items.
        binder.bindCombo(place, u"YER"_s, {u"Merkez Ofis"_s, u"Şantiye"_s}, true);
        QVERIFY(f.activate());
        QCOMPARE(time->text(), u"09:30"_s);
        QCOMPARE(status->currentText(), u"Ertelendi"_s);
        QCOMPARE(place->currentText(), QString());

        time->setFocus();
        time->setTime(QTime(14, 45));
        QCOMPARE(r->state(), kv::Dataset::State::Browse); // until the editor is done
        QTest::keyClick(time, Qt::Key_Return);
        QCOMPARE(r->value(u"SAAT"_s).toTime(), QTime(14, 45));

        // Moves from the second item to the third. Unlike the time, a choice in a list reaches the
        // row immediately.
        QTest::keyClick(status, Qt::Key_Down);
        QCOMPARE(r->value(u"DURUMU"_s).toString(), u"Tamamlandı"_s);

        place->setFocus();
        place->lineEdit()->selectAll();
        // The keys go to the line edit inside the combo. The typed text is written when the focus
        // leaves it.
        QTest::keyClicks(place->lineEdit(), u"Depo"_s);
        f.leave();
        QCOMPARE(r->value(u"YER"_s).toString(), u"Depo"_s);

        QVERIFY(Company::reread(r, c.dm->Tr_Randevu));
        QCOMPARE(r->value(u"SAAT"_s).toTime(), QTime(14, 45));
        QCOMPARE(time->time(), QTime(14, 45));
        QCOMPARE(status->currentText(), u"Tamamlandı"_s);
        QCOMPARE(place->currentText(), u"Depo"_s);
    }

    void lookupShowsTheTextAndStoresTheKey()
    {
        Company c;
        kv::Dataset *groups = c.dm->Tbl_Cari_Grup;
        groups->open();
        QVariantList ids;
        for (const QString &name : {u"Bayiler"_s, u"Kamu"_s, u"Özel Sektör"_s}) {
            groups->append();
            groups->setValue(u"PR_PARENT"_s, -1);
            groups->setValue(u"PR_NAME"_s, name);
            groups->post();
            // The key is read after the post, when the new row has its number. The later checks
            // compare with these keys and not with positions in the list.
            ids << groups->value(u"PR_ID"_s);
        }
        // The combo list is a separate dataset. Committing before it opens lets it find the new
        // groups even if it reads in another transaction.
        c.dm->IBTransaction1.commitRetaining();
        kv::Dataset *list = c.dm->Tbl_Cari_Grup_Liste;
        list->open();

        kv::Dataset *ds = c.dm->Tbl_Cari_Kart;
        ds->open();
        ds->append();
        ds->setValue(u"CARI_GRUP_ID"_s, ids[1]);
        ds->post();
        // A row without a group must leave the combo with nothing selected, index -1, and not fall
        // back on the first group.
        ds->append(); // no group
        ds->post();
        ds->first();

        Form f;
        FieldBinder binder(ds);
        auto *combo = f.add<QComboBox>();
        binder.bindLookup(combo, u"CARI_GRUP_ID"_s, list, u"PR_ID"_s, u"PR_NAME"_s);
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->currentText(), u"Kamu"_s);
        ds->last();
        QCOMPARE(combo->currentIndex(), -1);
        ds->first();

        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentText(), u"Özel Sektör"_s);
        QCOMPARE(ds->value(u"CARI_GRUP_ID"_s).toLongLong(), ids[2].toLongLong());

        // A group added elsewhere shows once the list is read again.
        groups->append();
        groups->setValue(u"PR_PARENT"_s, -1);
        groups->setValue(u"PR_NAME"_s, u"Yurt Dışı"_s);
        groups->post();
        c.dm->IBTransaction1.commitRetaining();
        // Reading the list again refills the combo while the row still holds an unposted choice.
        // The selection has to be found again by its key, so Özel Sektör stays selected although a
        // fourth item has arrived.
        list->requery();
        QCOMPARE(combo->count(), 4);
        QCOMPARE(combo->itemText(3), u"Yurt Dışı"_s);
        QCOMPARE(combo->currentText(), u"Özel Sektör"_s);

        QVERIFY(Company::reread(ds, c.dm->Tr_Kart));
        QCOMPARE(ds->value(u"CARI_GRUP_ID"_s).toLongLong(), ids[2].toLongLong());
        QCOMPARE(combo->currentText(), u"Özel Sektör"_s);
    }

    void phoneShowsStoredValues_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("null") << QVariant() << u"(___)___-____"_s;
        QTest::newRow("complete") << QVariant(u"(312)444-5566"_s) << u"(312)444-5566"_s;
        QTest::newRow("no area code") << QVariant(u"()555-1234"_s) << u"(___)555-1234"_s;
        // The mask has room for ten digits. The leading 0 of the eleven in 0212 555 12 34 is
        // dropped, which leaves 212, 555 and 1234.
        QTest::newRow("with trunk prefix") << QVariant(u"0212 555 12 34"_s) << u"(212)555-1234"_s;
        // Seven digits are a number without area code, so they fill the mask from the right and
        // the area stays blank.
        QTest::newRow("seven digits") << QVariant(u"555 12 34"_s) << u"(___)555-1234"_s;
    }
    void phoneShowsStoredValues()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        Company c;
        kv::Dataset *ds = c.dm->Tbl_Cari_Kart;
        ds->open();
        ds->append();
        ds->setValue(u"TEL_NO_1"_s, stored);
        ds->post();
        Form f;
        FieldBinder binder(ds);
        auto *phone = f.add<PhoneEdit>();
        binder.bindPhone(phone, u"TEL_NO_1"_s);
        QVERIFY(f.activate());
        QCOMPARE(phone->displayText(), shown);
        phone->setFocus();
        f.leave();
        // The mask may show a stored number in another form than it was written. Passing through
        // the editor must not write that form back to the row.
        QCOMPARE(ds->state(), kv::Dataset::State::Browse);
    }

    void phoneTyping_data()
    {
        QTest::addColumn<QVariant>("stored");
        // A cursor of -1 means typing over the whole number, while 0 or more places the cursor
        // there first.
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QVariant>("expected");
        const QVariant old(u"(312)444-5566"_s);
        QTest::newRow("complete") << QVariant() << 0 << u"2125551234"_s << QVariant(u"(212)555-1234"_s);
        // Position 5 is the first digit after the area code in the mask. The area stays empty and
        // is stored as a pair of brackets with nothing between them.
        QTest::newRow("without area code") << QVariant() << 5 << u"5551234"_s << QVariant(u"()555-1234"_s);
        // Five digits complete neither the full number nor one without area code, so the old
        // number comes back when the focus leaves.
        QTest::newRow("incomplete is not taken") << old << -1 << u"21255"_s << old;
        QTest::newRow("retyped") << old << -1 << u"2165550000"_s << QVariant(u"(216)555-0000"_s);
        QTest::newRow("cleared") << old << -1 << QString() << QVariant();
    }
    void phoneTyping()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, cursor);
        QFETCH(QString, keys);
        QFETCH(QVariant, expected);
        Company c;
        kv::Dataset *ds = c.dm->Tbl_Cari_Kart;
        ds->open();
        ds->append();
        ds->setValue(u"TEL_NO_1"_s, stored);
        ds->post();
        Form f;
        FieldBinder binder(ds);
        auto *phone = f.add<PhoneEdit>();
        binder.bindPhone(phone, u"TEL_NO_1"_s);
        QVERIFY(f.activate());

        if (cursor < 0) {
            typeOver(phone, keys);
        } else {
            phone->setFocus();
            phone->setCursorPosition(cursor);
            QTest::keyClicks(phone, keys);
        }
        f.leave();
        QCOMPARE(ds->value(u"TEL_NO_1"_s), expected);
        QVERIFY(Company::reread(ds, c.dm->Tr_Kart));
        QCOMPARE(ds->value(u"TEL_NO_1"_s), expected);
        // The editor's value uses the stored form, without the underscores the mask shows for
        // blanks, and is null when the editor is empty.
        QCOMPARE(phone->value(), expected);
    }

    void readOnlyEditorsTakeNoInput()
    {
        Company c;
        kv::Dataset *ds = c.dm->Tbl_Tanimlar;
        ds->open();
        c.dm->Tbl_Doviz_Lkp->open();
        Form f;
        FieldBinder binder(ds);
        // Set before the editors are bound, so it has to apply to those added later as well.
        // Switching it off further down has to release the ones already bound.
        binder.setReadOnly(true);
        auto *payment = f.add<QLineEdit>();
        auto *bank = f.add<QPlainTextEdit>();
        auto *vat = f.add<NumberEdit>();
        auto *days = f.add<QSpinBox>();
        auto *visible = f.add<QCheckBox>();
        auto *fixed = f.add<QComboBox>();
        auto *currency = f.add<QComboBox>();
        binder.bindText(payment, u"ODEME"_s);
        binder.bindMemo(bank, u"BANKA_BILGILERI"_s);
        binder.bindNumber(vat, u"KDV_ORANI"_s);
        binder.bindSpin(days, u"GECERLILIK_SURESI"_s);
        binder.bindCheck(visible, u"OZEL_ALAN_VISIBLE_1"_s);
        binder.bindCombo(fixed, u"TEKLIFNO_TARIHAY"_s, {u"False"_s, u"True"_s});
        binder.bindLookup(currency, u"PARA_BIRIMI"_s, c.dm->Tbl_Doviz_Lkp, u"KOD"_s, u"TANIM"_s);
        QVERIFY(f.activate());
        QCOMPARE(currency->currentText(), u"Türk Lirası"_s);

        // The same input is sent twice: first while read-only, when the row must not react, and
        // then with editing allowed, which shows that these very keys do change the fields.
        auto tryEverything = [&] {
            typeOver(payment, u"Vadeli"_s);
            QTest::keyClick(payment, Qt::Key_Return);
            bank->setFocus();
            QTest::keyClicks(bank, u"IBAN"_s);
            typeOver(vat, u"18"_s);
            days->setFocus();
            QTest::keyClick(days, Qt::Key_Up);
            // The box is toggled by key and then by mouse, and two toggles cancel out. In the
            // read-only pass it is the Browse state of the row that shows neither got through.
            QTest::keyClick(visible, Qt::Key_Space);
            QTest::mouseClick(visible, Qt::LeftButton, {}, QPoint(6, visible->height() / 2));
            QTest::keyClick(fixed, Qt::Key_Down);
            QTest::keyClick(currency, Qt::Key_Down);
            f.leave();
        };
        tryEverything();
        QCOMPARE(ds->state(), kv::Dataset::State::Browse);
        QCOMPARE(payment->text(), u"Peşin"_s);
        QCOMPARE(bank->toPlainText(), QString());
        QCOMPARE(vat->value().toDouble(), 20.0);
        QCOMPARE(days->value(), 15);
        QVERIFY(!visible->isChecked());
        QCOMPARE(fixed->currentText(), u"False"_s);
        QCOMPARE(currency->currentText(), u"Türk Lirası"_s);

        binder.setReadOnly(false);
        tryEverything();
        QCOMPARE(ds->value(u"ODEME"_s).toString(), u"Vadeli"_s);
        QCOMPARE(ds->value(u"BANKA_BILGILERI"_s).toString(), u"IBAN"_s);
        QCOMPARE(ds->value(u"KDV_ORANI"_s).toDouble(), 18.0);
        // One press of Up on the stored 15 days gives 16.
        QCOMPARE(ds->value(u"GECERLILIK_SURESI"_s).toInt(), 16);
        QCOMPARE(ds->value(u"OZEL_ALAN_VISIBLE_1"_s).toString(), u"False"_s); // ticked, then unticked
        QCOMPARE(ds->value(u"TEKLIFNO_TARIHAY"_s).toString(), u"True"_s);
        // The combo started on Türk Lirası, its first item, so one press of Down selects the
        // second row of the lookup. The expected code is read from that row and not written out
        // here.
        QCOMPARE(ds->value(u"PARA_BIRIMI"_s).toString(),
                 c.dm->Tbl_Doviz_Lkp->valueAt(1, c.dm->Tbl_Doviz_Lkp->fieldIndex(u"KOD"_s)).toString());
    }

    void datasetErrorIsShownAndTheEditorReverts()
    {
        Company c;
        kv::ui::ScopedScriptedDialogs dialogs;
        kv::Dataset *ds = c.dm->Tbl_Cari_Kart;
        ds->open();
        ds->append();
        ds->setValue(u"UNVANI"_s, u"Sabit"_s);
        ds->post();
        // The dataset is made read-only, not the binder. The editor therefore accepts the typing,
        // and the refusal comes when the value is written to the row.
        ds->setReadOnly(true);
        Form f;
        FieldBinder binder(ds);
        auto *name = f.add<QLineEdit>();
        binder.bindText(name, u"UNVANI"_s);
        QVERIFY(f.activate());

        typeOver(name, u"Degisti"_s);
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(name->text(), u"Sabit"_s);
        // The old text is back as soon as the key press returns, but the message is shown later
        // from the event loop, hence the wait.
        QTRY_COMPARE(dialogs.records.size(), 1);
        QCOMPARE(dialogs.records.first().kind, u"message"_s);
        QCOMPARE(dialogs.records.first().icon, kv::ui::Icon::Error);
        QCOMPARE(ds->value(u"UNVANI"_s).toString(), u"Sabit"_s);
    }

    // Digits typed into a time enter it wherever the cursor stands, also after the minutes.
    void typedTimes_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QTime>("stored");
        QTest::newRow("hour and minutes") << u"1430"_s << QTime(14, 30);
        QTest::newRow("leading zero") << u"0930"_s << QTime(9, 30);
        // No hour begins with a 9 as the first of two digits, so the 9 is taken as the whole hour
        // and 30 as the minutes.
        QTest::newRow("one-digit hour") << u"930"_s << QTime(9, 30);
        QTest::newRow("hour alone") << u"7"_s << QTime(7, 0);
        QTest::newRow("last minute") << u"2359"_s << QTime(23, 59);
        // 1430 fills the time. The fifth digit begins a new entry, so 18 becomes the hour and the
        // minutes go back to zero.
        QTest::newRow("a fifth digit starts again") << u"143018"_s << QTime(18, 0);
    }
    void typedTimes()
    {
        QFETCH(QString, keys);
        QFETCH(QTime, stored);
        Company c;
        kv::Dataset *r = c.dm->Tbl_Randevu;
        r->open();
        r->append();
        // The starting minutes are not zero, so typing 7 alone shows that they are cleared to
        // 07:00 and not left at 15.
        r->setValue(u"SAAT"_s, QTime(8, 15));
        r->post();
        Form f;
        FieldBinder binder(r);
        auto *time = f.add<QTimeEdit>();
        binder.bindTime(time, u"SAAT"_s);
        QVERIFY(f.activate());
        time->setFocus();
        QTest::keyClick(time, Qt::Key_End); // the cursor after the minutes, as a click there leaves it
        QTest::keyClicks(time, keys);
        // The editor must show the time as soon as the last digit is typed. Return then passes it
        // to the row.
        QCOMPARE(time->time(), stored);
        QTest::keyClick(time, Qt::Key_Return);
        QCOMPARE(r->value(u"SAAT"_s).toTime(), stored);
    }

    // The first call changes the default locale of the application, which the QLocale checks then
    // read. The format functions give a fixed form: the date without its time, the time without
    // its seconds, and empty text for null.
    void turkishRegionalFormats()
    {
        kv::ui::applyTurkishRegionalFormats(*qApp);
        QCOMPARE(QLocale().decimalPoint(), u","_s);
        QCOMPARE(QLocale().groupSeparator(), u"."_s);
        QCOMPARE(kv::ui::formatDate(QDate(2024, 12, 31)), u"31.12.2024"_s);
        QCOMPARE(kv::ui::formatDate(QDateTime(QDate(2024, 1, 2), QTime(3, 4))), u"02.01.2024"_s);
        QCOMPARE(kv::ui::formatDate(QVariant()), QString());
        QCOMPARE(kv::ui::formatTime(QTime(9, 5, 7)), u"09:05"_s);
        QCOMPARE(kv::ui::formatTime(QVariant()), QString());

        QVERIFY(kv::ui::installQtTurkishTranslations(*qApp));
        // A successful return says the translations were installed. This text from Qt itself shows
        // that they are also in use.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"İptal"_s);
        // The file choosers' type column.
        QAbstractFileIconProvider icons;
        QCOMPARE(icons.type(QFileInfo(QDir::tempPath())), u"Klasör"_s);
    }
};

// Provides main with a QApplication, which the editors need and qApp refers to. The include after
// it brings in the code moc makes for a Q_OBJECT class declared in a source file.
QTEST_MAIN(TestBinders)
#include "test_binders.moc"
