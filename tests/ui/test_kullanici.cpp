// The users window on a real registry.

#include "AppFixture.h"
#include "SignedInSession.h"
#include "TestSupport.h"
#include "fb/Transaction.h"

#include "app/Ana_Form.h"
#include "app/Kullanici.h"
#include "runtime/SecretStore.h"
#include "app/giris.h"
#include <QComboBox>
#include "data/PasswordHash.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "fb/Statement.h"
#include "runtime/Rights.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/PictureBox.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Each test signs in through a Session, opens the users window on it and drives it by the window's
// own methods. The outcome is then checked from up to three sides: the dialogs the session
// recorded, the shared dataset the window edits, and the rows a second connection can read. The
// session is declared before the window, so the window is destroyed first.
class TestKullanici : public QObject
{
    Q_OBJECT

    struct Session : kvtest::SignedInSession
    {
        explicit Session(const QString &user) : SignedInSession(user, {}) {}
        // What another connection sees of the registry: committed rows only.
        static QStringList committedUsers(const kvtest::AppFixture &f)
        {
            // The separate attachment and transaction are what make the check honest: a row the
            // window has inserted but not committed stays out of this list.
            fb::Attachment att;
            att.attach(kvtest::embedded(f.dataFolder() + u"/FIRMA.FDB"_s));
            fb::Transaction tr(att);
            // The order by ID matters to callers: they take the last entry as the user just added
            // and entry 1 as "ayse".
            fb::Statement st(att, tr, u"SELECT KULLANICI_ADI, YONETICI, SIFRE FROM KULLANICI ORDER BY ID"_s);
            st.open();
            QStringList out;
            // Each row becomes "name|administrator|password hash", so splitting at the bar gives
            // indexes 0, 1 and 2. A name containing a bar would shift the fields.
            while (st.fetch())
                out << st.value(0).toString() + u'|' + st.value(1).toString() + u'|' + st.value(2).toString();
            return out;
        }
    };

    static kv::Dataset *users() { return kv::Frm_DataModule_Firma->Tbl_Kullanici; }

    // "Kullanıcı Ekle", a name and a password typed, "Kaydet": whether it saved.
    static bool addUser(kv::TFrm_Kullanici &w, const QString &name, const QString &password)
    {
        // This has to come before the typing: it opens the new record that the editors fill, and
        // the save button is off until then.
        w.kullaniciEkle();
        type(w.nameEdit(), name);
        type(w.passwordEdit(), password);
        return w.kaydet();
    }

    // Types as the user does (Turkish letters included): the editor is marked modified.
    static void type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        // With everything selected, insert replaces the old text instead of adding to it; an empty
        // text just clears the editor. setText would reset the modified flag, which insert sets.
        edit->selectAll();
        edit->insert(text);
    }

private Q_SLOTS:
    // Qt Test runs this once, before the first test. The two modules are globals shared by all the
    // tests, while each test brings its own Session.
    void initTestCase()
    {
        kv::Frm_DataModule_Firma = new kv::TFrm_DataModule_Firma(this);
        kv::Frm_DataModule = new kv::TFrm_DataModule(this);
    }

    void addedUserStartsOrdinaryAndCanSignIn()
    {
        Session s(u"yonetici"_s);
        kv::TFrm_Kullanici w;
        QCOMPARE(w.windowTitle(), u"Kullanıcı Bilgisi"_s);
        QVERIFY(!w.saveButton()->isEnabled());
        w.kullaniciEkle();
        // Page 1 is where a record is edited and page 0 is where the window returns after a save.
        // While editing, closing is disabled and saving enabled; the checks after kaydet expect
        // closing to be enabled again.
        QCOMPARE(w.tabs()->currentIndex(), 1);
        QVERIFY(!w.closeButton()->isEnabled());
        QVERIFY(w.saveButton()->isEnabled());
        QVERIFY(!w.administratorBox()->isChecked());
        // The field holds the text "False", not a boolean, so the comparison is with a string here
        // and in the committed row.
        QCOMPARE(users()->value(u"YONETICI"_s).toString(), u"False"_s);
        type(w.nameEdit(), u"zeynep"_s);
        type(w.fullNameEdit(), u"Zeynep Uğur"_s);
        type(w.passwordEdit(), u"Gizli-Şifre"_s);
        const bool saved = w.kaydet();
        QVERIFY2(saved, qPrintable(s.dialogs.texts().join(u" / "_s)));
        QVERIFY(s.dialogs.records.isEmpty());
        QCOMPARE(w.tabs()->currentIndex(), 0);
        QVERIFY(w.closeButton()->isEnabled());
        const QStringList rows = Session::committedUsers(s.fixture);
        // The registry starts with four users, so one successful addition gives five. Other tests
        // rely on the same starting count.
        QCOMPARE(rows.size(), 5);
        const QStringList added = rows.last().split(u'|');
        QCOMPARE(added[0], u"zeynep"_s);
        QCOMPARE(added[1], u"False"_s);
        QVERIFY(kv::PasswordHash::isHash(added[2])); // never the password itself
        QVERIFY(kv::PasswordHash::verify(added[2], u"Gizli-Şifre"_s));
        QVERIFY(w.passwordEdit()->text().isEmpty());

        // The new user signs in through the sign-in window.
        kv::MemorySecretStore secrets;
        // The store is a process-wide pointer to a local object, so it must be reset before this
        // function returns. No QCOMPARE or QVERIFY may stand between the two setInstance calls,
        // because a failing one returns at once and would leave the pointer dangling.
        kv::SecretStore::setInstance(&secrets);
        int opened = 0;
        {
            kv::TFrm_Giris giris;
            // Replaces the opening of the main window with a counter. Returning true reports
            // success, and the count is compared only after the secret store has been reset.
            giris.openMainWindow = [&] {
                ++opened;
                return true;
            };
            giris.prepare();
            giris.companyCombo()->setEditText(u"MERKEZ"_s);
            giris.userEdit()->setText(u"zeynep"_s);
            giris.passwordEdit()->setText(u"Gizli-Şifre"_s);
            giris.ok();
        }
        kv::SecretStore::setInstance(nullptr);
        QCOMPARE(opened, 1);
        QCOMPARE(kv::Frm_DataModule_Firma->Tbl_Kullanicilar->value(u"ADI_SOYADI"_s).toString(), u"Zeynep Uğur"_s);
    }

    void emptyNameOrPasswordIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        // Each row leaves out just one of the two values, so either half of the check failing
        // shows up by itself.
        QTest::newRow("no name") << QString() << u"x"_s;
        QTest::newRow("no password for a new user") << u"yeni"_s << QString();
    }
    void emptyNameOrPasswordIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        Session s(u"yonetici"_s);
        kv::TFrm_Kullanici w;
        QVERIFY(!addUser(w, name, password));
        QCOMPARE(s.dialogs.texts(), QStringList{u"Kullanıcı Adı ve Şifre Boş Bırakılamaz !"_s});
        QCOMPARE(s.dialogs.records[0].caption, u"Bilgi"_s);
        QVERIFY(w.saveButton()->isEnabled()); // editing goes on
        QCOMPARE(Session::committedUsers(s.fixture).size(), 4);
    }

    // Sign-in finds a user by the name folded the Turkish way, so the window refuses
    // a second user whose name folds alike, and changes nothing.
    void duplicateNamesAreRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("taken");
        QTest::newRow("the same") << u"ayse"_s << u"ayse"_s;
        QTest::newRow("capitals") << u"AYSE"_s << u"ayse"_s;
        QTest::newRow("surrounding spaces") << u" Ayse "_s << u"ayse"_s;
        // Turkish folding turns İ into i, so "YONETİCİ" becomes "yonetici" and collides.
        QTest::newRow("dotted capital İ") << u"YONETİCİ"_s << u"yonetici"_s;
        QTest::newRow("another letter: ş") << u"ayşe"_s << QString();
        QTest::newRow("another letter: dotless I") << u"YONETICI"_s << QString();
        QTest::newRow("a new name, stored without its spaces") << u"  zeynep "_s << QString();
    }
    void duplicateNamesAreRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, taken);
        Session s(u"yonetici"_s);
        kv::TFrm_Kullanici w;
        const bool saved = addUser(w, typed, u"Yeni-123"_s);
        const QStringList rows = Session::committedUsers(s.fixture);
        // An empty "taken" marks a name that must be accepted; otherwise it is the stored name the
        // message has to quote.
        if (taken.isEmpty()) {
            QVERIFY2(saved, qPrintable(s.dialogs.texts().join(u" / "_s)));
            QCOMPARE(rows.size(), 5);
            // The bar ends the name, so a longer name with the same beginning, or one stored with
            // its leading spaces, does not pass.
            QVERIFY(rows.last().startsWith(typed.trimmed() + u'|'));
            return;
        }
        QVERIFY(!saved);
        // The message quotes the typed name trimmed but not folded: " Ayse " appears as 'Ayse'
        // beside the stored 'ayse'.
        QCOMPARE(s.dialogs.texts(),
                 QStringList{
                     u"'%1' kullanıcı adı, kayıtlı '%2' kullanıcısıyla aynı sayılır (büyük-küçük harf "
                     "farkı ayırt edilmez). Başka bir kullanıcı adı yazınız."_s.arg(typed.trimmed(), taken)});
        QCOMPARE(s.dialogs.records[0].caption, u"Uyarı"_s);
        QVERIFY(w.saveButton()->isEnabled()); // editing goes on
        QCOMPARE(rows.size(), 4);
        // After a refusal the new record is still open in the dataset, so it is abandoned here and
        // the count must fall back to four.
        w.vazgec();
        QCOMPARE(users()->rowCount(), 4);
    }

    // An empty password is refused for a new user, but on an existing one it means "leave it as it
    // is". The old password must still verify against the committed hash after another field was
    // changed.
    void changingWithoutAPasswordKeepsTheStoredOne()
    {
        Session s(u"yonetici"_s);
        kv::TFrm_Kullanici w;
        QVERIFY(users()->locate(u"KULLANICI_ADI"_s, u"ayse"_s));
        w.kullaniciDegistir();
        QVERIFY(w.passwordEdit()->text().isEmpty()); // the stored password is never read back
        w.fullNameEdit()->selectAll();
        type(w.fullNameEdit(), u"Ayşe Demir Kaya"_s);
        QVERIFY(w.kaydet());
        const QStringList row = Session::committedUsers(s.fixture)[1].split(u'|');
        QVERIFY(kv::PasswordHash::verify(row[2], u"ayse-123"_s));
    }

    void vazgecLeavesNoRow()
    {
        Session s(u"yonetici"_s);
        kv::TFrm_Kullanici w;
        w.kullaniciEkle();
        type(w.nameEdit(), u"gecici"_s);
        w.vazgec();
        QCOMPARE(users()->rowCount(), 4);
        QVERIFY(!users()->locate(u"KULLANICI_ADI"_s, u"gecici"_s));
        QVERIFY(w.closeButton()->isEnabled());
        // Commits whatever is still pending. Without this, a row left behind by vazgec would be
        // uncommitted, invisible to the second connection, and the last check would pass
        // regardless.
        kv::Frm_DataModule_Firma->IBTransaction.commitRetaining();
        QCOMPARE(Session::committedUsers(s.fixture).size(), 4);
    }

    void theLastUserCannotBeDeleted()
    {
        Session s(u"yonetici"_s);
        // Removes three of the four starting users, leaving only "yonetici". It runs before the
        // window is built, and the dataset then shows a single row.
        for (const char *name : {"ayse", "misafir", "eski"})
            s.fixture.registrySql(u"DELETE FROM KULLANICI WHERE KULLANICI_ADI = '%1'"_s.arg(QLatin1StringView(name)));
        kv::TFrm_Kullanici w;
        QCOMPARE(users()->rowCount(), 1);
        w.kullaniciSil();
        QCOMPARE(s.dialogs.texts(), QStringList{u"Tek Kullanıcıda Silme İşlemi Yapılamaz !"_s});
        QCOMPARE(users()->rowCount(), 1);
    }

    void deletingAsksFirst()
    {
        Session s(u"yonetici"_s);
        kv::TFrm_Kullanici w;
        QVERIFY(users()->locate(u"KULLANICI_ADI"_s, u"misafir"_s));
        // The scripted answer must be set before the call that asks. A "no" leaves all four rows,
        // and the second call follows without a new locate.
        s.dialogs.answers = {false};
        w.kullaniciSil();
        QCOMPARE(users()->rowCount(), 4);
        s.dialogs.answers = {true};
        w.kullaniciSil();
        QCOMPARE(s.dialogs.records.last().text, u"Kullanıcı kaydını silmek istiyor musunuz ?"_s);
        QCOMPARE(users()->rowCount(), 3);
        // Kept at once: another connection (the next start of the program) no longer sees it.
        QCOMPARE(Session::committedUsers(s.fixture).size(), 3);
    }

    // Signs in as an ordinary user who then edits their own record. Saving must refresh both the
    // rights and the signed-in user's row, which has to stay on "ayse".
    void ownRowTakesEffectAtOnce()
    {
        Session s(u"ayse"_s);
        QVERIFY(!kv::Rights::isAdministrator());
        kv::TFrm_Kullanici w;
        QVERIFY(users()->locate(u"KULLANICI_ADI"_s, u"ayse"_s));
        w.kullaniciDegistir();
        w.administratorBox()->click();
        QVERIFY(w.kaydet());
        QVERIFY(kv::Rights::isAdministrator()); // no new sign-in needed
        QCOMPARE(kv::Frm_DataModule_Firma->Tbl_Kullanicilar->value(u"KULLANICI_ADI"_s).toString(), u"ayse"_s);
    }

    void closingWhileEditingAsksToSave()
    {
        Session s(u"yonetici"_s);
        kv::TFrm_Kullanici w;
        w.kullaniciEkle();
        type(w.nameEdit(), u"kapanis"_s);
        type(w.passwordEdit(), u"k-123"_s);
        // Answering yes to the question makes kapat save the open record, so the new name is
        // expected among the committed rows without a call to kaydet.
        s.dialogs.answers = {true};
        w.kapat();
        QCOMPARE(s.dialogs.records[0].caption, u"Onay"_s);
        QCOMPARE(s.dialogs.records[0].text, u"Yaptığınız değişiklikleri kaydetmek istiyor musunuz?"_s);
        QVERIFY(Session::committedUsers(s.fixture).last().startsWith(u"kapanis|"_s));
    }

    void stampPicturesAreStoredAsJpegAndBadFilesRefused()
    {
        Session s(u"yonetici"_s);
        kv::TFrm_Kullanici w;
        QTemporaryDir dir;
        // The image is wider than the size limit, so loading it must shrink it; its width is the
        // longer side and should end up exactly at maxSide.
        QImage big(3000, 1000, QImage::Format_ARGB32);
        big.fill(Qt::blue);
        QVERIFY(big.save(dir.filePath(u"kase.png"_s)));
        QFile junk(dir.filePath(u"kase.jpg"_s));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // Plain text under a .jpg name: the refusal has to come from the content, since the
        // extension looks right.
        junk.write("bu bir resim değil");
        // Closing flushes the text to disk before the picture box reads the file.
        junk.close();

        QVERIFY(users()->locate(u"KULLANICI_ADI"_s, u"ayse"_s));
        w.kullaniciDegistir();
        w.stampBox()->loadFromFile(dir.filePath(u"kase.jpg"_s));
        QCOMPARE(s.dialogs.records.size(), 1);
        QVERIFY(s.dialogs.records[0].text.contains(u"resim değil"_s));
        // The refused file must leave the field null, and the edit stays open so that the next
        // load can fill it.
        QVERIFY(users()->value(u"KASE"_s).isNull());

        w.stampBox()->loadFromFile(dir.filePath(u"kase.png"_s));
        // Read before kaydet, which shows that the conversion from PNG and the scaling happen
        // while loading, not while saving.
        const QByteArray stored = users()->value(u"KASE"_s).toByteArray();
        QVERIFY(stored.startsWith("\xFF\xD8")); // JPEG
        const QImage back = QImage::fromData(stored);
        QCOMPARE(back.width(), kv::ui::PictureBox::maxSide); // scaled down
        QVERIFY(w.kaydet());
    }
};

// Supplies main with an application object and runs the private slots as tests. The moc include
// below is needed because a Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestKullanici)
#include "test_kullanici.moc"
