// The sign-in window on a real registry and company database.

#include "AppFixture.h"
#include "TestSupport.h"

#include "app/RememberedSignIn.h"
#include "runtime/SecretStore.h"
#include "app/giris.h"
#include "data/PasswordHash.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "fb/Attachment.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"
#include "ini/IniFile.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
constexpr QFileDevice::Permissions kGroupOrOther =
    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
} // namespace

class TestGiris : public QObject
{
    Q_OBJECT

    struct Window
    {
        kvtest::AppFixture fixture;
        kv::ui::ScopedScriptedDialogs dialogs;
        kv::MemorySecretStore secrets;
        std::unique_ptr<kv::TFrm_Giris> giris;
        int opened = 0;

        Window()
        {
            kv::SecretStore::setInstance(&secrets);
            giris = std::make_unique<kv::TFrm_Giris>();
            giris->openMainWindow = [this] {
                ++opened;
                return true;
            };
            giris->prepare();
        }
        ~Window()
        {
            giris.reset();
            kv::Frm_DataModule->disconnect();
            kv::Frm_DataModule_Firma->disconnect();
            kv::SecretStore::setInstance(nullptr);
        }
        void fill(const QString &company, const QString &user, const QString &password, bool remember = false)
        {
            giris->companyCombo()->setEditText(company);
            giris->userEdit()->setText(user);
            giris->passwordEdit()->setText(password);
            giris->rememberBox()->setChecked(remember);
        }
        QString ini(const QString &key) const
        {
            return kv::IniFile(fixture.settingsFile(u"Acilis.ini"_s)).readString(u"ACILIS"_s, key);
        }
    };

private Q_SLOTS:
    void listsTheCompaniesAndLooksAsItShould()
    {
        Window w;
        QCOMPARE(w.giris->windowTitle(), u"Kavrin Yazılım - Velvora Programı 1.0.9"_s);
        QCOMPARE(w.giris->companyCombo()->count(), 1);
        QCOMPARE(w.giris->companyCombo()->itemText(0), u"MERKEZ"_s);
        // Nothing remembered yet: the one company is offered rather than an empty code.
        QCOMPARE(w.giris->companyCombo()->currentText(), u"MERKEZ"_s);
        QCOMPARE(w.giris->passwordEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(w.giris->okButton()->text(), u"&Tamam"_s);
        QCOMPARE(w.giris->cancelButton()->text(), u"İ&ptal"_s);
        QVERIFY(!w.giris->rememberBox()->isChecked());
        QVERIFY(w.dialogs.records.isEmpty());
    }

    void silentCases_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("empty user") << u"MERKEZ"_s << QString() << u"Yon-1234"_s;
        QTest::newRow("empty password") << u"MERKEZ"_s << u"yonetici"_s << QString();
    }
    void silentCases()
    {
        QFETCH(QString, company);
        QFETCH(QString, user);
        QFETCH(QString, password);
        Window w;
        w.fill(company, user, password, true);
        w.giris->ok();
        QVERIFY(w.dialogs.records.isEmpty());
        QCOMPARE(w.opened, 0);
        QCOMPARE(w.giris->result(), 0);
        QVERIFY(!kv::Frm_DataModule->isConnected());
        QVERIFY(!QFile::exists(w.fixture.settingsFile(u"Acilis.ini"_s)));
    }

    // OK that cannot go on says why, and changes nothing.
    void unknownCompanyIsSaid_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown company")
            << u"YOK"_s
            << u"'YOK' firma kodu bulunamadı. Firma kodunu listeden seçiniz; büyük ve küçük harfler ayrı sayılır."_s;
        QTest::newRow("company in another case")
            << u"merkez"_s
            << u"'merkez' firma kodu bulunamadı. Firma kodunu listeden seçiniz; büyük ve küçük harfler ayrı sayılır."_s;
        QTest::newRow("no company") << QString() << u"Firma kodunu listeden seçiniz."_s;
    }
    void unknownCompanyIsSaid()
    {
        QFETCH(QString, company);
        QFETCH(QString, message);
        Window w;
        w.fill(company, u"yonetici"_s, u"Yon-1234"_s, true);
        w.giris->ok();
        QCOMPARE(w.dialogs.texts(), QStringList{message});
        QCOMPARE(w.dialogs.records[0].caption, u"Uyarı"_s);
        QCOMPARE(w.opened, 0);
        QVERIFY(!kv::Frm_DataModule->isConnected());
        QVERIFY(!QFile::exists(w.fixture.settingsFile(u"Acilis.ini"_s)));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown user") << u"kimse"_s << u"x"_s << u"Yanlış Kullanıcı Adı"_s;
        // Turkish case: the capital of i is İ, so I is the capital of ı and another letter.
        QTest::newRow("dotless capital I") << u"YONETICI"_s << u"Yon-1234"_s << u"Yanlış Kullanıcı Adı"_s;
        QTest::newRow("wrong password") << u"yonetici"_s << u"yon-1234"_s << u"Yanlış Şifre"_s;
        QTest::newRow("hash typed as password") << u"eski"_s << u"eskisifre"_s << u"Yanlış Şifre"_s;
    }
    void refusals()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        Window w;
        w.fill(u"MERKEZ"_s, user, password);
        w.giris->ok();
        QCOMPARE(w.dialogs.records.size(), 1);
        QCOMPARE(w.dialogs.records[0].caption, u"Uyarı"_s);
        QCOMPARE(w.dialogs.records[0].text, message);
        QCOMPARE(w.dialogs.records[0].icon, kv::ui::Icon::Error);
        QCOMPARE(w.opened, 0);
        QCOMPARE(w.giris->userEdit()->text(), user); // the entered values stay
        QVERIFY(!kv::Frm_DataModule->isConnected());
    }

    // The user name matches as the registry's unique index compares names.
    void userNameMatchesInEitherCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("first letter capital") << u"Yonetici"_s;
        QTest::newRow("Turkish capitals") << u"YONETİCİ"_s;
        QTest::newRow("surrounding spaces") << u"  yonetici "_s;
    }
    void userNameMatchesInEitherCase()
    {
        QFETCH(QString, typed);
        Window w;
        w.fill(u"MERKEZ"_s, typed, u"Yon-1234"_s);
        w.giris->ok();
        QVERIFY2(w.dialogs.records.isEmpty(), qPrintable(w.dialogs.texts().join(u" / "_s)));
        QCOMPARE(w.opened, 1);
        QCOMPARE(kv::Frm_DataModule_Firma->Tbl_Kullanicilar->value(u"KULLANICI_ADI"_s).toString(),
                 u"yonetici"_s);
    }

    // A registry made before names were unique: nothing is deleted, the exact name
    // still signs its own user in, and administrators are told which names collide.
    void duplicateNamesOfAnOlderRegistryAreReported()
    {
        Window w;
        kv::Frm_DataModule_Firma->disconnect();
        w.fixture.registrySql(u"DROP INDEX UNQ_KULLANICI_ADI"_s);
        w.fixture.registrySql(u"INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, YONETICI, ADI_SOYADI) VALUES "
                              "(GEN_ID(GEN_KULLANICI_ID, 1), 'Ayse', '%1', 'False', 'Ayşe Büyük')"_s.arg(
                                  kv::PasswordHash::hash(u"Ayse-456"_s)));
        w.giris->prepare();
        w.fill(u"MERKEZ"_s, u"Ayse"_s, u"Ayse-456"_s);
        w.giris->ok();
        QCOMPARE(w.opened, 1);
        QCOMPARE(kv::Frm_DataModule_Firma->Tbl_Kullanicilar->value(u"ADI_SOYADI"_s).toString(),
                 u"Ayşe Büyük"_s);
        QVERIFY(w.dialogs.records.isEmpty()); // not an administrator: not told

        w.fill(u"MERKEZ"_s, u"yonetici"_s, u"Yon-1234"_s);
        w.giris->ok();
        QCOMPARE(w.opened, 2);
        QCOMPARE(w.dialogs.texts(),
                 QStringList{u"Bazı kullanıcı adları birbirinin aynı sayılıyor (büyük-küçük harf farkı ayırt "
                             "edilmez): 'ayse', 'Ayse'. Bu kullanıcılar giriş yaparken karışabilir. "
                             "Kullanıcılar penceresinden adlarını birbirinden farklı yapınız."_s});
        QCOMPARE(w.dialogs.records[0].caption, u"Uyarı"_s);
    }

    void signInRemembersInTheIniFileAndTheKeyStore()
    {
        Window w;
        w.fill(u"MERKEZ"_s, u"ayse"_s, u"ayse-123"_s, true);
        w.giris->ok();
        QCOMPARE(w.opened, 1);
        QCOMPARE(w.giris->result(), int(QDialog::Accepted));
        QVERIFY(kv::Frm_DataModule->isConnected());
        QCOMPARE(kv::Frm_DataModule_Firma->Tbl_Kullanicilar->value(u"ADI_SOYADI"_s).toString(), u"Ayşe Demir"_s);
        QCOMPARE(kv::Frm_DataModule_Firma->Tbl_Firmalar->value(u"FIRMA_KODU"_s).toString(), u"MERKEZ"_s);
        QCOMPARE(w.ini(u"ANIMSA"_s), u"True"_s);
        QCOMPARE(w.ini(u"FIRMA"_s), u"MERKEZ"_s);
        QCOMPARE(w.ini(u"KULLANICI"_s), u"ayse"_s);
        QCOMPARE(w.ini(u"SIFRE"_s), QString()); // the password never goes to the file
        QCOMPARE(w.secrets.secrets.value(u"giris-sifresi"_s), u"ayse-123"_s);
        QVERIFY(!kv::IniFile::isReadableByOthers(w.fixture.settingsFile(u"Acilis.ini"_s)));
        QCOMPARE(QFileInfo(w.fixture.settingsFile(u"Acilis.ini"_s)).permissions() & kGroupOrOther,
                 QFileDevice::Permissions());

        // The next start offers the remembered values, focus on OK.
        w.giris->prepare();
        QVERIFY(w.giris->rememberBox()->isChecked());
        QCOMPARE(w.giris->companyCombo()->currentText(), u"MERKEZ"_s);
        QCOMPARE(w.giris->passwordEdit()->text(), u"ayse-123"_s);
    }

    void signInWithoutRememberEmptiesTheKeys()
    {
        Window w;
        w.secrets.secrets.insert(u"giris-sifresi"_s, u"eski"_s);
        w.fill(u"MERKEZ"_s, u"yonetici"_s, u"Yon-1234"_s, false);
        w.giris->ok();
        QCOMPARE(w.opened, 1);
        QCOMPARE(w.ini(u"ANIMSA"_s), u"False"_s);
        QFile f(w.fixture.settingsFile(u"Acilis.ini"_s));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        for (const QString &key : {u"FIRMA="_s, u"KULLANICI="_s, u"SIFRE="_s})
            QVERIFY2(text.contains(key), qPrintable(text)); // the keys remain, empty
        QCOMPARE(w.ini(u"FIRMA"_s), QString());
        QVERIFY(!w.secrets.secrets.contains(u"giris-sifresi"_s));
    }

    void plainStoredPasswordIsReplacedByItsHash()
    {
        Window w;
        w.fill(u"MERKEZ"_s, u"eski"_s, u"EskiSifre"_s);
        w.giris->ok();
        QCOMPARE(w.opened, 1);
        kv::Frm_DataModule_Firma->Tbl_Kullanicilar->close();
        kv::Frm_DataModule_Firma->Tbl_Kullanicilar->open();
        QVERIFY(kv::Frm_DataModule_Firma->Tbl_Kullanicilar->locate(u"KULLANICI_ADI"_s, u"eski"_s));
        const QString stored = kv::Frm_DataModule_Firma->Tbl_Kullanicilar->value(u"SIFRE"_s).toString();
        QVERIFY(kv::PasswordHash::isHash(stored));
        QVERIFY(kv::PasswordHash::verify(stored, u"EskiSifre"_s));
    }

    void rememberedValuesAreLoadedByTheirOwnRules()
    {
        Window w;
        // "true" in lower case does not tick the box, but the values are still loaded;
        // a password in the older encoding is read.
        QFile f(w.fixture.settingsFile(u"Acilis.ini"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(("[ACILIS]\r\nANIMSA=true\r\nFIRMA=MERKEZ\r\nKULLANICI=ayse\r\nSIFRE="
                 + kv::RememberedSignIn::encode(u"ayse-123"_s).toLatin1() + "\r\n"));
        f.close();
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        w.giris->prepare();
        QVERIFY(!w.giris->rememberBox()->isChecked());
        QCOMPARE(w.giris->userEdit()->text(), u"ayse"_s);
        QCOMPARE(w.giris->passwordEdit()->text(), u"ayse-123"_s);
        // The older password lies in a file others may read: said once.
        QCOMPARE(w.dialogs.records.size(), 1);
        QVERIFY(w.dialogs.records[0].text.startsWith(w.fixture.settingsFile(u"Acilis.ini"_s) +
                                                     u" dosyası kayıtlı giriş şifresini tutuyor"_s));
        // Signing in moves the password out of the file.
        w.giris->rememberBox()->setChecked(true);
        w.giris->ok();
        QCOMPARE(w.ini(u"SIFRE"_s), QString());
        QCOMPARE(w.secrets.secrets.value(u"giris-sifresi"_s), u"ayse-123"_s);
    }

    void passwordEncoding()
    {
        const QByteArray t(kv::RememberedSignIn::table());
        QCOMPARE(t.size(), 64);
        for (char c : t) {
            QCOMPARE(t.count(c), 1);
            QVERIFY(c > ' ' && c != ';' && c != '=' && c != '[' && c != '"');
        }
        // One character: two table characters, at code div 4 and (code mod 4) * 16.
        const QString one = kv::RememberedSignIn::encode(u"a"_s);
        QCOMPARE(one.size(), 2);
        QCOMPARE(one[0].toLatin1(), t['a' / 4]);
        QCOMPARE(one[1].toLatin1(), t[('a' % 4) * 16]);
        QCOMPARE(kv::RememberedSignIn::encode(u"abc"_s).size(), 4);
        QCOMPARE(kv::RememberedSignIn::encode(QString()), QString());
        for (const QString &p : {u"a"_s, u"ab"_s, u"abc"_s, u"Şifre-ğüİı 123"_s})
            QCOMPARE(kv::RememberedSignIn::decode(kv::RememberedSignIn::encode(p)), p);
        // A character outside the table ends the decoding.
        const QString enc = kv::RememberedSignIn::encode(u"abcdef"_s);
        QCOMPARE(kv::RememberedSignIn::decode(enc.left(4) + u"*"_s + enc.mid(4)), u"abc"_s);
    }

    void aRegistryThatCannotBeOpenedIsReportedAndChangesNothing()
    {
        Window w;
        QVERIFY(QFile::remove(w.fixture.dataFolder() + u"/FIRMA.FDB"_s));
        w.dialogs.records.clear();
        w.giris->prepare();
        QCOMPARE(w.dialogs.records.size(), 1);
        QCOMPARE(w.dialogs.records[0].icon, kv::ui::Icon::Error);
        QVERIFY(w.dialogs.records[0].text.contains(u"FIRMA.FDB"_s)); // the database's own message
        QCOMPARE(w.giris->companyCombo()->count(), 0);
        w.fill(u"MERKEZ"_s, u"yonetici"_s, u"Yon-1234"_s, true);
        w.dialogs.records.clear();
        w.giris->ok(); // usable, and says there is nothing to sign in to
        QCOMPARE(w.dialogs.texts(),
                 QStringList{
                     u"Firma kayıt veri tabanı açılamadığı için giriş yapılamıyor. Veri tabanı sunucusunu ve "
                     "Ayarlar/Db_Ayar.ini dosyasındaki veri klasörünü denetledikten sonra programı yeniden "
                     "başlatınız."_s});
        QCOMPARE(w.opened, 0);
        QVERIFY(!QFile::exists(w.fixture.settingsFile(u"Acilis.ini"_s)));
    }

    // A database password in a file other accounts may read: said once a run, naming the
    // file and who may read it.
    void readableDatabasePasswordIsWarnedOnce_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("readers"); // empty: no warning
        const int ownerOnly = int(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const int everyone = ownerOnly | int(QFileDevice::ReadGroup | QFileDevice::ReadOther);
        const int group = ownerOnly | int(QFileDevice::ReadGroup);
        const QString all = u"bu bilgisayardaki bütün kullanıcı hesapları"_s;
        QTest::newRow("password, readable by all") << u"gizli"_s << everyone << all;
        QTest::newRow("password, readable by others but not the group")
            << u"gizli"_s << (ownerOnly | int(QFileDevice::ReadOther)) << all;
        QTest::newRow("password, readable by the group") << u"gizli"_s << group << u"grup"_s;
        QTest::newRow("password, owner only") << u"gizli"_s << ownerOnly << QString();
        QTest::newRow("no password, readable by all") << QString() << everyone << QString();
    }
    void readableDatabasePasswordIsWarnedOnce()
    {
        QFETCH(QString, password);
        QFETCH(int, mode);
        QFETCH(QString, readers);
        Window w;
        QVERIFY(w.dialogs.records.isEmpty()); // the fixture's own file is owner-only and holds no password
        const QString ini = w.fixture.settingsFile(u"Db_Ayar.ini"_s);
        QVERIFY(kv::IniFile(ini).writeString(u"DB_YOL"_s, u"Veri Tabani Sifre"_s, password));
        QVERIFY(QFile::setPermissions(ini, QFileDevice::Permissions(mode)));
        if (readers == u"grup"_s)
            readers = u"dosyanın grubundaki (%1) kullanıcı hesapları"_s.arg(QFileInfo(ini).group());
        w.giris->prepare();
        w.giris->prepare(); // shown again in the same run
        const QString expected =
            ini + u" dosyası veri tabanı şifresini tutuyor ve %1 onu okuyabiliyor. Sistem yöneticinizden dosyayı "
                  "yalnız sahibinin okuyabileceği hale getirmesini isteyiniz (chmod 600)."_s.arg(readers);
        QCOMPARE(w.dialogs.texts(), readers.isEmpty() ? QStringList() : QStringList{expected});
        QCOMPARE(w.giris->companyCombo()->count(), 1); // and the window works on
    }

    // A settings file far too large is named, not read (it once froze this window).
    void oversizedSettingsFilesAreNamedNotRead_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("connection settings") << u"Db_Ayar.ini"_s;
        QTest::newRow("remembered sign-in") << u"Acilis.ini"_s;
    }
    void oversizedSettingsFilesAreNamedNotRead()
    {
        QFETCH(QString, file);
        Window w;
        const QString path = w.fixture.settingsFile(file);
        QVERIFY(kv::IniFile(path).writeString(file == u"Acilis.ini"_s ? u"ACILIS"_s : u"DB_YOL"_s, u"Dolgu"_s,
                                              u"x"_s));
        QFile f(path);
        QVERIFY(f.open(QIODevice::Append));
        f.write(QByteArray(kv::IniSnapshot::maxFileSize, ';'));
        f.close();
        w.giris->prepare();
        QCOMPARE(w.dialogs.records.size(), 1);
        QCOMPARE(w.dialogs.records[0].caption, u"Uyarı"_s);
        QVERIFY2(w.dialogs.records[0].text.contains(path), qPrintable(w.dialogs.records[0].text));
        QVERIFY(w.dialogs.records[0].text.contains(u"çok büyük"_s));
        QCOMPARE(w.giris->companyCombo()->count(), file == u"Acilis.ini"_s ? 1 : 0);
        QCOMPARE(w.giris->userEdit()->text(), QString());
    }

    void aCompanyDatabaseThatCannotBeOpenedKeepsTheWindow()
    {
        Window w;
        QVERIFY(QFile::remove(w.fixture.companyPath()));
        w.fill(u"MERKEZ"_s, u"yonetici"_s, u"Yon-1234"_s, true);
        w.giris->ok();
        QCOMPARE(w.dialogs.records.size(), 1);
        QVERIFY(w.dialogs.records[0].text.contains(w.fixture.dataYol()));
        QCOMPARE(w.opened, 0);
        QVERIFY(!kv::Frm_DataModule->isConnected());
        QCOMPARE(w.giris->result(), 0);
        QVERIFY(!QFile::exists(w.fixture.settingsFile(u"Acilis.ini"_s)));
    }

    void keysMoveTheFocus()
    {
        Window w;
        w.giris->show();
        QVERIFY(QTest::qWaitForWindowActive(w.giris.get()));
        w.giris->companyCombo()->setFocus();
        QTest::keyClick(w.giris->companyCombo(), Qt::Key_Return);
        QTRY_VERIFY(w.giris->userEdit()->hasFocus());
        QTest::keyClick(w.giris->userEdit(), Qt::Key_Down);
        QTRY_VERIFY(w.giris->passwordEdit()->hasFocus());
        QTest::keyClick(w.giris->passwordEdit(), Qt::Key_Up);
        QTRY_VERIFY(w.giris->userEdit()->hasFocus());
        QTest::keyClick(w.giris->userEdit(), Qt::Key_Up);
        QTRY_VERIFY(w.giris->companyCombo()->hasFocus());
        // Enter in the password runs OK.
        w.fill(u"MERKEZ"_s, u"yonetici"_s, u"Yon-1234"_s);
        w.giris->passwordEdit()->setFocus();
        QTest::keyClick(w.giris->passwordEdit(), Qt::Key_Return);
        QCOMPARE(w.opened, 1);
    }

    void notACompanyDatabaseIsRefused_data()
    {
        QTest::addColumn<QString>("dataYol");
        QTest::newRow("the registry itself") << u"FIRMA"_s;
        QTest::newRow("an empty database") << u"BOS"_s;
    }
    // A registry row naming a database that is no company's is refused before anything
    // is written into it, and nothing opens.
    void notACompanyDatabaseIsRefused()
    {
        QFETCH(QString, dataYol);
        Window w;
        const QString file = w.fixture.dataFolder() + u'/' + dataYol + u".FDB"_s;
        if (!QFile::exists(file)) {
            fb::Attachment created;
            created.create(kvtest::embedded(file));
        }
        w.fixture.registrySql(u"INSERT INTO FIRMA_TANIM (ID, FIRMA_KODU, UNVANI, DATA_YOL) VALUES "
                              "(GEN_ID(GEN_FIRMA_TANIM_ID, 1), 'YANLIS', 'Yanlış', '%1')"_s.arg(dataYol));
        w.giris->prepare();
        w.fill(u"YANLIS"_s, u"yonetici"_s, u"Yon-1234"_s);
        w.giris->ok();
        QCOMPARE(w.dialogs.records.size(), 1);
        QVERIFY2(w.dialogs.records[0].text.contains(
                     u"Bu veri tabanı bir firma veri tabanı değil (firma ayarları tablosu TANIMLAR yok)."_s),
                 qPrintable(w.dialogs.records[0].text));
        QCOMPARE(w.opened, 0);
        QCOMPARE(w.giris->result(), 0);
        QVERIFY(!kv::Frm_DataModule->isConnected());

        fb::Attachment att;
        att.attach(kvtest::embedded(file));
        fb::Transaction tr(att);
        fb::Statement st(att, tr,
                         u"SELECT COUNT(*) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND "
                         "RDB$RELATION_NAME IN ('TANIMLAR', 'STOK_KARTI')"_s);
        st.executeSingleton();
        QCOMPARE(st.value(0).toInt(), 0);
    }
};

QTEST_MAIN(TestGiris)
#include "test_giris.moc"
