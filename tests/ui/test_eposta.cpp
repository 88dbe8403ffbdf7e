// Sending quotations and orders by e-mail on a real company database to a real SMTP
// server on 127.0.0.1: the settings page, the send window, what arrives, and what is
// recorded on the document (and what is not, when sending fails).

#include "QuotationSession.h"
#include "SmtpServer.h"

#include "runtime/MailSettings.h"
#include "runtime/SecretStore.h"
#include "app/Ana_Form.h"
#include "app/Tanimlar.h"
#include "data/Clock.h"
#include "documents/Eposta_Gonder.h"
#include "documents/SiparisKomutlari.h"
#include "documents/TeklifKomutlari.h"
#include "printing/Sablon.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QJsonArray>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using kvtest::SmtpServer;

namespace {

// Reads the global pointer on each call instead of keeping a copy, so it follows whichever data
// module exists at that moment; call it after a Session has been built.
kv::TFrm_DataModule *dm() { return kv::Frm_DataModule; }

// Quotation 401 gets two lines (1.000,00 EUR, 1.200,00 with VAT), a contact, an earlier
// progress note and a linked file; customer 1 an address; order 501 for customer 2.
QStringList mailSeed()
{
    // The line amounts are chosen to add up to a round sum: 12 x 0.4825 = 5.79, plus 1 x 994.21
    // gives 1000.00, and 20% KDV makes 1200.00. The mail text is checked against that total, so a
    // change to a quantity, price or rate here must be carried over there.
    return {
        u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, SIRA, STOK_ADI, MIKTAR, BIRIM, BIRIM_FIYAT, KDV_ORANI, "
        "TEKLIF_KUR, TEKLIF_PARA_BIRIMI) VALUES (611, 401, 1, 'Vida', 12, 'Adet', 0.4825, 20, 50, 'EUR')"_s,
        u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, SIRA, STOK_ADI, MIKTAR, BIRIM, BIRIM_FIYAT, KDV_ORANI, "
        "TEKLIF_KUR, TEKLIF_PARA_BIRIMI) VALUES (612, 401, 2, 'Montaj', 1, 'Adet', 994.21, 20, 50, 'EUR')"_s,
        u"UPDATE TEKLIF SET ONLARDAN_ILGILI = 'Ayşe Hanım', GELISMELER = 'Müşteri aradı' WHERE ID = 401"_s,
        u"UPDATE REHBER SET EMAIL = 'satinalma@isik.example', YETKILI = 'Ali Işık' WHERE ID = 1"_s,
        u"UPDATE REHBER SET EMAIL = 'siparis@cinar.example' WHERE ID = 2"_s,
        u"INSERT INTO SIPARIS (ID, ISLEM_TIPI, EVRAK_NO, TARIH, CARI_KART_ID, PARA_BIRIMI, UYGULANAN_KUR, KAPANDI, "
        "SATIS_TEMSILCISI) VALUES (501, 1, 'S-501', '2026-03-04', 2, 'TL', 1, '1', 'Ayşe Demir')"_s,
        u"INSERT INTO SIPARIS_SATIR (ID, SIPARIS_ID, SIRA, STOK_ADI, MIKTAR, BIRIM, BIRIM_FIYAT, KDV_ORANI, "
        "SIPARIS_KUR, SIPARIS_PARA_BIRIMI) VALUES (511, 501, 1, 'Priz', 3, 'Adet', 12.5, 20, 1, 'TL')"_s,
    };
}

// Serves as the sender in the settings and as the recipient of the trial message, which goes to
// the sender's own address.
const QString kSender = u"satis@kavrin.example"_s;
// Holds letters outside ASCII, so a sign-in or a stored copy that mangles the encoding fails the
// comparison. The search on disk looks for its UTF-8 bytes.
const QString kPassword = u"Gizli-Şifre-7391"_s;

// A quotation session prepared for sending: the base class gets the seed statements, the
// constructor adds templates and linked files, and the helpers point the settings at a test
// server, put the list on quotation 401 and read back what was committed. A test calls mailTo()
// and opens a list before it starts a send.
struct Session : kvtest::QuotationSession
{
    // A member, so that the linked file stays on disk for as long as the session whose database
    // refers to it.
    kvtest::TempFolder files;
    QString attachment;

    // The user name decides which rights a test runs with: the default is asked about the
    // quotation's status after a send, while "ayse" is not.
    explicit Session(const QString &user = u"yonetici"_s) : QuotationSession(user, mailSeed())
    {
        const QString folder = kvtest::sourceDir() + u"/Rapor"_s;
        // ISLEM_YERI tells the templates apart: 1 for the quotation here, 2 for the order below.
        // onSend() picks the first template offered, so each kind gets one row from here.
        sql(u"INSERT INTO SABLON (ID, ACIKLAMA, DOSYA_YOLU, ISLEM_YERI, SORGU_GRUP) VALUES "
            "(GEN_ID(GEN_SABLON_ID, 1), 'Standart', '%1/Standart_Teklif.fr3', 1, 0)"_s.arg(folder));
        sql(u"INSERT INTO SABLON (ID, ACIKLAMA, DOSYA_YOLU, ISLEM_YERI, SORGU_GRUP) VALUES "
            "(GEN_ID(GEN_SABLON_ID, 1), 'Standart', '%1/Standart_Siparis.fr3', 2, 0)"_s.arg(folder));
        // The file is written and closed before its row is added, so its content is complete on
        // disk by the time a send reads it.
        attachment = files.file(u"Şartname.txt"_s);
        QFile f(attachment);
        f.open(QIODevice::WriteOnly);
        f.write("Teknik şartname\n");
        f.close();
        sql(u"INSERT INTO DOSYALAR (ID, TEKLIF_ID, DOSYA_YOLU) VALUES (GEN_ID(GEN_DOSYALAR_ID, 1), 401, '%1')"_s.arg(
            attachment));
        // This second row names a file that is never created. The send window must list it as
        // "(bulunamadı)", unticked, and leave it out of the message even when a test ticks it.
        sql(u"INSERT INTO DOSYALAR (ID, TEKLIF_ID, DOSYA_YOLU) VALUES (GEN_ID(GEN_DOSYALAR_ID, 1), 401, '%1')"_s.arg(
            files.file(u"silinmiş.pdf"_s)));
    }
    // Writes the settings straight into TANIMLAR, without the settings page. With the defaults
    // there is no encryption and an empty user name. Only the quotation's subject is set: its
    // fields in brackets are filled from the row, giving "T-401 numaralı teklifimiz - Işık
    // Elektrik". The order tests expect a subject that is not set here.
    void mailTo(const SmtpServer &server, const QString &security = u"YOK"_s, const QString &user = {})
    {
        // The port fills %1 first; the call with three arguments then fills %2 to %4 in a single
        // pass, in the order security, user, sender.
        sql(u"UPDATE TANIMLAR SET EPOSTA_SUNUCU = '127.0.0.1', EPOSTA_PORT = %1, EPOSTA_GUVENLIK = '%2', "
            "EPOSTA_KULLANICI = '%3', EPOSTA_GONDEREN = '%4', EPOSTA_GONDEREN_ADI = 'Kavrin Satış', "
            "EPOSTA_TEKLIF_KONU = '[EVRAK_NO] numaralı teklifimiz - [UNVANI]'"_s
                .arg(server.port())
                .arg(security, user, kSender));
    }
    void openQuotationList()
    {
        kv::Dataset *list = dm()->Tbl_Teklif_Liste;
        // The list is closed before its query is replaced and then opened again. The join supplies
        // UNVANI, the customer's name, next to the quotation's own columns.
        list->close();
        list->setSelectSql(u"SELECT T.*, R.UNVANI FROM TEKLIF T LEFT JOIN REHBER R ON R.ID = T.CARI_KART_ID "
                           "WHERE T.REVIZYON = 0"_s);
        list->open();
        // The send works on the list's current row, so the cursor has to stand on 401. QVERIFY
        // returns from this helper alone: a failed search marks the test as failed, but the caller
        // carries on.
        QVERIFY(list->locate(u"ID"_s, 401));
    }
    // Returns the progress log as committed, so an editor's pending edits do not show;
    // kvtest::own() is the counterpart that sees them. The cast turns the column into plain text
    // that can be compared. Tests on the order pass "SIPARIS" and 501.
    QString committedLog(const QString &table = u"TEKLIF"_s, int id = 401) const
    {
        return committed(u"SELECT CAST(GELISMELER AS VARCHAR(4000)) FROM %1 WHERE ID = %2"_s.arg(table).arg(id)).toString();
    }
    QString committedStatus() const
    {
        return committed(u"SELECT TEKLIF_SON_DURUM FROM TEKLIF WHERE ID = 401"_s).toString();
    }
};

// What the windows of a send do in a test: the first template is chosen, then script
// runs on the send window; it returns the window's result. Inside an editor the editor's
// driver passes them on (hook false).
void onSend(const std::function<void(kv::TFrm_Eposta_Gonder *)> &script, bool hook = true)
{
    // The script is copied into the handler, but locals it captures by reference are not: they
    // must still exist when the window opens. A second call replaces the first script.
    kvtest::s_other = [script](QDialog *d) -> int {
        if (auto *t = qobject_cast<kv::TFrm_Sablon *>(d)) {
            t->sec();
            return t->result();
        }
        if (auto *w = qobject_cast<kv::TFrm_Eposta_Gonder *>(d)) {
            script(w);
            return w->result();
        }
        // Any other dialog gets 0, which is QDialog::Rejected.
        return 0;
    };
    // Installing the hook while an editor is being driven would displace the editor's own driver,
    // so there only s_other is set.
    if (hook)
        kv::ui::ModalOpener::setHook(kvtest::s_other);
}

// "Gönder", and the wait until the server answered.
bool sendNow(kv::TFrm_Eposta_Gonder *w)
{
    // gonder() returns while the send may still be running, so the event loop is kept turning
    // until it ends or 30 seconds pass. True means that the send is over, not that it succeeded;
    // callers check the server, the dialogs or the log for that.
    w->gonder();
    return QTest::qWaitFor([w] { return !w->sending(); }, 30000);
}

QString pdfToText(const QString &path)
{
    QProcess p;
    // The final "-" makes pdftotext write to standard output, and -layout keeps the text placed as
    // on the page. If the program cannot be started the result is empty, so a check for some word
    // in it fails.
    p.start(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every file under folder whose bytes hold needle.
QStringList filesHolding(const QString &folder, const QByteArray &needle)
{
    QStringList out;
    // Hidden and system entries are included, because a settings store may well sit in a dot file
    // or dot folder that a default listing would pass over.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // A file that cannot be opened is left out of the result. The comparison is on raw bytes,
        // so the needle has to be in the encoding the file would use.
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(needle))
            out << f.fileName();
    }
    return out;
}


} // namespace

// Qt Test runs initTestCase() first and then the slots in the order they are declared. Each test
// builds its own Session, but they share the configuration folder, and with it the stored
// password. A test that stores a password for its own purpose therefore has to clear it again.
class TestEposta : public QObject
{
    Q_OBJECT

    kvtest::TempFolder m_config;

private Q_SLOTS:
    void initTestCase()
    {
        // No desktop key store here: the password goes to the owner-only file, in a
        // configuration folder of this test's own.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        // Set before createProgram(), so that whatever looks up the configuration folder from then
        // on finds the test's own and not the real user's.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        kvtest::createProgram(this);
    }

    // The "E-posta" page stores the server with the company's settings and the password
    // apart from them, readable by this user alone; "Deneme Gönder" sends to the sender
    // through STARTTLS with sign-in, and says what the server answered or why it refused.
    void settingsPage()
    {
        Session s;
        // This server offers STARTTLS and demands a sign-in, given as "user:password". Its
        // certificate is self-signed, which is what the trust steps below depend on.
        SmtpServer server({.tls = SmtpServer::Tls::StartTls, .login = u"satis:"_s + kPassword});
        QVERIFY(server.running());
        {
            // The block ends the window's life after saving, so the checks that follow read the
            // database and the disk rather than anything the page still holds.
            kv::TFrm_Tanimlar w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QWidget *page = w.findChild<QWidget *>(u"E-posta"_s);
            QVERIFY(page);
            w.tabs()->setCurrentWidget(page);
            // The fields are found by object name, and these names are also the TANIMLAR columns
            // compared after saving. Renaming one means changing both places.
            const auto typeText = [&](const QString &name, const QString &text) {
                auto *e = w.findChild<QLineEdit *>(name);
                QVERIFY2(e, qPrintable(name));
                kvtest::typeInto(e, text);
            };
            typeText(u"EPOSTA_SUNUCU"_s, u"127.0.0.1"_s);
            typeText(u"EPOSTA_KULLANICI"_s, u"satis"_s);
            typeText(u"EPOSTA_GONDEREN"_s, kSender);
            typeText(u"EPOSTA_GONDEREN_ADI"_s, u"Kavrin Satış"_s);
            auto *security = w.findChild<QComboBox *>(u"EPOSTA_GUVENLIK"_s);
            security->setCurrentIndex(0);
            // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by
            // the user, so it is sent by hand. Entry 0 is the one stored as "STARTTLS". The port
            // needs the same treatment below, as setValue() does not emit editingFinished().
            Q_EMIT security->activated(0);
            auto *port = w.findChild<QSpinBox *>(u"EPOSTA_PORT"_s);
            port->setValue(server.port());
            Q_EMIT port->editingFinished();

            // Without trusting the test's self-signed certificate the check refuses it.
            w.mailPassword()->setText(kPassword);
            // QLineEdit::setText() clears the modified flag, so it is set afterwards to make the
            // text count as typed. Swapping the two lines would lose it.
            w.mailPassword()->setModified(true);
            w.denemeGonder();
            QVERIFY(s.dialogs.last());
            QCOMPARE(s.dialogs.last()->caption, u"Uyarı"_s);
            QVERIFY2(s.dialogs.last()->text.contains(u"sertifika"_s), qPrintable(s.dialogs.last()->text));

            // Ticking the trust asks first; "Hayır" leaves it off.
            s.dialogs.answers << false;
            // The question comes up inside click(), so its answer has to be queued beforehand.
            w.mailTrustSelfSigned()->click();
            QVERIFY(!w.mailTrustSelfSigned()->isChecked());
            QVERIFY(s.dialogs.last()->text.contains(u"yalnız onayladığınız sertifika"_s));
            s.dialogs.answers << true;
            w.mailTrustSelfSigned()->click();
            QVERIFY(w.mailTrustSelfSigned()->isChecked());

            // The certificate's fingerprint is shown before any password goes out; "Hayır"
            // sends nothing, "Evet" trusts that key alone.
            w.mailPassword()->setText(u"yanlis-sifre"_s);
            w.mailPassword()->setModified(true);
            s.dialogs.answers << false;
            w.denemeGonder();
            // The last dialog is still the question about the key, since "Hayır" ended the attempt
            // there. The text must contain the fingerprint of this very server, and no message may
            // have arrived.
            QVERIFY2(s.dialogs.last()->text.contains(server.certificatePin()), qPrintable(s.dialogs.last()->text));
            QCOMPARE(s.dialogs.last()->kind, u"question"_s);
            QVERIFY(server.messages().isEmpty());
            // A wrong password: the server's refusal under "Ayrıntılar", never the password.
            s.dialogs.answers << true;
            w.denemeGonder();
            // Two dialogs come up in this attempt: the queued "Evet" accepts the key, then the
            // server turns the password down. last() is therefore the warning, not the question.
            QCOMPARE(s.dialogs.last()->caption, u"Uyarı"_s);
            QVERIFY(s.dialogs.last()->text.contains(u"şifreyi kabul etmedi"_s));
            // 535 is the SMTP reply for failed authentication. It belongs in the details, while
            // the main text says the same in Turkish.
            QVERIFY2(s.dialogs.last()->details.contains(u"535"_s), qPrintable(s.dialogs.last()->details));
            QVERIFY(!s.dialogs.last()->details.contains(u"yanlis-sifre"_s));

            w.mailPassword()->setText(kPassword);
            w.mailPassword()->setModified(true);
            // No answer is queued for this attempt, because the key was already accepted in the
            // previous one.
            w.denemeGonder();
            QCOMPARE(s.dialogs.last()->caption, u"Bilgi"_s);
            QVERIFY2(s.dialogs.last()->text.startsWith(u"Deneme e-postası satis@kavrin.example adresine gönderildi."_s),
                     qPrintable(s.dialogs.last()->text));
            // 250 is SMTP's reply for a completed action, quoted from the server's answer.
            QVERIFY(s.dialogs.last()->text.contains(u"250"_s));
            QVERIFY(server.waitFor(1));
            const QJsonObject test = server.messages().constFirst();
            QCOMPARE(test[u"to"_s].toString(), kSender);
            QCOMPARE(test[u"login"_s].toString(), u"satis"_s);

            // The picture is taken only when the variable names a folder; an ordinary run skips
            // this block.
            const QString screenshots = qEnvironmentVariable("KV_README_SCREENSHOTS");
            if (!screenshots.isEmpty()) {
                // The picture shows a provider's usual values, not the test server's.
                auto *host = w.findChild<QLineEdit *>(u"EPOSTA_SUNUCU"_s);
                // The blockers keep the display values from reaching whatever listens to these
                // widgets. They hold until the end of the block, so putting the real values back
                // is silent as well.
                const QSignalBlocker b1(host), b2(port), b3(w.mailTrustSelfSigned());
                host->setText(u"smtp.ornek.com.tr"_s);
                port->setValue(587);
                w.mailTrustSelfSigned()->setChecked(false);
                w.mailPassword()->clear();
                w.mailPassword()->setPlaceholderText(u"saklı (değiştirmek için yazınız)"_s);
                QApplication::processEvents();
                QVERIFY(w.grab().save(screenshots + u"/eposta_ayarlari.png"_s));
                // The test's values must be back before kaydet(), or the picture's server and port
                // would be saved. The password needs its modified flag again too, since clear()
                // and setText() reset it.
                host->setText(u"127.0.0.1"_s);
                port->setValue(server.port());
                w.mailTrustSelfSigned()->setChecked(true);
                w.mailPassword()->setText(kPassword);
                w.mailPassword()->setModified(true);
            }
            QVERIFY(w.kaydet());
        }
        // Both sides are compared as text, so the numeric port and the text columns go through the
        // same check. The trust setting is stored as the word "True", and the accepted fingerprint
        // is kept beside it.
        for (const auto &[field, value] :
             QList<QPair<QString, QVariant>>{{u"EPOSTA_SUNUCU"_s, u"127.0.0.1"_s},
                                             {u"EPOSTA_PORT"_s, server.port()},
                                             {u"EPOSTA_GUVENLIK"_s, u"STARTTLS"_s},
                                             {u"EPOSTA_KULLANICI"_s, u"satis"_s},
                                             {u"EPOSTA_GONDEREN"_s, kSender},
                                             {u"EPOSTA_SERTIFIKA_GUVEN"_s, u"True"_s},
                                             {u"EPOSTA_SERTIFIKA"_s, server.certificatePin()}})
            QCOMPARE(s.committed(u"SELECT %1 FROM TANIMLAR"_s.arg(field)).toString(), value.toString());

        // The password is in one file only, this user's store, which nobody else may read.
        QCOMPARE(kv::mailSettings::storedPassword(), kPassword);
        QStringList holding = filesHolding(m_config.path(), kPassword.toUtf8());
        QCOMPARE(holding.size(), 1);
        // The database was written by kaydet() just before, so this also shows that the password
        // did not end up among the company's settings.
        for (const QString &root : {s.fixture.programFolder(), s.fixture.dataFolder()})
            QVERIFY2(filesHolding(root, kPassword.toUtf8()).isEmpty(), qPrintable(root));
        struct stat st{};
        QCOMPARE(::stat(QFile::encodeName(holding.constFirst()).constData(), &st), 0);
        // The mask drops the file type bits and leaves the permissions: 0600 lets the owner read
        // and write, and nobody else. The folder around it must be 0700.
        QCOMPARE(st.st_mode & 0777, 0600u);
        QCOMPARE(::stat(QFile::encodeName(QFileInfo(holding.constFirst()).path()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);
        // Switching to another user takes root's rights, so this part runs only for root;
        // otherwise the permission bits above have to do.
        if (::geteuid() == 0) {
            // As another user: refused.
            QProcess other;
            // User, group and supplementary groups are all given up, so cat keeps none of root's
            // access. It must end with an error and print nothing of the password.
            other.start(u"setpriv"_s, {u"--reuid=nobody"_s, u"--regid=nogroup"_s, u"--clear-groups"_s, u"cat"_s,
                                       holding.constFirst()});
            QVERIFY(other.waitForFinished(10000));
            QVERIFY(other.exitCode() != 0);
            QVERIFY(!other.readAllStandardOutput().contains(kPassword.toUtf8()));
        }

        // Opening the page again shows that a password is kept, never the password.
        kv::TFrm_Tanimlar again;
        again.show();
        QVERIFY(again.mailPassword()->text().isEmpty());
        QVERIFY(again.mailPassword()->placeholderText().startsWith(u"saklı"_s));
        // Leaves the page through "Vazgeç", so nothing is stored from this second window.
        again.vazgec();
    }

    // From the quotation list: the send window is filled from the customer and the
    // templates, the message arrives with the PDF and the ticked file, the progress log
    // gets the line below what was there, and the quotation becomes "GÖNDERİLDİ".
    void quotationFromTheList()
    {
        Session s;
        SmtpServer server;
        QVERIFY(server.running());
        s.mailTo(server);
        // A fixed clock makes the time in the log line predictable: it must read "15.06.2026
        // 10:42". The guard after it clears the setting even when a failed check leaves the test
        // early.
        kv::Clock::set(QDateTime(QDate(2026, 6, 15), QTime(10, 42)));
        const auto restore = qScopeGuard([] { kv::Clock::set({}); });
        s.openQuotationList();

        // The script only collects values, and they are checked after the send. A QVERIFY inside
        // the lambda would return from the lambda alone and let the test go on.
        QString to, subject, body;
        QStringList names;
        QList<Qt::CheckState> ticks;
        onSend([&](kv::TFrm_Eposta_Gonder *w) {
            to = w->to()->text();
            subject = w->subject()->text();
            body = w->body()->toPlainText();
            for (int i = 0; i < w->files()->count(); ++i) {
                names << w->files()->item(i)->text();
                ticks << w->files()->item(i)->checkState();
            }
            const QString screenshots = qEnvironmentVariable("KV_README_SCREENSHOTS");
            if (!screenshots.isEmpty()) {
                w->show();
                QTest::qWaitForWindowExposed(w);
                w->grab().save(screenshots + u"/eposta_gonder.png"_s);
            }
            // Addresses are separated by a semicolon in the field, while the message that arrives
            // carries them joined by a comma.
            w->to()->setText(to + u"; muhasebe@isik.example"_s);
            w->cc()->setText(u"ali@isik.example"_s);
            // Row 0 is the quotation's PDF, row 1 the linked text file and row 2 the file that
            // does not exist. Rows 1 and 2 start unticked.
            w->files()->item(1)->setCheckState(Qt::Checked);
            w->files()->item(2)->setCheckState(Qt::Checked); // not there: not sent
            sendNow(w);
        });
        s.dialogs.answers << true; // "GÖNDERİLDİ" olarak değiştirilsin mi?
        // The second argument selects the kind of document: 1 for a quotation, 2 for an order. The
        // call returns after the template and send windows are done, so everything can be checked
        // right behind it.
        kv::eposta::listedenGonder(nullptr, 1);

        QCOMPARE(to, u"satinalma@isik.example"_s);
        QCOMPARE(subject, u"T-401 numaralı teklifimiz - Işık Elektrik"_s);
        QVERIFY2(body.startsWith(u"Sayın Ayşe Hanım,\n\n02.03.2026 tarihli, T-401 numaralı teklifimizi"_s),
                 qPrintable(body));
        QVERIFY2(body.contains(u"Genel toplam: 1.200,00 EUR"_s), qPrintable(body));
        QVERIFY(body.endsWith(u"Saygılarımızla,\nSistem Yöneticisi"_s));
        QCOMPARE(names, (QStringList{u"T-401.pdf"_s, u"Şartname.txt"_s, u"silinmiş.pdf (bulunamadı)"_s}));
        QCOMPARE(ticks, (QList<Qt::CheckState>{Qt::Checked, Qt::Unchecked, Qt::Unchecked}));

        QVERIFY(server.waitFor(1));
        const QJsonObject got = server.messages().constFirst();
        QCOMPARE(got[u"subject"_s].toString(), subject);
        QCOMPARE(got[u"to"_s].toString(), u"satinalma@isik.example, muhasebe@isik.example"_s);
        QCOMPARE(got[u"cc"_s].toString(), u"ali@isik.example"_s);
        QCOMPARE(got[u"from"_s].toString(), u"Kavrin Satış <satis@kavrin.example>"_s);
        const QJsonArray parts = got[u"attachments"_s].toArray();
        // Three files were ticked but two arrive: the missing one is dropped without stopping the
        // send.
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0].toObject()[u"name"_s].toString(), u"T-401.pdf"_s);
        // The server gives the path of the attachment it saved, so the text is read from the PDF
        // as received. The words looked for are the number, the customer and an item of the
        // quotation.
        const QString pdf = pdfToText(parts[0].toObject()[u"file"_s].toString());
        QVERIFY2(pdf.contains(u"T-401"_s) && pdf.contains(u"Işık Elektrik"_s) && pdf.contains(u"Montaj"_s),
                 qPrintable(pdf));
        QCOMPARE(parts[1].toObject()[u"name"_s].toString(), u"Şartname.txt"_s);

        // The earlier note stays on top and the new line follows it. Its parts are separated by
        // two spaces: date, time, user, then the recipients including the copy, then the files
        // that really went out. "silinmiş.pdf" must not appear.
        QCOMPARE(s.committedLog(), u"Müşteri aradı\n15.06.2026  10:42  Sistem Yöneticisi  E-posta ile gönderildi: "
                                   "satinalma@isik.example, muhasebe@isik.example, ali@isik.example, T-401.pdf, "
                                   "Şartname.txt"_s);
        QVERIFY(s.said(u"Onay"_s,
                       u"Teklif e-posta ile gönderildi. Teklifin durumu \"GÖNDERİLDİ\" olarak değiştirilsin mi?"_s,
                       kv::ui::Icon::Question));
        QCOMPARE(s.committedStatus(), u"GÖNDERİLDİ"_s);
        // Once sent, the question does not come again.
        s.dialogs.records.clear();
        onSend([](kv::TFrm_Eposta_Gonder *w) { sendNow(w); });
        // Opening the list again reads the row afresh, now with the status that the first send
        // committed.
        s.openQuotationList();
        kv::eposta::listedenGonder(nullptr, 1);
        QVERIFY(server.waitFor(2));
        QVERIFY(s.dialogs.texts().filter(u"değiştirilsin mi"_s).isEmpty());
        // Each send adds its own line; the second neither replaces nor merges with the first.
        QCOMPARE(s.committedLog().count(u"E-posta ile gönderildi"_s), 2);
    }

    // The main window's quotation and order pages carry the command; it sends the row the
    // page shows as current.
    void fromTheMainWindowPages()
    {
        Session s;
        SmtpServer server;
        QVERIFY(server.running());
        s.mailTo(server);
        kv::TFrm_Ana_Form main;
        main.show();
        QStringList subjects;
        // One script serves both pages and notes the subjects in the order of the loop, which
        // makes it visible which document each command picked up.
        onSend([&](kv::TFrm_Eposta_Gonder *w) {
            subjects << w->subject()->text();
            sendNow(w);
        });
        for (const auto &[page, command] : {std::pair{kv::TFrm_Ana_Form::PageTeklif, u"Teklif E-posta ile Gönder"_s},
                                            std::pair{kv::TFrm_Ana_Form::PageSiparis, u"Sipariş E-posta ile Gönder"_s}}) {
            main.showPage(page);
            // The command is looked up by its object name, so these texts must match the names
            // given in the main window.
            auto *send = main.findChild<QAction *>(command);
            QVERIFY2(send, qPrintable(command));
            send->trigger();
        }
        QCOMPARE(subjects, (QStringList{u"T-401 numaralı teklifimiz - Işık Elektrik"_s, u"S-501 numaralı siparişiniz"_s}));
        QVERIFY(server.waitFor(2));
        QVERIFY(s.committedLog().contains(u"E-posta ile gönderildi"_s));
        QVERIFY(s.committedLog(u"SIPARIS"_s, 501).contains(u"E-posta ile gönderildi"_s));
    }

    // An ordinary user sends too, but the status is the administrators' (no question).
    void ordinaryUserIsNotAskedAboutTheStatus()
    {
        Session s(u"ayse"_s);
        SmtpServer server;
        QVERIFY(server.running());
        s.mailTo(server);
        s.openQuotationList();
        onSend([](kv::TFrm_Eposta_Gonder *w) { sendNow(w); });
        kv::eposta::listedenGonder(nullptr, 1);
        QVERIFY(server.waitFor(1));
        // The clock is not fixed here, so the check starts at the user's name, after the date and
        // time. The PDF is the only file named, because linked files start unticked.
        QVERIFY(s.committedLog().contains(u"Ayşe Demir  E-posta ile gönderildi: satinalma@isik.example, T-401.pdf"_s));
        QVERIFY(s.dialogs.texts().filter(u"değiştirilsin mi"_s).isEmpty());
        QCOMPARE(s.committedStatus(), u"BEKLEMEDE"_s);
    }

    // A refused recipient, a wrong password, a server nobody answers at: a Turkish message
    // with the server's words under "Ayrıntılar", the window stays open, nothing recorded.
    void failuresRecordNothing_data()
    {
        QTest::addColumn<QString>("refuse");
        QTest::addColumn<bool>("wrongPassword");
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("details");
        QTest::newRow("refused recipient") << u"satinalma@isik.example"_s << false << false
                                           << u"\"satinalma@isik.example\" alıcısını kabul etmedi"_s
                                           << u"550"_s;
        QTest::newRow("wrong password") << QString() << true << false << u"şifreyi kabul etmedi"_s << u"535"_s;
        // "onnect" leaves out the first letter, so it matches whether the system's message writes
        // "Connection" or "connect".
        QTest::newRow("unreachable") << QString() << false << true << u"bağlanılamadı"_s << u"onnect"_s;
    }
    void failuresRecordNothing()
    {
        QFETCH(QString, refuse);
        QFETCH(bool, wrongPassword);
        QFETCH(bool, unreachable);
        QFETCH(QString, said);
        QFETCH(QString, details);
        Session s;
        // Just the wrong password row makes the server demand a sign-in, and just the refused
        // recipient row gives it an address to turn down. In the unreachable row it runs as well,
        // but the settings point elsewhere.
        SmtpServer server({.login = wrongPassword ? u"satis:"_s + kPassword : QString(),
                           .refuse = refuse.isEmpty() ? QStringList() : QStringList{refuse}});
        QVERIFY(server.running());
        s.mailTo(server, u"YOK"_s, wrongPassword ? u"satis"_s : QString());
        // Runs after mailTo(), whose port it overwrites with one where nothing listens.
        if (unreachable)
            s.sql(u"UPDATE TANIMLAR SET EPOSTA_PORT = %1"_s.arg(SmtpServer::closedPort()));
        // Stored for every row, but it matters where a user name is set: the server expects
        // kPassword and gets this one. The guard empties the store again, since later tests use
        // the same configuration folder.
        kv::mailSettings::storePassword(u"yanlis"_s);
        const auto forget = qScopeGuard([] { kv::mailSettings::storePassword({}); });
        s.openQuotationList();
        bool stayedOpen = false;
        onSend([&](kv::TFrm_Eposta_Gonder *w) {
            sendNow(w);
            // Taken before iptal(), which closes the window. The recipient field must be enabled
            // again, so that the user can correct it and retry; during a send it is disabled.
            stayedOpen = w->result() != QDialog::Accepted && w->to()->isEnabled();
            w->iptal();
        });
        kv::eposta::listedenGonder(nullptr, 1);
        QVERIFY(stayedOpen);
        const auto *shown = s.dialogs.last();
        QVERIFY(shown);
        QCOMPARE(shown->caption, u"Uyarı"_s);
        QVERIFY2(shown->text.contains(said), qPrintable(shown->text));
        QVERIFY2(shown->details.contains(details), qPrintable(shown->details));
        QCOMPARE(s.committedLog(), u"Müşteri aradı"_s);
        QCOMPARE(s.committedStatus(), u"BEKLEMEDE"_s);
        QVERIFY(s.dialogs.texts().filter(u"değiştirilsin mi"_s).isEmpty());
        QVERIFY(server.messages().isEmpty());
    }

    // A send that takes long leaves the window answering; "İptal" stops it, says so, and
    // nothing is recorded.
    void cancellingASend()
    {
        Session s;
        // The server holds its answer back for 30 seconds, while the whole test must be through in
        // under 15, so it cannot pass by simply waiting the send out.
        SmtpServer server({.slowSeconds = 30});
        QVERIFY(server.running());
        s.mailTo(server);
        s.openQuotationList();
        // Both start with the value that fails the test, so a script that never ran cannot look
        // like success.
        bool waited = false, closedWhileSending = true;
        onSend([&](kv::TFrm_Eposta_Gonder *w) {
            w->gonder();
            QTest::qWait(400);
            // isHidden() asks whether the bar itself was hidden, which also works when its window
            // is not on the screen; isVisible() would need the window shown.
            waited = w->sending() && !w->progressBar()->isHidden() && !w->to()->isEnabled();
            w->reject(); // Escape while sending stops the send, the window stays
            // Rejected is 0, also the result a QDialog starts with, so the deciding part is that
            // sending() still holds right after reject(): the stop takes effect later, through the
            // event loop. The wait that follows lets it finish before the window is closed.
            closedWhileSending = w->result() == QDialog::Rejected && !w->sending();
            QTest::qWaitFor([w] { return !w->sending(); }, 10000);
            w->iptal();
        });
        QElapsedTimer t;
        t.start();
        kv::eposta::listedenGonder(nullptr, 1);
        QVERIFY(t.elapsed() < 15000);
        QVERIFY(waited);
        QVERIFY(!closedWhileSending);
        QVERIFY(s.said(u"Bilgi"_s, u"Gönderim iptal edildi; e-posta gönderilmedi."_s, kv::ui::Icon::Information));
        QCOMPARE(s.committedLog(), u"Müşteri aradı"_s);
        QVERIFY(server.messages().isEmpty());
    }

    // In an open editor the line and the status join its pending edits; "&Vazgeç" gives
    // up those edits but not the record of what was sent.
    void editorKeepsTheRecordWhenEditsAreGivenUp()
    {
        Session s;
        SmtpServer server;
        QVERIFY(server.running());
        s.mailTo(server);
        s.openQuotationList();
        QString pendingLog, committedMeanwhile;
        // The first function opens the editor and the second drives it. An unrelated subject is
        // typed first, so that there is an edit to give up. The log is then read twice before
        // "Vazgeç": through the program's own view and as committed.
        const int r = kvtest::withEditor([] { kv::teklif::teklifDuzenle(nullptr); }, [&](kv::TFrm_Teklif *e) {
            kvtest::typeInto(e->field(u"TEKLIFIN_KONUSU"_s), u"Vazgeçilecek konu"_s);
            // The hook is left alone, because the editor's driver holds it and passes the template
            // and send windows on to this script.
            onSend([](kv::TFrm_Eposta_Gonder *w) { sendNow(w); }, false);
            s.dialogs.answers << true;
            e->epostaIleGonder();
            pendingLog = kvtest::own(u"SELECT CAST(GELISMELER AS VARCHAR(4000)) FROM TEKLIF WHERE ID = 401"_s).toString();
            committedMeanwhile = s.committedLog();
            e->vazgec();
        });
        QCOMPARE(r, int(QDialog::Rejected));
        QVERIFY(server.waitFor(1));
        QVERIFY2(pendingLog.startsWith(u"Müşteri aradı\n"_s) && pendingLog.contains(u"E-posta ile gönderildi"_s),
                 qPrintable(pendingLog));
        // Before giving up, the new line is visible only to the program itself. Afterwards exactly
        // the same log is committed, along with the status, while the typed subject is gone.
        QCOMPARE(committedMeanwhile, u"Müşteri aradı"_s);
        QCOMPARE(s.committedLog(), pendingLog);
        QCOMPARE(s.committedStatus(), u"GÖNDERİLDİ"_s);
        QVERIFY(s.committed(u"SELECT TEKLIFIN_KONUSU FROM TEKLIF WHERE ID = 401"_s).toString() !=
                u"Vazgeçilecek konu"_s);
    }

    // An order goes out with the order template and its own number; no status question.
    void orderFromTheList()
    {
        Session s;
        SmtpServer server;
        QVERIFY(server.running());
        s.mailTo(server);
        kv::Dataset *list = dm()->Tbl_Siparis_Liste;
        list->close();
        // The order counterpart of openQuotationList(), with the customer's name joined in the
        // same way but without a filter on revisions.
        list->setSelectSql(u"SELECT S.*, R.UNVANI FROM SIPARIS S LEFT JOIN REHBER R ON R.ID = S.CARI_KART_ID"_s);
        list->open();
        QVERIFY(list->locate(u"ID"_s, 501));
        QString to;
        onSend([&](kv::TFrm_Eposta_Gonder *w) {
            to = w->to()->text();
            sendNow(w);
        });
        kv::eposta::listedenGonder(nullptr, 2);
        QCOMPARE(to, u"siparis@cinar.example"_s);
        QVERIFY(server.waitFor(1));
        const QJsonObject got = server.messages().constFirst();
        QCOMPARE(got[u"subject"_s].toString(), u"S-501 numaralı siparişiniz"_s);
        QCOMPARE(got[u"attachments"_s].toArray()[0].toObject()[u"name"_s].toString(), u"S-501.pdf"_s);
        // "Priz" is the item on the seeded order, so finding it shows that the PDF was filled with
        // this order's lines.
        QVERIFY(pdfToText(got[u"attachments"_s].toArray()[0].toObject()[u"file"_s].toString()).contains(u"Priz"_s));
        QVERIFY(s.committedLog(u"SIPARIS"_s, 501).contains(u"E-posta ile gönderildi: siparis@cinar.example, S-501.pdf"_s));
        QVERIFY(s.dialogs.texts().filter(u"değiştirilsin mi"_s).isEmpty());
    }

    // Another user holds the quotation in an unsaved edit: the message went out, and the
    // user is told that it could not be noted on the document, instead of it silently missing.
    void lockedDocumentSaysTheSendWasNotNoted()
    {
        Session s;
        SmtpServer server;
        QVERIFY(server.running());
        s.mailTo(server);
        s.openQuotationList();
        // A second connection to the same database plays the other user. Its UPDATE is executed
        // but not committed, and that keeps Firebird from letting the program change the same row.
        // The transaction has to stay open until the send is over.
        fb::Attachment other;
        other.attach(kvtest::embedded(s.fixture.companyPath()));
        fb::Transaction tr(other);
        fb::Statement hold(other, tr, u"UPDATE TEKLIF SET TEKLIFIN_KONUSU = 'Başkası yazıyor' WHERE ID = 401"_s);
        hold.execute();
        onSend([](kv::TFrm_Eposta_Gonder *w) { sendNow(w); });
        kv::eposta::listedenGonder(nullptr, 1);
        QVERIFY(server.waitFor(1));
        QVERIFY(s.said(u"Uyarı"_s,
                       u"E-posta gönderildi, ancak belgenin gelişmelerine yazılamadı. Gönderimi elle not ediniz."_s,
                       kv::ui::Icon::Warning));
        // The other user's edit is dropped before the log is read. What remains must be the seeded
        // note alone, as the send did not write its line.
        tr.rollback();
        QCOMPARE(s.committedLog(), u"Müşteri aradı"_s);
        QVERIFY(s.dialogs.texts().filter(u"değiştirilsin mi"_s).isEmpty());
    }

    // Without a server and a sender nothing is tried.
    void unsetSettingsSayWhatIsMissing()
    {
        // mailTo() is left out on purpose, so the settings have neither a server nor a sender. No
        // script is set for the send window either: the warning has to come before it is needed.
        Session s;
        s.openQuotationList();
        kv::eposta::listedenGonder(nullptr, 1);
        QVERIFY(s.said(u"Uyarı"_s,
                       u"E-posta ayarları tamamlanmamış (sunucu, gönderen adresi). Ayarlar penceresinin \"E-posta\" "
                       "sayfasını doldurunuz."_s,
                       kv::ui::Icon::Warning));
        QCOMPARE(s.committedLog(), u"Müşteri aradı"_s);
    }
};

// Supplies main() with an application object, which the windows need, and runs the slots. The moc
// file is included below because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_MAIN(TestEposta)
#include "test_eposta.moc"
