#include "LinkBench.h"

#include "ListBench.h"
#include "TcpRelay.h"
#include "UiBench.h"
#include "app/Ana_Form.h"
#include "app/Program.h"
#include "app/UyariAcilis.h"
#include "app/giris.h"
#include "data/DataFolderSetup.h"
#include "data/DatabaseUser.h"
#include "data/PasswordHash.h"
#include "data/ProgramFolder.h"
#include "data/UserAccounts.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "documents/TeklifKomutlari.h"
#include "documents/Teklif_Formu.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"
#include "followup/Raporlar.h"
#include "printing/Yazdir.h"
#include "report/Engine.h"
#include "report/PreparedReport.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTableView>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

constexpr auto kCompany = "MERKEZ";
constexpr auto kDataYol = "KV_HAT";

// Every server account of a run starts with one prefix (the pid and a random part), so
// that runs never meet on the shared server, and each is dropped at the end.
const QString &accountPrefix()
{
    static const QString prefix =
        u"KVB%1_%2"_s.arg(getpid()).arg(QRandomGenerator::global()->bounded(0x1000, 0x10000), 0, 16).toUpper();
    return prefix;
}
// The measured user, an administrator of the office, as he types his name at sign-in.
QString signInName() { return accountPrefix().toLower() + u"y"_s; }

void giveToServer(const QString &path)
{
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                                    QFile::ExeOwner | QFile::ExeGroup);
    if (const passwd *pw = getpwnam("firebird")) {
        const QByteArray p = QFile::encodeName(path);
        if (chown(p.constData(), pw->pw_uid, pw->pw_gid) != 0)
            throw fb::Error(u"Dosya firebird kullanıcısına verilemedi (chown, root gerekir): %1"_s.arg(path));
    }
}

void executeOn(const QString &path, const QStringList &statements)
{
    fb::Attachment att;
    att.attach({path, u"SYSDBA"_s, QString()});
    fb::Transaction tr(att);
    for (const QString &s : statements)
        fb::executeImmediate(tr, s);
    tr.commit();
}

LinkGoal within(double ms) { return {ms, 0, u"≤ %1 ms"_s.arg(ms)}; }
LinkGoal atMost(quint64 trips) { return {0, trips, u"≤ %1 gidiş-dönüş (round trips)"_s.arg(trips)}; }

double msOf(const QElapsedTimer &t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

void paint(QWidget &w)
{
    QCoreApplication::processEvents();
    w.repaint();
    QCoreApplication::processEvents();
}

quint64 medianOf(std::vector<quint64> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The office: registry, template and company on the server, owned by an account of the
// run; each program user signs in to the server as himself. A program folder of its own
// whose settings, without any password, point through the relay.
struct Office
{
    QString serverFolder;
    QString serverData;   // "host/port:folder", straight to the server
    QString serverAdmin;  // the server administrator's password, for setting up and dropping the accounts
    QString owner = linkOwner();
    QString ownerPassword = kv::PasswordHash::generate(20);
    QString user = signInName();
    QString password; // his sign-in: the registry's password, or on his own account his own from the first sign-in
    bool sharedPassword = false; // everybody connects as the owner, its password in the settings
    QString programFolder;
    QString velvora; // the program, as a file of the program folder so it finds the settings there
    qint64 quotationId = 0;
    QString quotationNo;
};

void writeSettings(const Office &o, const QString &dataFolder)
{
    kv::DbSettings db;
    db.dataFolder = dataFolder;
    db.user = o.owner;
    if (o.sharedPassword)
        db.password = o.ownerPassword;
    if (!db.save(o.programFolder + u"/Ayarlar/Db_Ayar.ini"_s))
        throw fb::Error(u"Ayar dosyası yazılamadı: %1"_s.arg(o.programFolder));
}

// The run's server accounts (owner, list account, the measured user) and its server
// folder go at the end, also when a step failed half-way.
struct OfficeCleanup
{
    const Office &o;
    bool keepFiles;
    ~OfficeCleanup()
    {
        kv::ProgramFolder::setOverride(QString());
        try {
            if (kv::Frm_DataModule)
                kv::Frm_DataModule->disconnect();
            if (kv::Frm_DataModule_Firma)
                kv::Frm_DataModule_Firma->disconnect();
        } catch (const fb::Error &) {
        }
        if (!o.serverData.isEmpty()) {
            try {
                fb::Attachment admin;
                admin.attach({o.serverData + u"/FIRMA.FDB"_s, u"SYSDBA"_s, o.serverAdmin});
                kv::UserAccounts::dropServerUser(admin, kv::UserAccounts::serverName(o.user));
                kv::UserAccounts::dropServerUser(admin, kv::UserAccounts::listUserOf(o.owner));
                kv::DatabaseUser::drop(admin, o.owner);
                admin.detach();
            } catch (const fb::Error &e) {
                qWarning("server accounts %s* not dropped: %s", qPrintable(accountPrefix()), e.what());
            }
        }
        if (!keepFiles && !o.serverFolder.isEmpty())
            QDir(o.serverFolder).removeRecursively();
    }
};

// The program folder of the office's workstation.
void makeProgramFolder(Office &o, const QString &workFolder)
{
    o.programFolder = QDir(workFolder).filePath(u"hat-program"_s);
    QDir(o.programFolder).removeRecursively();
    QDir().mkpath(o.programFolder + u"/Ayarlar"_s);
    // The warnings window is measured by itself; at sign-in it would add its own lists.
    {
        QSettings uyari(o.programFolder + u"/Ayarlar/uyari.ini"_s, QSettings::IniFormat);
        uyari.setValue(u"UYARI/DURUM"_s, u"False"_s);
    }
    const QString bin = QCoreApplication::applicationDirPath();
    QFile::link(bin + u"/Rapor"_s, o.programFolder + u"/Rapor"_s);
    o.velvora = o.programFolder + u"/velvora"_s;
    const QByteArray from = QFile::encodeName(bin + u"/velvora"_s);
    const QByteArray to = QFile::encodeName(o.velvora);
    if (::link(from.constData(), to.constData()) != 0 && !QFile::copy(bin + u"/velvora"_s, o.velvora))
        throw fb::Error(u"Program dosyası hazırlanamadı: %1"_s.arg(o.velvora));
}

void makeOffice(Office &o, const QString &localDatabase, const QString &workFolder, const ServerTarget &server,
                int lines)
{
    o.password = kv::PasswordHash::generate(12);
    // The quotation measured, added to the generated data before it goes to the server.
    {
        kv::TFrm_DataModule dm;
        dm.connectToPath({localDatabase, u"SYSDBA"_s, QString()});
        o.quotationId = makeQuotation(dm, lines);
        fb::Statement st(dm.IBDatabase, dm.IBTransaction, u"SELECT EVRAK_NO FROM TEKLIF WHERE ID = :ID"_s);
        st.setParam(u"ID"_s, o.quotationId);
        st.open();
        if (st.fetch())
            o.quotationNo = st.value(0).toString();
        st.close();
        dm.disconnect();
    }
    // Registry and template made as the owner, as the setup tool makes them; the office's
    // administrator still with a password of the registry, as before accounts of their own.
    const QString registry = QDir(workFolder).filePath(u"FIRMA.FDB"_s);
    const QString emptyCompany = QDir(workFolder).filePath(u"DATA.FDB"_s);
    QFile::remove(registry);
    QFile::remove(emptyCompany);
    kv::DataFolderSetup::createRegistryDatabase(registry, o.owner, QString());
    kv::DataFolderSetup::createCompanyDatabase(emptyCompany, o.owner, QString());
    executeOn(registry,
              {u"INSERT INTO FIRMA_TANIM (ID, FIRMA_KODU, UNVANI, DATA_YOL) VALUES (GEN_ID(GEN_FIRMA_TANIM_ID, 1), "
               "'%1', 'Merkez', '%2')"_s.arg(QLatin1StringView(kCompany), QLatin1StringView(kDataYol)),
               u"INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, YONETICI, ADI_SOYADI) VALUES "
               "(GEN_ID(GEN_KULLANICI_ID, 1), '%1', '%2', 'True', 'Sistem Yöneticisi')"_s
                   .arg(o.user, kv::PasswordHash::hash(o.password))});

    o.serverFolder = QDir(server.folder).filePath(u"velvora-hat-%1"_s.arg(getpid()));
    QDir(o.serverFolder).removeRecursively();
    if (!QDir().mkpath(o.serverFolder + u"/Bos_Data"_s))
        throw fb::Error(u"Sunucu klasörü oluşturulamadı: %1"_s.arg(o.serverFolder));
    giveToServer(o.serverFolder);
    giveToServer(o.serverFolder + u"/Bos_Data"_s);
    for (const auto &[from, to] : {std::pair{registry, u"FIRMA.FDB"_s}, std::pair{emptyCompany, u"Bos_Data/DATA.FDB"_s},
                                   std::pair{localDatabase, QString(QLatin1StringView(kDataYol) + u".FDB"_s)}}) {
        const QString target = o.serverFolder + u'/' + to;
        if (!QFile::copy(from, target))
            throw fb::Error(u"Veri tabanı sunucu klasörüne kopyalanamadı: %1"_s.arg(target));
        giveToServer(target);
    }
    QFile::remove(emptyCompany);

    // On the server the office moves to accounts of its own, as the setup tool moves one
    // (--kullanicilari-tasi): the owner exists there first; every user then gets a
    // one-time password, the list account is made, the databases get their roles.
    o.serverAdmin = server.password;
    o.serverData = server.host + u':' + o.serverFolder;
    {
        fb::Attachment admin;
        admin.attach({o.serverData + u"/FIRMA.FDB"_s, u"SYSDBA"_s, o.serverAdmin});
        kv::DatabaseUser::create(admin, o.owner, o.ownerPassword);
        admin.detach();
    }
    if (o.sharedPassword)
        return;
    kv::DbSettings owner;
    owner.dataFolder = o.serverData;
    owner.user = o.owner;
    owner.password = o.ownerPassword;
    const kv::UserAccounts::MoveResult moved = kv::UserAccounts::moveToOwnAccounts(owner, u"SYSDBA"_s, o.serverAdmin);
    o.password.clear();
    for (const auto &[name, oneTime] : moved.oneTimePasswords)
        if (name == o.user)
            o.password = oneTime;
    if (o.password.isEmpty())
        throw fb::Error(u"Ölçülen kullanıcıya sunucuda hesap açılmadı: %1"_s.arg(o.user));
}

// The measured user's first sign-in, straight to the server: the one-time password of the
// move is replaced by his own (asked twice), as the sign-in window asks it.
void firstSignIn(Office &o)
{
    writeSettings(o, o.serverData);
    const QString own = kv::PasswordHash::generate(12);
    kv::ui::ScopedScriptedDialogs dialogs;
    dialogs.answers << own << own;
    {
        kv::TFrm_Giris giris;
        giris.openMainWindow = [] { return true; };
        giris.prepare();
        giris.companyCombo()->setEditText(QLatin1StringView(kCompany));
        giris.userEdit()->setText(o.user);
        giris.passwordEdit()->setText(o.password);
        giris.ok();
        if (giris.result() != QDialog::Accepted)
            throw fb::Error(u"İlk giriş yapılamadı: %1"_s.arg(dialogs.texts().join(u" / "_s)));
    }
    // What is measured is this mode: the company connection is the user's own, in his role.
    fb::Statement st(kv::Frm_DataModule->IBDatabase, kv::Frm_DataModule->IBTransaction,
                     u"SELECT TRIM(CURRENT_USER) || ' ' || TRIM(CURRENT_ROLE) FROM RDB$DATABASE"_s);
    st.executeSingleton();
    const QString who = st.value(0).toString();
    st.close();
    const QString expected = kv::UserAccounts::serverName(o.user) + u' ' + kv::UserAccounts::kAdminRole;
    if (who != expected)
        throw fb::Error(u"Firma veri tabanına kullanıcının kendi hesabıyla bağlanılmadı: %1 (beklenen %2)"_s.arg(who, expected));
    kv::Frm_DataModule->disconnect();
    kv::Frm_DataModule_Firma->disconnect();
    o.password = own;
}

class Rounds
{
public:
    explicit Rounds(TcpRelay &relay) : m_relay(relay) {}

    // Times f and counts its round trips; the warm-up round is kept apart.
    void measure(const QString &name, const LinkGoal &goal, bool keep, const std::function<void()> &f)
    {
        const quint64 before = m_relay.roundTrips();
        QElapsedTimer t;
        t.start();
        f();
        const double ms = msOf(t);
        const quint64 trips = m_relay.roundTrips() - before;
        if (!keep)
            return;
        auto &s = m_samples[name];
        if (s.first.empty()) {
            m_order << name;
            m_goals[name] = goal;
        }
        s.first.push_back(ms);
        s.second.push_back(trips);
    }

    std::vector<LinkFigure> figures() const
    {
        std::vector<LinkFigure> out;
        for (const QString &name : m_order) {
            const auto &s = m_samples.at(name);
            LinkFigure f;
            f.name = name;
            f.goal = m_goals.at(name);
            f.allMs = s.first;
            f.allTrips = s.second;
            f.ms = median(s.first);
            f.trips = medianOf(s.second);
            out.push_back(f);
        }
        return out;
    }

private:
    TcpRelay &m_relay;
    QStringList m_order;
    std::map<QString, std::pair<std::vector<double>, std::vector<quint64>>> m_samples;
    std::map<QString, LinkGoal> m_goals;
};

void signOut(kv::TFrm_Ana_Form *main)
{
    delete main;
    QCoreApplication::processEvents();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!qobject_cast<QDialog *>(w) || w->isVisible())
            qWarning("left open: %s", w->metaObject()->className());
    kv::Frm_DataModule->disconnect();
    kv::Frm_DataModule_Firma->disconnect();
}

void oneRound(Rounds &r, bool keep, const Office &o)
{
    // Sign-in: the window lists the companies, OK checks the user and opens the company,
    // and the main window paints its quotation list.
    kv::TFrm_Ana_Form *main = nullptr;
    // A step that fails leaves no main window behind to outlive the application.
    const struct CloseMain
    {
        kv::TFrm_Ana_Form *&w;
        ~CloseMain() { delete w; }
    } closeMain{main};
    r.measure(u"Giriş → ana pencerenin ilk çizimi (sign-in to the main window's first paint)"_s, within(1500), keep, [&] {
        kv::TFrm_Giris giris;
        giris.openMainWindow = [&main] {
            main = new kv::TFrm_Ana_Form;
            main->showMainWindow();
            return true;
        };
        giris.show();
        QCoreApplication::processEvents();
        giris.companyCombo()->setEditText(QLatin1StringView(kCompany));
        giris.userEdit()->setText(o.user);
        giris.passwordEdit()->setText(o.password);
        giris.ok();
        if (!main)
            throw fb::Error(u"Giriş yapılamadı."_s);
        QTableView *v = main->grid(kv::TFrm_Ana_Form::PageTeklif)->view();
        QCoreApplication::processEvents();
        v->viewport()->repaint();
        QCoreApplication::processEvents();
    });

    // The rest of the main list, read here at once rather than in the background
    // slices, so that it does not share the connection with the actions measured next.
    r.measure(u"  ana listenin geri kalanı (the rest of the main list)"_s, {}, keep,
              [] { kv::Frm_DataModule->Tbl_Teklif_Liste->fetchRemaining(); });
    // What the main window prepares for the editor while the user reads the list
    // (from half a second after the first paint, a step per turn of the event loop).
    r.measure(u"  düzenleyicinin önceden hazırlığı (the editor's preparation while the list is read)"_s, {}, keep,
              [main] { main->finishWarmUp(); });

    {
        std::unique_ptr<kv::TFrm_Teklif> editor;
        const auto open = [&] {
            kv::teklif::openHeader(o.quotationId, {});
            kv::teklif::openDetails();
            editor = std::make_unique<kv::TFrm_Teklif>(kv::TFrm_Teklif::Edit);
            editor->show();
            paint(*editor);
        };
        // The first opening after signing in (once the preparation above is done); the
        // ones after it are what a day's work meets.
        r.measure(u"Teklif formu, girişten sonra ilk açılış (quotation editor, first opening after sign-in)"_s,
                  within(400), keep, open);
        editor->vazgec();
        editor.reset();
        // Closing re-read the main list; it is read to its end before the next opening.
        kv::Frm_DataModule->Tbl_Teklif_Liste->fetchRemaining();
        QCoreApplication::processEvents();
        r.measure(u"Teklif formu açılışı (quotation editor open)"_s, within(400), keep, open);
        r.measure(u"Açık formdan PDF'e yazdırma (print to PDF from the open editor)"_s, within(1000), keep, [&] {
            kv::yazdir::prepareQuotation(0, true);
            QString error;
            if (!kv::yazdir::pdf(kv::ProgramFolder::path() + u"/Rapor/Standart_Teklif.fr3"_s,
                                 o.programFolder + u"/teklif.pdf"_s, &error))
                throw fb::Error(u"PDF yazılamadı: %1"_s.arg(error));
        });
        kv::Dataset *head = kv::Frm_DataModule->Tbl_Teklif;
        kv::Dataset *lines = kv::Frm_DataModule->Tbl_Teklif_Satir;
        for (int i = 0; i < 3; ++i) {
            // Each line another product, as lines are typed in.
            const QVariant product = lines->value(u"STOK_KART_ID"_s).toLongLong() + 1 + i;
            lines->append();
            lines->setValue(u"TEKLIF_ID"_s, o.quotationId);
            lines->setValue(u"TEKLIF_KUR"_s, head->value(u"UYGULANAN_KUR"_s));
            lines->setValue(u"TEKLIF_PARA_BIRIMI"_s, head->value(u"PARA_BIRIMI"_s));
            lines->setValue(u"TARIH"_s, head->value(u"TARIH"_s));
            lines->setValue(u"STOK_KART_ID"_s, product);
            lines->setValue(u"MIKTAR"_s, 1.0 + i);
            // The first post of a connection prepares its statements; the later ones are the figure.
            r.measure(u"Satır kaydı, post() (a line post)"_s, atMost(3), keep && i > 0, [&] { lines->post(); });
            // What the editor asks after the post (the line's last price), apart.
            r.measure(u"  post() sonrası son fiyat (the editor's last price, after the post)"_s, {}, keep && i > 0,
                      [&] { QCoreApplication::processEvents(); });
        }
        r.measure(u"\"&Kaydet\""_s, atMost(2), keep, [&] { editor->kaydet(); });
        editor.reset();
        QCoreApplication::processEvents();
    }

    const std::pair<kv::ReportKind, QString> reports[] = {
        {kv::ReportKind::Quotations, u"TEKLİF LİSTESİ"_s},
        {kv::ReportKind::QuotationLines, u"TEKLİF SATIR LİSTESİ"_s},
        {kv::ReportKind::Orders, u"SİPARİŞ LİSTESİ"_s},
        {kv::ReportKind::OrderLines, u"SİPARİŞ DETAY LİSTESİ"_s},
        {kv::ReportKind::Deliveries, u"SİPARİŞ TESLİMAT LİSTESİ"_s},
    };
    for (const auto &[kind, title] : reports) {
        r.measure(u"Rapor %1, ilk çizim (report list first paint)"_s.arg(title), within(1000), keep, [&] {
            kv::TFrm_Raporlar w(kind);
            w.show();
            paint(w);
        });
        QCoreApplication::processEvents();
    }
    r.measure(u"Uyarılar penceresi (warnings window)"_s, within(1000), keep, [&] {
        kv::TFrm_Uyari w(main);
        w.show();
        paint(w);
        w.hide();
    });
    signOut(main);
    main = nullptr;

    // A cold start of the program that prints the quotation and ends.
    r.measure(u"velvora --yazdir-pdf, soğuk başlangıç (cold start)"_s, within(1500), keep, [&] {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.remove(u"VELVORA_SIFRE"_s);
        p.setProcessEnvironment(env);
        p.start(o.velvora, {u"--yazdir-pdf"_s, o.quotationNo, o.programFolder + u"/cold.pdf"_s, u"--firma"_s,
                            QLatin1StringView(kCompany), u"--kullanici"_s, o.user, u"--sifre-girdiden"_s});
        p.write(o.password.toUtf8() + '\n');
        p.closeWriteChannel();
        const bool done = p.waitForFinished(120000);
        if (!done || p.exitCode() != 0)
            throw fb::Error(u"velvora --yazdir-pdf başarısız: %1"_s.arg(QString::fromUtf8(p.readAllStandardError())));
    });
}

} // namespace

QString linkOwner() { return accountPrefix() + u"_S"_s; }

std::vector<LinkFigures> measureLink(const QString &localDatabase, const QString &workFolder,
                                     const ServerTarget &server, const std::vector<int> &delaysMs, int lines,
                                     int rounds, bool keepCopy, bool sharedPassword)
{
    const QString host = server.hostName();
    const quint16 port = server.port();
    Office o;
    o.sharedPassword = sharedPassword;
    const OfficeCleanup cleanup{o, keepCopy};
    makeOffice(o, localDatabase, workFolder, {host + u'/' + QString::number(port), server.password, server.folder},
               lines);
    makeProgramFolder(o, workFolder);
    kv::ProgramFolder::setOverride(o.programFolder);
    kv::registerWindowOpeners(); // the warnings window's pages, as the program has them
    if (!sharedPassword)
        firstSignIn(o);

    std::vector<LinkFigures> out;
    for (const int delay : delaysMs) {
        TcpRelay relay(host, port);
        relay.setOneWayDelay(std::chrono::microseconds(delay * 500));
        const quint16 relayPort = relay.start();
        writeSettings(o, u"127.0.0.1/%1:%2"_s.arg(relayPort).arg(o.serverFolder));
        Rounds r(relay);
        for (int i = 0; i <= rounds; ++i) {
            // A message box would wait for a click; any message here means a step went wrong.
            kv::ui::ScopedScriptedDialogs dialogs;
            oneRound(r, i > 0, o);
            if (!dialogs.records.isEmpty())
                throw fb::Error(u"Ölçüm sırasında bir ileti çıktı: %1"_s.arg(dialogs.texts().join(u" / "_s)));
        }
        LinkFigures f;
        f.delayMs = delay;
        f.lines = lines;
        f.figures = r.figures();
        out.push_back(std::move(f));
        relay.stop();
    }
    return out;
}

} // namespace bench
