/*
 * Lists the users of Tbl_Kullanici in a grid and edits one of them in a form on the second tab.
 * kullaniciEkle and kullaniciDegistir set m_mode and unlock the form; kaydet or vazgec ends the
 * edit, and setEditing(false) locks the form and puts m_mode back to None. The grid, the bound
 * fields and the slots share the dataset m_ds, so they act on its current row. Where
 * m_owner.perUser() is true, a save or deletion changes the server account before the table row,
 * with the owner's password, and the users' rights are then carried to the databases.
 */
#include "app/Kullanici.h"

#include "data/PasswordHash.h"
#include "data/UserAccounts.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "fb/Error.h"
#include "runtime/Application.h"
#include "ui/Confirm.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"
#include "ui/PictureBox.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

// m_ds is borrowed from the firm data module and outlives the window. The %1 in the sentence given
// to m_owner must stay: OwnerAccount::settings puts the owner's user name there when it asks for
// his password.
TFrm_Kullanici::TFrm_Kullanici(QWidget *parent)
    : QDialog(parent), m_ds(Frm_DataModule_Firma->Tbl_Kullanici),
      m_owner(this, u"Kullanıcıların sunucudaki hesapları veri tabanlarının sahibinin (%1) haklarıyla değiştirilir."_s)
{
    setObjectName(u"TFrm_Kullanici"_s);
    setWindowTitle(u"Kullanıcı Bilgisi"_s);
    ui::keepWindowSize(this, u"TFrm_Kullanici"_s, {760, 560});

    m_tabs = new QTabWidget(this);

    // List tab.
    auto *listPage = new QWidget(m_tabs);
    auto *listLayout = new QVBoxLayout(listPage);
    auto *commands = new QHBoxLayout;
    auto *add = new QPushButton(u"Kullanıcı Ekle"_s, listPage);
    auto *change = new QPushButton(u"Kullanıcı Değiştir"_s, listPage);
    auto *remove = new QPushButton(u"Kullanıcı Sil"_s, listPage);
    commands->addWidget(add);
    commands->addWidget(change);
    commands->addWidget(remove);
    commands->addStretch();
    m_grid = new ui::DataGrid(listPage);
    m_grid->setDataset(m_ds);
    ui::DataGrid::Column icon;
    icon.field = u"YONETICI"_s;
    icon.caption = QString();
    icon.width = 30;
    // The flag is text, compared exactly: "True" gives the star, while "False", NULL or any other
    // spelling gives the person.
    icon.format = [](const QVariant &v) { return v.toString() == u"True"_s ? u"★"_s : u"👤"_s; };
    ui::DataGrid::Column name;
    name.field = u"KULLANICI_ADI"_s;
    name.caption = u"Kullanıcı Adı"_s;
    name.width = 200;
    ui::DataGrid::Column pass;
    pass.field = u"SIFRE"_s;
    pass.caption = u"Şifre"_s;
    pass.width = 120;
    // Never the stored value: only whether there is one.
    pass.format = [](const QVariant &v) { return v.toString().isEmpty() ? QString() : u"********"_s; };
    m_grid->setColumns({icon, name, pass});
    listLayout->addLayout(commands);
    listLayout->addWidget(m_grid);
    m_tabs->addTab(listPage, u"Kullanıcı Listesi"_s);

    // Form tab.
    auto *formPage = new QWidget(m_tabs);
    auto *formLayout = new QVBoxLayout(formPage);
    auto *heading = new QLabel(u"KULLANICI TANIMLARI "_s, formPage);
    QFont hf = heading->font();
    hf.setBold(true);
    heading->setFont(hf);
    auto *form = new QFormLayout;
    m_binder = new ui::FieldBinder(m_ds, this);
    m_name = new QLineEdit(formPage);
    // Not bound to SIFRE, unlike the fields below. kaydet reads the text itself, so an empty box
    // can mean "keep the password" and the stored value doesn't reach the form.
    m_password = new QLineEdit(formPage);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(u"(değiştirmek için yeni şifreyi yazınız)"_s);
    m_fullName = new QLineEdit(formPage);
    auto *gorev = new QLineEdit(formPage);
    auto *dahili = new QLineEdit(formPage);
    auto *tel = new QLineEdit(formPage);
    auto *faks = new QLineEdit(formPage);
    m_gsm = new ui::PhoneEdit(formPage);
    auto *eposta = new QLineEdit(formPage);
    m_stamp = new ui::PictureBox(formPage);
    m_stamp->setFixedHeight(120);
    m_admin = new QCheckBox(u"Yönetici"_s, formPage);
    form->addRow(u"Kullanıcı Adı"_s, m_name);
    form->addRow(u"Şifre"_s, m_password);
    form->addRow(u"Adı Soyadı"_s, m_fullName);
    form->addRow(u"Görevi"_s, gorev);
    form->addRow(u"Dahili No"_s, dahili);
    form->addRow(u"Telefon"_s, tel);
    form->addRow(u"Faks"_s, faks);
    form->addRow(u"Gsm No"_s, m_gsm);
    form->addRow(u"E-Posta Adresi"_s, eposta);
    form->addRow(u"Kaşe Resmi"_s, m_stamp);
    form->addRow(QString(), m_admin);
    m_binder->bindText(m_name, u"KULLANICI_ADI"_s);
    m_binder->bindText(m_fullName, u"ADI_SOYADI"_s);
    m_binder->bindText(gorev, u"GOREVI"_s);
    m_binder->bindText(dahili, u"DAHILI_NO"_s);
    m_binder->bindText(tel, u"TEL"_s);
    m_binder->bindText(faks, u"FAKS"_s);
    m_binder->bindPhone(m_gsm, u"GSM_NO"_s);
    m_binder->bindText(eposta, u"EPOSTA"_s);
    m_binder->bindCheck(m_admin, u"YONETICI"_s);
    // The picture is bound straight to the dataset and not through m_binder, which is why
    // setEditing has to lock and unlock it separately.
    m_stamp->bindField(m_ds, u"KASE"_s);
    m_formWidgets = {m_name, m_password, m_fullName, gorev, dahili, tel, faks, m_gsm, eposta, m_admin};

    m_save = new QPushButton(u"Kaydet"_s, formPage);
    m_cancel = new QPushButton(u"Vazgeç"_s, formPage);
    auto *formButtons = new QHBoxLayout;
    formButtons->addStretch();
    formButtons->addWidget(m_save);
    formButtons->addWidget(m_cancel);
    formLayout->addWidget(heading);
    formLayout->addLayout(form);
    formLayout->addWidget(new QLabel(u"Uyarı : Tam erişim için \"Yönetici\" seçeneğini işaretleyiniz."_s, formPage));
    formLayout->addWidget(new QLabel(u"Kaşe resmini silmek veya değiştirmek için fare ile sağ tıklayınız."_s, formPage));
    formLayout->addLayout(formButtons);
    m_tabs->addTab(formPage, u"Kullanıcı Tanımları"_s);

    m_close = new QPushButton(u"Kapat"_s, this);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(bottom);

    connect(add, &QPushButton::clicked, this, &TFrm_Kullanici::kullaniciEkle);
    connect(change, &QPushButton::clicked, this, &TFrm_Kullanici::kullaniciDegistir);
    connect(remove, &QPushButton::clicked, this, &TFrm_Kullanici::kullaniciSil);
    connect(m_save, &QPushButton::clicked, this, &TFrm_Kullanici::kaydet);
    connect(m_cancel, &QPushButton::clicked, this, &TFrm_Kullanici::vazgec);
    connect(m_close, &QPushButton::clicked, this, &TFrm_Kullanici::kapat);

    // Locks the form before the first row arrives, so that an edit can start only through the add
    // and change buttons.
    setEditing(false);
    Application::guarded([&] {
        if (!m_ds->isActive())
            m_ds->open();
    });
}

// The dataset belongs to the data module, so it has to be left closed and with no edit open for
// the next window that uses it. The edit is cancelled first, then the table closed.
TFrm_Kullanici::~TFrm_Kullanici()
{
    if (m_ds->isEditing())
        m_ds->cancel();
    m_ds->close();
}

void TFrm_Kullanici::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_grid->setFocus();
}

// Switches the form between looking and editing. Turning it on leaves m_mode alone, so the caller
// sets New or Change itself; turning it off resets the mode. "Kapat" is enabled exactly when
// "Kaydet" and "Vazgeç" are not.
void TFrm_Kullanici::setEditing(bool on)
{
    m_binder->setReadOnly(!on);
    m_password->setReadOnly(!on);
    m_stamp->setReadOnly(!on);
    m_save->setEnabled(on);
    m_cancel->setEnabled(on);
    m_close->setEnabled(!on);
    if (!on)
        m_mode = Mode::None;
}

// Puts a real row into the table at once and lets the form fill it in. The row is posted but not
// committed, so vazgec can still take it away with a rollback, and kaydet makes it permanent.
void TFrm_Kullanici::kullaniciEkle()
{
    Application::guarded([&] {
        // An empty old name marks a user with no server account yet; kaydet then insists on a
        // password when users have their own accounts.
        m_oldName.clear();
        m_mode = Mode::New;
        m_tabs->setCurrentIndex(1);
        m_password->clear();
        setEditing(true);
        m_ds->append();
        // A new user starts without administrator rights until the box is ticked.
        m_ds->setValue(u"YONETICI"_s, u"False"_s);
        m_ds->post();
        m_binder->refresh();
        m_name->setFocus();
    });
}

// Opens the current row for editing without touching the table. The values typed into the bound
// fields are collected by kaydet through m_binder->commit().
void TFrm_Kullanici::kullaniciDegistir()
{
    if (m_ds->isEmpty()) {
        ui::Dialogs::instance().message(this, u"Bilgi"_s, u"Değiştirilecek kullanici kaydı bulunamadı !"_s,
                                        ui::Icon::Information);
        return;
    }
    // Taken before the name can be edited: kaydet compares it with the new name and hands it to
    // saveServerUser, so that a rename can be told from a new account.
    m_oldName = m_ds->value(u"KULLANICI_ADI"_s).toString();
    m_mode = Mode::Change;
    m_tabs->setCurrentIndex(1);
    m_password->clear();
    setEditing(true);
    m_name->setFocus();
}

// Checks the form first, then changes the server account, then the row, and commits last. A failed
// check puts the focus on the name and leaves the edit open. The result is true only when the
// whole block ran through; kapat relies on this to decide whether the window may close.
bool TFrm_Kullanici::kaydet()
{
    bool saved = false;
    Application::guarded([&] {
        // The dataset lags behind the widgets until this call, so it must come before the name is
        // read from it below.
        m_binder->commit();
        const QString typed = m_password->text();
        const QString name = m_ds->value(u"KULLANICI_ADI"_s).toString();
        // With accounts on the server the server keeps the password, under the name.
        const bool hasStored = m_owner.perUser() ? !m_oldName.isEmpty() && m_oldName.trimmed().toUpper() == name.trimmed().toUpper()
                                         : !m_ds->value(u"SIFRE"_s).toString().isEmpty();
        // Example with server accounts: "Ali" changed to " ALI " still counts as the same name, so
        // the password may stay empty. "Ali" changed to "Veli" needs a password typed, and so does
        // a new user. Without server accounts a non-empty SIFRE in the row is enough, whatever the
        // name.
        if (name.trimmed().isEmpty() || (typed.isEmpty() && !hasStored)) {
            ui::Dialogs::instance().message(this, u"Bilgi"_s, u"Kullanıcı Adı ve Şifre Boş Bırakılamaz !"_s,
                                            ui::Icon::Information);
            m_name->setFocus();
            return;
        }
        // Sign-in finds users by their folded name, so two alike would shut one of them out.
        const QStringList taken = Frm_DataModule_Firma->usersNamedLike(name, m_ds->value(u"ID"_s));
        if (!taken.isEmpty()) {
            ui::Dialogs::instance().message(
                this, u"Uyarı"_s,
                u"'%1' kullanıcı adı, kayıtlı '%2' kullanıcısıyla aynı sayılır (büyük-küçük harf farkı ayırt "
                "edilmez). Başka bir kullanıcı adı yazınız."_s.arg(name.trimmed(), taken.constFirst()),
                ui::Icon::Warning);
            m_name->setFocus();
            return;
        }
        // The name also has to be acceptable to the server, and this is tested before the owner's
        // password is asked or an account is touched.
        if (m_owner.perUser() && !UserAccounts::isValidServerName(name)) {
            ui::Dialogs::instance().message(this, u"Uyarı"_s, UserAccounts::serverNameProblem(name),
                                            ui::Icon::Warning);
            m_name->setFocus();
            return;
        }
        if (m_owner.perUser()) {
            DbSettings owner;
            // No password given by the owner: the save stops here with nothing changed on the
            // server, and the form stays open.
            if (!m_owner.settings(owner))
                return;
            try {
                UserAccounts::saveServerUser(owner, m_oldName, name, typed);
            } catch (const fb::Error &e) {
                // The login here is the owner's. If it is refused, the kept password is dropped so
                // that the next attempt asks again. The rethrow skips everything below, so the row
                // is not posted or committed.
                if (e.kind() == fb::Error::Kind::LoginFailed)
                    m_owner.forget();
                throw;
            }
        }
        if (name != name.trimmed())
            m_ds->setValue(u"KULLANICI_ADI"_s, name.trimmed());
        // True when the edited row is the signed-in user's own, compared by ID because the name
        // may just have been changed. It decides what goes into SIFRE for a typed password: a hash
        // without server accounts; with them, NULL for the user himself and the one-time marker
        // for someone else. With nothing typed SIFRE is left as it is.
        const bool own = Frm_DataModule_Firma->Tbl_Kullanicilar->isActive()
                         && Frm_DataModule_Firma->Tbl_Kullanicilar->value(u"ID"_s) == m_ds->value(u"ID"_s);
        // A password given to someone else is his for one sign-in only.
        if (!typed.isEmpty())
            m_ds->setValue(u"SIFRE"_s, !m_owner.perUser() ? QVariant(PasswordHash::hash(typed))
                                       : own      ? QVariant()
                                                  : QVariant(UserAccounts::kOneTimePassword));
        m_ds->post();
        // Retaining keeps the transaction usable after the commit, so the datasets can go on
        // working in it. The steps below depend on the new values being permanent.
        Frm_DataModule_Firma->IBTransaction.commitRetaining();
        if (m_owner.perUser() && own && !typed.isEmpty()) {
            // The server knows only the new one now: reconnects must use it.
            Frm_DataModule_Firma->passwordChanged(typed);
            if (Frm_DataModule)
                Frm_DataModule->passwordChanged(typed);
        }
        // Comes after the commit, since it carries the registry's users into the other databases.
        // It does nothing without server accounts.
        m_owner.grantUsersEverywhere();
        m_password->clear();
        m_ds->requery();
        // The signed-in user's own row takes effect at once.
        Dataset *current = Frm_DataModule_Firma->Tbl_Kullanicilar;
        if (current->isActive())
            current->requery();
        setEditing(false);
        m_tabs->setCurrentIndex(0);
        saved = true;
    });
    return saved;
}

void TFrm_Kullanici::reopen()
{
    m_ds->close();
    m_ds->open();
}

// Drops the edit in two steps, because cancel() reaches only what is not yet posted. The row that
// kullaniciEkle posted goes with the rollback, and the list is read again after that so it shows
// what the table really holds.
void TFrm_Kullanici::vazgec()
{
    Application::guarded([&] {
        m_ds->cancel();
        Frm_DataModule_Firma->IBTransaction.rollbackRetaining();
        m_password->clear();
        reopen();
        Dataset *current = Frm_DataModule_Firma->Tbl_Kullanicilar;
        if (current->isActive())
            current->requery();
        setEditing(false);
        m_tabs->setCurrentIndex(0);
    });
}

void TFrm_Kullanici::kullaniciSil()
{
    // At least one user must remain. An empty table also stops here, with the same message.
    if (m_ds->rowCount() < 2) {
        ui::Dialogs::instance().message(this, u"Bilgi"_s, u"Tek Kullanıcıda Silme İşlemi Yapılamaz !"_s,
                                        ui::Icon::Information);
        return;
    }
    if (ui::nothingToDelete(this, m_ds))
        return;
    if (!ui::Dialogs::instance().question(this, u"Bilgi"_s, u"Kullanıcı kaydını silmek istiyor musunuz ?"_s,
                                          ui::Icon::Warning))
        return;
    // A confirmed deletion is kept at once; left pending it would be rolled back at exit.
    Application::guarded([&] {
        // The server account goes before the row. If the owner's password is not given or the
        // server raises an error, the row stays in the list and the deletion can be tried again.
        if (m_owner.perUser()) {
            DbSettings owner;
            if (!m_owner.settings(owner))
                return;
            UserAccounts::removeServerUser(owner, m_ds->value(u"KULLANICI_ADI"_s).toString());
        }
        m_ds->remove();
        Frm_DataModule_Firma->IBTransaction.commitRetaining();
        m_owner.grantUsersEverywhere();
    });
}

// Closes at once when nothing is being edited. Otherwise the answer decides between kaydet and
// vazgec, and a refused save keeps the window open. The close goes through accept(), so the check
// in reject() doesn't stand in its way.
void TFrm_Kullanici::kapat()
{
    if (m_mode != Mode::None) {
        if (ui::Dialogs::instance().question(this, u"Onay"_s, u"Yaptığınız değişiklikleri kaydetmek istiyor musunuz?"_s,
                                             ui::Icon::Question)) {
            if (!kaydet())
                return; // the refusal was shown; editing goes on
        } else {
            vazgec();
        }
        Application::guarded([&] { reopen(); });
    }
    accept();
}

void TFrm_Kullanici::reject()
{
    // The title-bar button and Esc close as "Kapat" does, but not while editing.
    if (m_mode != Mode::None)
        return;
    QDialog::reject();
}

} // namespace kv
