/*
 * Runs the sign-in: the constructor builds the dialog and the shared data modules, showing it
 * calls prepare() to read the settings and connect the company registry, and ok() carries one
 * attempt through. ok() keeps a fixed order: server sign-in where users have their own accounts,
 * company lookup, user lookup, password check, company database, main window. A step that fails
 * returns with the dialog still open for another try. m_settings holds what the settings file
 * said, while m_session is what the company database is opened with and may be replaced by a
 * server sign-in.
 */
#include "app/giris.h"

#include "app/Ana_Form.h"
#include "app/RememberedSignIn.h"
#include "data/PasswordHash.h"
#include "data/ProgramFolder.h"
#include "data/UserAccounts.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "data/datamodul_rapor.h"
#include "fb/Error.h"
#include "ini/IniFile.h"
#include "runtime/Rights.h"
#include "ui/Dialogs.h"
#include "ui/ErrorDisplay.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

TFrm_Giris::TFrm_Giris(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"TFrm_Giris"_s);
    setWindowTitle(u"Kavrin Yazılım - Velvora Programı 1.0.9"_s);
    // A small fixed dialog without title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    // The data modules, in start order; none connects yet.
    if (!Frm_DataModule_Firma)
        Frm_DataModule_Firma = new TFrm_DataModule_Firma(qApp);
    // The modules are global and owned by qApp, so a second sign-in window uses the existing ones
    // instead of replacing them.
    if (!Frm_DataModule)
        Frm_DataModule = new TFrm_DataModule(qApp);
    if (!Frm_DataModule_Rapor)
        Frm_DataModule_Rapor = new TFrm_DataModule_Rapor(qApp);

    auto *group = new QGroupBox(u" Kullanıcı Girişi "_s, this);
    auto *form = new QFormLayout(group);
    m_company = new QComboBox(group);
    // A code may be typed as well as picked; NoInsert keeps a mistyped one from joining the list.
    m_company->setEditable(true);
    m_company->setInsertPolicy(QComboBox::NoInsert);
    m_user = new QLineEdit(group);
    m_password = new QLineEdit(group);
    m_password->setEchoMode(QLineEdit::Password);
    m_remember = new QCheckBox(u"Kullanıcı Bilgilerini Anımsa"_s, group);
    form->addRow(u"Firma Kodu :"_s, m_company);
    form->addRow(u"Kullanıcı Adı:"_s, m_user);
    form->addRow(u"Şifre"_s, m_password);
    form->addRow(QString(), m_remember);

    m_ok = new QPushButton(u"&Tamam"_s, this);
    m_cancel = new QPushButton(u"İ&ptal"_s, this);
    // Buttons in a dialog are auto-default unless told otherwise, and Enter in a field would press
    // one; with that off, Enter is left to eventFilter().
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, &TFrm_Giris::ok);
    connect(m_cancel, &QPushButton::clicked, this, &TFrm_Giris::cancel);
    // eventFilter() compares the watched object with these widgets, so a field added here needs
    // its own branch there.
    for (QWidget *w : {static_cast<QWidget *>(m_company), static_cast<QWidget *>(m_user),
                       static_cast<QWidget *>(m_password), static_cast<QWidget *>(m_ok)})
        w->installEventFilter(this);
    if (m_company->lineEdit())
        m_company->lineEdit()->installEventFilter(this);

    // The main window has no parent and deletes itself on closing, because this dialog is
    // destroyed before the event loop starts.
    openMainWindow = [] {
        auto *main = new TFrm_Ana_Form;
        main->setAttribute(Qt::WA_DeleteOnClose);
        main->showMainWindow();
        return true;
    };
}

void TFrm_Giris::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centre minus half the dialog gives its top-left corner: an area centred on (960, 520) and a
    // dialog of 300 by 200, whose own centre is (149, 99), give (811, 421).
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    prepare();
}

// Runs at each showing, so it clears the list and reads the settings again. The remembered values
// are loaded even when the settings are faulty or the registry cannot be opened.
void TFrm_Giris::prepare(TFrm_DataModule_Firma::CompanyList list)
{
    // Kept for signInToServer(), which reconnects the registry in the same mode after a failed
    // attempt.
    m_companyList = list;
    m_company->clear();
    m_settings = DbSettings::load();
    const DbSettings &settings = m_settings;
    if (!settings.error.isEmpty()) {
        // Without the settings there is no registry to open; the file's fault is the news.
        Frm_DataModule_Firma->disconnect();
        ui::Dialogs::instance().message(this, u"Uyarı"_s, settings.error, ui::Icon::Warning);
        loadRemembered();
        return;
    }
    // Without a stored password the file holds no secret worth a warning about its permissions.
    if (!settings.password.isEmpty())
        warnIfReadableByOthers(DbSettings::defaultPath(), u"veri tabanı şifresini"_s);
    try {
        Frm_DataModule_Firma->connectTo(settings, list);
        if (list == TFrm_DataModule_Firma::CompanyList::Read)
            m_company->addItems(Frm_DataModule_Firma->companyCodes());
    } catch (const fb::Error &e) {
        // No sign-in is possible; the database's own words say why.
        ui::Dialogs::instance().detailedMessage(
            this, u"Hata"_s,
            u"Firma kayıt veri tabanı açılamadı: %1\n\n%2"_s.arg(settings.databasePath(u"FIRMA.FDB"_s), e.message()),
            e.details(), ui::Icon::Error);
    }
    loadRemembered();
}

// Must run after the company list is filled, as the choice of the first company depends on its
// count.
void TFrm_Giris::loadRemembered()
{
    const RememberedSignIn r = RememberedSignIn::load();
    if (!r.error.isEmpty())
        ui::Dialogs::instance().message(this, u"Uyarı"_s, r.error, ui::Icon::Warning);
    else if (r.legacyPassword)
        warnIfReadableByOthers(RememberedSignIn::iniPath(), u"kayıtlı giriş şifresini"_s);
    m_remember->setChecked(r.remember);
    // Nothing remembered: an office with one company (or a first sign-in) need not type its code.
    if (r.company.isEmpty() && m_company->count() > 0)
        m_company->setCurrentIndex(0);
    else
        m_company->setEditText(r.company);
    m_user->setText(r.user);
    m_password->setText(r.password);
    m_legacyPassword = r.legacyPassword;
    // With remembered values in the fields, a single Enter on the button signs in; otherwise
    // typing starts at the company code.
    if (m_remember->isChecked())
        m_ok->setFocus();
    else
        m_company->setFocus();
}

// secret is not the secret itself but the Turkish words naming it. They go into the sentence as
// its object, so they must carry the matching case ending.
void TFrm_Giris::warnIfReadableByOthers(const QString &path, const QString &secret)
{
    // Once a run for each file: the window may be prepared again.
    static QSet<QString> warned;
    // A file that passes is not noted in the set, so it can still be warned about if its
    // permissions are loosened later in the run.
    if (!IniFile::isReadableByOthers(path) || warned.contains(path))
        return;
    warned.insert(path);
    const QFileInfo info(path);
    const QString readers = info.permissions() & QFileDevice::ReadOther
                                ? u"bu bilgisayardaki bütün kullanıcı hesapları"_s
                                : u"dosyanın grubundaki (%1) kullanıcı hesapları"_s.arg(info.group());
    // The three values go in through one arg() call, so a percent sign in the path is not taken
    // for a placeholder.
    ui::Dialogs::instance().message(
        this, u"Uyarı"_s,
        u"%1 dosyası %2 tutuyor ve %3 onu okuyabiliyor. Sistem yöneticinizden dosyayı yalnız sahibinin "
        "okuyabileceği hale getirmesini isteyiniz (chmod 600)."_s.arg(QDir::toNativeSeparators(path), secret,
                                                                        readers),
        ui::Icon::Warning);
}

// Connects with m_session rather than m_settings, so on a server with per-user accounts the
// company database is opened as the signed-in user.
bool TFrm_Giris::openCompany(const QString &dataYol)
{
    try {
        Frm_DataModule->connectTo(m_session, dataYol);
        return true;
    } catch (const fb::Error &e) {
        // ok() asks isConnected() on the next try to decide when the history name is set, so a
        // failed connection must not linger.
        Frm_DataModule->disconnect();
        ui::Dialogs::instance().detailedMessage(
            this, u"Hata"_s,
            u"Firma veri tabanı açılamadı: %1\n\n%2"_s.arg(m_settings.databasePath(dataYol + u".FDB"_s), e.message()),
            e.details(), ui::Icon::Error);
        return false;
    }
}

void TFrm_Giris::ok()
{
    TFrm_DataModule_Firma *reg = Frm_DataModule_Firma;
    if (!reg->isConnected()) {
        ui::Dialogs::instance().message(
            this, u"Uyarı"_s,
            u"Firma kayıt veri tabanı açılamadığı için giriş yapılamıyor. Veri tabanı "
            "sunucusunu ve Ayarlar/Db_Ayar.ini dosyasındaki veri klasörünü "
            "denetledikten sonra programı yeniden başlatınız."_s,
            ui::Icon::Warning);
        return;
    }
    const bool perUser = UserAccounts::perUserAccounts(m_settings);
    // Starting again from the settings as read keeps the account of an earlier attempt out of this
    // one.
    m_session = m_settings;
    if (perUser) {
        // The server needs both values, so they are tested before it is asked. Without per-user
        // accounts the same test comes after the company code, whose message then has precedence.
        if (m_user->text().isEmpty() || m_password->text().isEmpty())
            return;
        if (!signInToServer())
            return;
    }
    Dataset *users = reg->Tbl_Kullanicilar;
    Dataset *companies = reg->Tbl_Firmalar;
    try {
        // Users and companies added since the window opened are seen.
        users->close();
        users->open();
        companies->close();
        companies->open();
    } catch (const fb::Error &e) {
        ui::showError(this, e);
        return;
    }
    const QString code = m_company->currentText();
    // locate() also moves the data set to the row found. DATA_YOL is read from that row further
    // down, so nothing in between may move it.
    if (!companies->locate(u"FIRMA_KODU"_s, code)) {
        ui::Dialogs::instance().message(
            this, u"Uyarı"_s,
            code.isEmpty() ? u"Firma kodunu listeden seçiniz."_s
                           : u"'%1' firma kodu bulunamadı. Firma kodunu listeden seçiniz; büyük ve küçük "
                             "harfler ayrı sayılır."_s.arg(code),
            ui::Icon::Warning);
        m_company->setFocus();
        return;
    }
    if (m_user->text().isEmpty() || m_password->text().isEmpty())
        return;
    if (!reg->locateUser(m_user->text())) {
        ui::Dialogs::instance().message(this, u"Uyarı"_s, u"Yanlış Kullanıcı Adı"_s, ui::Icon::Error);
        m_user->setFocus();
        return;
    }
    // SIFRE can hold a hash, the one-time mark or, in an older registry, the password as plain
    // text.
    const QString stored = users->value(u"SIFRE"_s).toString();
    // The server has checked the password of its own users. A one-time mark is no password.
    if (!perUser && (stored == UserAccounts::kOneTimePassword || !PasswordHash::verify(stored, m_password->text()))) {
        ui::Dialogs::instance().message(this, u"Uyarı"_s, u"Yanlış Şifre"_s, ui::Icon::Error);
        m_password->setFocus();
        return;
    }
    // Reached only once the typed password has matched, so it is the right text to hash.
    if (!perUser && !PasswordHash::isHash(stored)) {
        // An older registry kept the password itself: keep only its hash from now on.
        try {
            users->setValue(u"SIFRE"_s, PasswordHash::hash(m_password->text()));
            users->post();
            reg->IBTransaction.commitRetaining();
        } catch (const fb::Error &e) {
            // Drops the pending edit, so that the row is not left half changed for the next try.
            users->cancel();
            ui::showError(this, e);
            return;
        }
    }
    // The change history names this user for every edit of the connection; named before
    // it is made, the name goes with the connection's first question.
    const QString name = users->value(u"ADI_SOYADI"_s).toString().trimmed();
    // A full name that is empty or only blanks falls back to the user name, so the history does
    // not get an empty entry for lack of a full name.
    const QString historyUser = name.isEmpty() ? users->value(u"KULLANICI_ADI"_s).toString() : name;
    // A connection may still be open from a try whose main window did not open; the name is then
    // set only after openCompany().
    if (!Frm_DataModule->isConnected())
        Frm_DataModule->setSessionUser(historyUser);
    if (!openCompany(companies->value(u"DATA_YOL"_s).toString()))
        return;
    try {
        // Said again now that the connection exists. If it fails, the connection is closed, so the
        // main window does not open without a history user.
        Frm_DataModule->setSessionUser(historyUser);
    } catch (const fb::Error &e) {
        Frm_DataModule->disconnect();
        ui::showError(this, e);
        return;
    }
    reportDuplicateUserNames();
    // Calling an empty std::function throws, so it is tested first.
    if (!openMainWindow || !openMainWindow())
        return;
    // Only a sign-in that worked is stored. After a one-time password was replaced, the field
    // already holds the new one.
    RememberedSignIn::store(m_remember->isChecked(), m_company->currentText(), m_user->text(), m_password->text());
    accept();
}

// On success the registry stays connected as the user and m_session holds the settings signIn()
// returned. Before returning false it tries to reconnect the registry with m_settings.
bool TFrm_Giris::signInToServer()
{
    TFrm_DataModule_Firma *reg = Frm_DataModule_Firma;
    try {
        m_session = reg->signIn(m_settings, m_user->text(), m_password->text());
        // A password change that is given up or refused undoes the sign-in, so nobody goes on with
        // a one-time password.
        if (reg->mustChangePassword() && !replaceOneTimePassword()) {
            reg->connectTo(m_settings, m_companyList);
            return false;
        }
        return true;
    } catch (const fb::Error &e) {
        if (e.kind() == fb::Error::Kind::LoginFailed) {
            ui::Dialogs::instance().message(this, u"Uyarı"_s, u"Yanlış Kullanıcı Adı ya da Şifre"_s, ui::Icon::Error);
            m_password->setFocus();
        } else {
            ui::showError(this, e);
        }
    }
    // The company list stays readable for the next try.
    try {
        // A failure here is not shown, as the user has just been told about the first one.
        reg->connectTo(m_settings, m_companyList);
    } catch (const fb::Error &) {
    }
    return false;
}

// False means the user gave up or the entries were refused. Database errors are not caught here;
// they reach signInToServer(), which shows them.
bool TFrm_Giris::replaceOneTimePassword()
{
    ui::Dialogs &d = ui::Dialogs::instance();
    const QString first = d.password(this, u"Yeni Şifre"_s,
                                     u"Şifreniz yöneticinizin verdiği bir kerelik şifre. Kendi şifrenizi yazınız:"_s);
    if (first.isEmpty())
        return false;
    if (d.password(this, u"Yeni Şifre"_s, u"Yeni şifrenizi bir kez daha yazınız:"_s) != first) {
        d.message(this, u"Uyarı"_s, u"Yazdığınız iki şifre birbirini tutmuyor; şifreniz değiştirilmedi."_s,
                  ui::Icon::Warning);
        return false;
    }
    if (first == m_password->text()) {
        d.message(this, u"Uyarı"_s, u"Yeni şifreniz bir kerelik şifreden farklı olmalı."_s, ui::Icon::Warning);
        return false;
    }
    // The order matters: the change is made over the connection opened with the one-time password,
    // and only then can the new password sign in.
    Frm_DataModule_Firma->changeOwnPassword(first);
    // Connections made from now on (a reconnect too) use the new password.
    m_session = Frm_DataModule_Firma->signIn(m_settings, m_user->text(), first);
    m_password->setText(first);
    return true;
}

void TFrm_Giris::reportDuplicateUserNames()
{
    const QList<QStringList> &groups = Frm_DataModule_Firma->duplicateUserNames();
    if (groups.isEmpty() || !Rights::isAdministrator())
        return;
    // Names within a group are joined by commas and groups by semicolons: the groups (ali, ALI)
    // and (can, CAN) read 'ali', 'ALI'; 'can', 'CAN'.
    QStringList listed;
    for (const QStringList &names : groups)
        listed << u"'"_s + names.join(u"', '"_s) + u"'"_s;
    ui::Dialogs::instance().message(
        this, u"Uyarı"_s,
        u"Bazı kullanıcı adları birbirinin aynı sayılıyor (büyük-küçük harf farkı ayırt edilmez): %1. "
        "Bu kullanıcılar giriş yaparken karışabilir. Kullanıcılar penceresinden adlarını birbirinden "
        "farklı yapınız."_s.arg(listed.join(u"; "_s)),
        ui::Icon::Warning);
}

// Ends the program as well, since main() starts the event loop only for an accepted dialog.
void TFrm_Giris::cancel() { reject(); }

// Moves between the fields with Enter and the arrow keys. Returning true swallows the key, so
// neither the field nor the dialog acts on it a second time.
bool TFrm_Giris::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Only Enter is taken here, because Up and Down choose a company in the combo box.
    if (watched == m_company || watched == m_company->lineEdit()) {
        if (enter) {
            m_user->setFocus();
            return true;
        }
    } else if (watched == m_user) {
        if (enter || key == Qt::Key_Down) {
            m_password->setFocus();
            return true;
        }
        if (key == Qt::Key_Up) {
            m_company->setFocus();
            return true;
        }
    } else if (watched == m_password) {
        if (key == Qt::Key_Up) {
            m_user->setFocus();
            return true;
        }
        if (enter) {
            ok();
            return true;
        }
    } else if (watched == m_ok && enter) {
        // A push button that is not auto-default ignores Enter by itself, so the key is handled
        // here.
        ok();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kv
