/*
 * Lists the companies of the registry and adds, edits, deletes, backs up and restores them. Row
 * changes go through the shared Tbl_Firma_Tanim dataset and are kept or undone with
 * commitRetaining and rollbackRetaining on its transaction, while CompanyDatabases does the
 * database work with m_settings once ownerReady has agreed. m_mode tells whether a row is open in
 * the form: firmaEkle and firmaDegistir set it, and setEditing(false), reached from kaydet and
 * vazgec, clears it. While it is set the list commands refuse to run. After a commit or rollback
 * that may change what is shown, reread loads the list again.
 */
#include "app/Firma_Tanimlari.h"

#include "data/CompanyDatabases.h"
#include "data/UserAccounts.h"
#include "data/datamodul_firma.h"
#include "fb/Error.h"
#include "runtime/Application.h"
#include "ui/Commands.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QTableView>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
// Label and pattern are separated by a bar. The save and open dialogs share it, so what "Yedekle"
// offers to write is what "Yedekten Geri Yükle" offers to read.
const QString kBackupFilter = u"Firebird Yedek Dosyası (*.fbk)|*.fbk"_s;
}

// m_ds belongs to the data module and is only borrowed here. The dialog adds its two pages and
// binds the form fields to that dataset's current row.
TFrm_Firma_Tanimlari::TFrm_Firma_Tanimlari(QWidget *parent)
    : QDialog(parent), m_ds(Frm_DataModule_Firma->Tbl_Firma_Tanim),
      m_owner(this, u"Firma veri tabanları sahiplerinin (%1) haklarıyla oluşturulur, yedeklenir ve silinir."_s)
{
    setObjectName(u"TFrm_Firma_Tanimlari"_s);
    setWindowTitle(u"Firma Bilgisi"_s);
    resize(760, 560);
    m_tabs = new QTabWidget(this);

    auto *listPage = new QWidget(m_tabs);
    auto *commands = new QHBoxLayout;
    m_listCommands << ui::addCommand(this, commands, u"Firma Ekle"_s, &TFrm_Firma_Tanimlari::firmaEkle)
                   << ui::addCommand(this, commands, u"Firma Değiştir"_s, &TFrm_Firma_Tanimlari::firmaDegistir)
                   << ui::addCommand(this, commands, u"Firma Sil"_s, &TFrm_Firma_Tanimlari::firmaSil);
    commands->addStretch(1);
    m_listCommands << ui::addCommand(this, commands, u"Yedekle"_s, &TFrm_Firma_Tanimlari::yedekle)
                   << ui::addCommand(this, commands, u"Yedekten Geri Yükle"_s,
                                     &TFrm_Firma_Tanimlari::yedektenGeriYukle);
    m_grid = new ui::DataGrid(listPage);
    m_grid->setDataset(m_ds);
    m_grid->setColumns({{.field = u"FIRMA_KODU"_s, .caption = u"Firma Kodu"_s, .width = 120},
                        {.field = u"UNVANI"_s, .caption = u"Firma Ünvanı"_s, .width = 320},
                        {.field = u"DATA_YOL"_s, .caption = u"Veri Tabanı Adı"_s, .width = 160}});
    auto *listLayout = new QVBoxLayout(listPage);
    listLayout->addLayout(commands);
    listLayout->addWidget(m_grid, 1);
    m_tabs->addTab(listPage, u"Firma Listesi"_s);

    auto *formPage = new QWidget(m_tabs);
    m_binder = new ui::FieldBinder(m_ds, this);
    auto *form = new QFormLayout;
    // Captures by reference, so it may be used only inside this constructor. The returned edit
    // matters just for the code and title, which are kept as members.
    const auto text = [&](const QString &caption, const QString &field) {
        auto *e = new QLineEdit(formPage);
        m_binder->bindText(e, field);
        form->addRow(caption, e);
        return e;
    };
    m_code = text(u"Firma Kodu"_s, u"FIRMA_KODU"_s);
    m_title = text(u"Firma Ünvanı"_s, u"UNVANI"_s);
    text(u"Adresi"_s, u"ADRES_1"_s);
    text(u"Adres Devamı"_s, u"ADRES_2"_s);
    text(u"Telefon No"_s, u"TELEFON_1"_s);
    text(u"Faks No"_s, u"FAKS"_s);
    auto *gsm = new ui::PhoneEdit(formPage);
    m_binder->bindPhone(gsm, u"GSM"_s);
    form->addRow(u"Gsm No"_s, gsm);
    text(u"Vergi Dairesi"_s, u"VERGI_DAIRESI"_s);
    text(u"Vergi No"_s, u"VERGI_NO"_s);
    text(u"Web Adresi"_s, u"WEB_ADRESI"_s);
    text(u"E-Mail Adresi"_s, u"EMAIL_ADRESI"_s);
    auto *notes = new QPlainTextEdit(formPage);
    notes->setMaximumHeight(70);
    m_binder->bindMemo(notes, u"NOTLAR"_s);
    form->addRow(u"Notlar"_s, notes);
    auto *dataYol = new QLineEdit(formPage);
    dataYol->setReadOnly(true);
    m_binder->bindText(dataYol, u"DATA_YOL"_s);
    form->addRow(u"Veri Tabanı Adı"_s, dataYol);
    auto *formButtons = new QHBoxLayout;
    formButtons->addStretch(1);
    m_save = ui::addCommand(this, formButtons, u"Kaydet"_s, &TFrm_Firma_Tanimlari::kaydet);
    m_cancel = ui::addCommand(this, formButtons, u"Vazgeç"_s, &TFrm_Firma_Tanimlari::vazgec);
    auto *formLayout = new QVBoxLayout(formPage);
    formLayout->addLayout(form);
    formLayout->addWidget(new QLabel(u"Uyarı : Firma Kodunu boş bırakmayınız."_s, formPage));
    formLayout->addLayout(formButtons);
    m_tabs->addTab(formPage, u"Firma Tanımları"_s);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_close = ui::addCommand(this, bottom, u"Kapat"_s, &TFrm_Firma_Tanimlari::kapat);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(bottom);

    // Must come after every widget it touches exists: the binder, the grid and the buttons have no
    // initial value in the class.
    setEditing(false);
    Application::guarded([&] {
        if (!m_ds->isActive())
            m_ds->open();
    });
    // Stands outside the guarded block on purpose: if opening failed, the dataset is inactive and
    // the call returns without doing anything.
    fitCodeColumn();
}

// Finds a list command by its caption with the mnemonic mark removed, so a button reading
// "Yede&kle" answers to "Yedekle". The text is a copy, so the button keeps its own. Gives null for
// an unknown caption, and also for "Kaydet", "Vazgeç" and "Kapat", which are not list commands.
QPushButton *TFrm_Firma_Tanimlari::command(const QString &caption) const
{
    for (QPushButton *b : m_listCommands)
        if (b->text().remove(u'&') == caption)
            return b;
    return nullptr;
}

// A row still in edit state is cancelled first, then the dataset is closed but not deleted, since
// the data module owns it. The transaction is neither committed nor rolled back here.
TFrm_Firma_Tanimlari::~TFrm_Firma_Tanimlari()
{
    if (m_ds->isEditing())
        m_ds->cancel();
    m_ds->close();
}

void TFrm_Firma_Tanimlari::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Loaded again on every show, which replaces whatever ownerReady had put into m_settings. The
    // commands that work on a database therefore call ownerReady each time.
    m_settings = DbSettings::load();
    m_grid->setFocus();
}

// Callers ask before they create, drop, back up or restore anything, so a false answer ends the
// command with no database touched.
bool TFrm_Firma_Tanimlari::ownerReady() { return m_owner.settings(m_settings); }

// Switches between list and form. Turning editing on does not set m_mode, so the caller has to do
// that first; turning it off resets it to None.
void TFrm_Firma_Tanimlari::setEditing(bool on)
{
    m_binder->setReadOnly(!on);
    m_save->setEnabled(on);
    m_cancel->setEnabled(on);
    m_close->setEnabled(!on);
    // Every list command commits the registry transaction, which holds the row being
    // edited; the list stays put so that no row change posts it either.
    for (QPushButton *b : m_listCommands)
        b->setEnabled(!on);
    m_grid->setEnabled(!on);
    if (!on)
        m_mode = Mode::None;
}

// Runs the query afresh and fits the column to the codes now present. Errors pass to the caller,
// so call it inside Application::guarded. The current row may be another one afterwards, which is
// why yedektenGeriYukle locates its row again.
void TFrm_Firma_Tanimlari::reread()
{
    m_ds->close();
    m_ds->open();
    fitCodeColumn();
}

// Codes such as a restored company's "YEDEK_2026_23_59_59_k3f9q2" are shown whole.
void TFrm_Firma_Tanimlari::fitCodeColumn()
{
    if (!m_ds->isActive())
        return;
    const int code = m_ds->fieldIndex(u"FIRMA_KODU"_s);
    if (code < 0)
        return;
    const QFontMetrics fm = m_grid->view()->fontMetrics();
    // Starting from the header's caption keeps the column readable when the list is empty.
    int widest = fm.horizontalAdvance(u"Firma Kodu"_s);
    for (int r = 0; r < m_ds->rowCount(); ++r)
        widest = qMax(widest, fm.horizontalAdvance(m_ds->valueAt(r, code).toString()));
    // The cell's text margins and the sort arrow of the header.
    widest += 2 * (m_grid->view()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid->view()) + 1) +
              fm.horizontalAdvance(u"WW"_s);
    // Only widens. With a longest code of 300 pixels, a margin metric of 2 and 24 pixels for "WW",
    // widest is 300 + 6 + 24 = 330: a column of 120 grows to 330, one of 400 stays as it is.
    if (m_grid->columnWidth(u"FIRMA_KODU"_s) < widest)
        m_grid->setColumnWidth(u"FIRMA_KODU"_s, widest);
}

// Scans the loaded rows and leaves out the current one, by position and by ID. If companies A and
// B both name database X and A is current, the result is B alone, and firmaSil then keeps X. Names
// are compared trimmed, so stray blanks do not hide a shared database. Callers should not pass an
// empty name, as it would match every other company without a database.
QStringList TFrm_Firma_Tanimlari::othersNaming(const QString &dataYol) const
{
    QStringList codes;
    const int id = m_ds->fieldIndex(u"ID"_s);
    const int yol = m_ds->fieldIndex(u"DATA_YOL"_s);
    const int code = m_ds->fieldIndex(u"FIRMA_KODU"_s);
    for (int r = 0; r < m_ds->rowCount(); ++r)
        if (r != m_ds->currentRow() && m_ds->valueAt(r, id) != m_ds->value(u"ID"_s) &&
            m_ds->valueAt(r, yol).toString().trimmed() == dataYol.trimmed())
            codes << m_ds->valueAt(r, code).toString();
    return codes;
}

// True means the user has been told and the caller must return at once. The buttons are off while
// editing, but the slots are public and can be called without them.
bool TFrm_Firma_Tanimlari::refuseWhileEditing()
{
    if (m_mode == Mode::None)
        return false;
    ui::Dialogs::instance().message(this, u"Bilgi"_s,
                                    u"Önce açık firma kaydını \"Kaydet\" ya da \"Vazgeç\" ile bitiriniz."_s,
                                    ui::Icon::Information);
    return true;
}

// Takes the current row of Tbl_Firmalar as the company of this session. With that dataset closed
// or without a current row the answer is false.
bool TFrm_Firma_Tanimlari::signedInTo(const QVariant &id) const
{
    Dataset *companies = Frm_DataModule_Firma->Tbl_Firmalar;
    return companies->isActive() && companies->currentRow() >= 0 && companies->value(u"ID"_s) == id;
}

// The blank row is posted at once but not committed, so vazgec can remove it with a rollback. No
// database is made yet: kaydet does that when it finds Mode::New.
void TFrm_Firma_Tanimlari::firmaEkle()
{
    if (refuseWhileEditing())
        return;
    Application::guarded([&] {
        m_mode = Mode::New;
        m_tabs->setCurrentIndex(1);
        setEditing(true);
        m_ds->append();
        m_ds->post();
        m_binder->refresh();
        m_code->setFocus();
    });
}

// Changes no data itself; it makes the row shown in the list current, sets the mode and unlocks
// the form.
void TFrm_Firma_Tanimlari::firmaDegistir()
{
    if (refuseWhileEditing())
        return;
    if (!ui::DataGrid::selectShownRow(m_ds)) {
        ui::Dialogs::instance().message(this, u"Bilgi"_s, u"Değiştirilecek firma kaydı bulunamadı !"_s,
                                        ui::Icon::Information);
        return;
    }
    m_mode = Mode::Change;
    m_tabs->setCurrentIndex(1);
    setEditing(true);
    m_code->setFocus();
}

// Returns true only when the row is committed and the list is back. An empty code, a missing owner
// password or an error leaves the form in editing mode with its mode unchanged, so the user can
// correct it and try again; kapat relies on this to stay open.
bool TFrm_Firma_Tanimlari::kaydet()
{
    bool saved = false;
    Application::guarded([&] {
        // The check below reads the dataset, not the edits, so the form's text has to be moved
        // there first.
        m_binder->commit();
        // The code first: an empty one must not leave a database behind.
        if (m_ds->value(u"FIRMA_KODU"_s).toString().trimmed().isEmpty()) {
            ui::Dialogs::instance().message(this, u"Bilgi"_s, u"Firma kodu boş bırakılamaz. Lütfen firma kodu giriniz."_s,
                                            ui::Icon::Information);
            m_code->setFocus();
            return;
        }
        // A changed company never gets a database here, even with an empty DATA_YOL. For a new one
        // the empty name matters too: if an earlier attempt already filled it in, a second
        // "Kaydet" creates no further database.
        const bool makeDatabase = m_mode == Mode::New && m_ds->value(u"DATA_YOL"_s).toString().isEmpty();
        if (makeDatabase) {
            if (!ownerReady())
                return;
            // Created before the row is posted, so the registry does not commit a name whose
            // database could not be made.
            const QString name = CompanyDatabases::create(m_settings, m_clock());
            m_ds->setValue(u"DATA_YOL"_s, name);
        }
        m_ds->post();
        Frm_DataModule_Firma->IBTransaction.commitRetaining();
        if (makeDatabase)
            m_owner.grantUsersEverywhere();
        reread();
        setEditing(false);
        m_tabs->setCurrentIndex(0);
        saved = true;
    });
    return saved;
}

// cancel drops values not yet posted, and the rollback undoes posted ones, including the blank row
// of firmaEkle.
void TFrm_Firma_Tanimlari::vazgec()
{
    Application::guarded([&] {
        m_ds->cancel();
        Frm_DataModule_Firma->IBTransaction.rollbackRetaining();
        reread();
    });
    // Outside the guarded block, so the form is released even when the rollback or the reread
    // fails.
    setEditing(false);
    m_tabs->setCurrentIndex(0);
}

void TFrm_Firma_Tanimlari::firmaSil()
{
    if (refuseWhileEditing())
        return;
    auto &d = ui::Dialogs::instance();
    if (m_ds->rowCount() < 2) {
        d.message(this, u"Bilgi"_s, u"Tek Firma Silme İşlemi Yapılamaz !"_s, ui::Icon::Information);
        return;
    }
    if (!ui::DataGrid::selectShownRow(m_ds)) {
        d.message(this, u"Uyarı"_s, u"Silinecek kayıt bulunamadı !"_s, ui::Icon::Warning);
        return;
    }
    // Refused before asking: the answer would change nothing.
    if (signedInTo(m_ds->value(u"ID"_s))) {
        d.message(this, u"Bilgi"_s,
                  u"Şu anda çalıştığınız firma silinemez. Silmek için başka bir firmayla giriş yapınız."_s,
                  ui::Icon::Information);
        return;
    }
    // Kept in a variable because it is still needed after the row has been removed.
    const QString dataYol = m_ds->value(u"DATA_YOL"_s).toString();
    // Another company still working in the same database keeps it: only this row goes.
    const QStringList sharing = dataYol.isEmpty() ? QStringList() : othersNaming(dataYol);
    const QString question =
        sharing.isEmpty()
            ? u"Firma kaydını silmek istiyor musunuz ?"_s
            : u"Firma kaydını silmek istiyor musunuz ?\n\nBu firmanın veri tabanını (%1) %2 kodlu firma da "
              "kullandığı için veri tabanı silinmeyecek; yalnız bu firma kaydı silinecek."_s.arg(dataYol, sharing.join(u", "_s));
    if (!d.question(this, u"Bilgi"_s, question, ui::Icon::Warning))
        return;
    // The row goes first, uncommitted; the database is dropped only when nobody works in
    // it, and only then is the row's deletion kept. A refusal brings the row back.
    if (sharing.isEmpty() && !dataYol.isEmpty() && !ownerReady())
        return;
    // The exists check lets a company be deleted whose database is already gone. A shared or empty
    // database name skips the drop, and only the row is removed.
    const bool ok = Application::guarded([&] {
        m_ds->remove();
        if (sharing.isEmpty() && !dataYol.isEmpty() && CompanyDatabases::exists(m_settings, dataYol))
            CompanyDatabases::drop(m_settings, dataYol);
        Frm_DataModule_Firma->IBTransaction.commitRetaining();
    });
    // Guarded separately, since the rollback can fail as well. The reread makes the restored row
    // visible again.
    if (!ok)
        Application::guarded([&] {
            Frm_DataModule_Firma->IBTransaction.rollbackRetaining();
            reread();
        });
}

void TFrm_Firma_Tanimlari::yedekle()
{
    if (refuseWhileEditing())
        return;
    auto &d = ui::Dialogs::instance();
    if (!ui::DataGrid::selectShownRow(m_ds) || m_ds->value(u"DATA_YOL"_s).toString().isEmpty()) {
        d.message(this, u"Bilgi"_s, u"Yedeklenecek firma bulunamadı."_s, ui::Icon::Information);
        return;
    }
    const QString dataYol = m_ds->value(u"DATA_YOL"_s).toString();
    // Code "ABC" on 5 March 2026 at 14:07 suggests "ABC_2026-03-05_1407.fbk".
    const QString suggested = m_ds->value(u"FIRMA_KODU"_s).toString() + u"_"_s +
                              m_clock().toString(u"yyyy-MM-dd_HHmm"_s) + u".fbk"_s;
    const QString path = d.saveFileName(this, u"Yedekle"_s, suggested, kBackupFilter, u"fbk"_s);
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file until commit, so an older backup of the same name
    // survives a cancelled or failed run.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        d.message(this, u"Hata"_s, u"Yedek dosyası yazılamadı: %1"_s.arg(out.errorString()), ui::Icon::Error);
        return;
    }
    // A backup holds the whole company: readable by its owner only, whatever the umask.
    if (!out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        out.cancelWriting();
        d.message(this, u"Hata"_s, u"Yedek dosyasının izinleri ayarlanamadı: %1"_s.arg(out.errorString()),
                  ui::Icon::Error);
        return;
    }
    // Tells a cancel from an error: ok false means the work failed, ok true with finished false
    // means the user stopped it. Only the cancel gets a message below.
    bool finished = false;
    if (!ownerReady()) {
        out.cancelWriting();
        return;
    }
    const bool ok = Application::guarded([&] {
        const auto progress = d.progress(this, u"Firma yedekleniyor..."_s, 0);
        // Called with the bytes so far; returning false stops the backup. The progress total is 0,
        // unlike in yedektenGeriYukle, where the size of the file is known.
        finished = CompanyDatabases::backup(m_settings, dataYol, &out, [&](qint64 bytes) {
            progress->setValue(bytes);
            return !progress->cancelled();
        });
    });
    if (!ok || !finished) {
        out.cancelWriting(); // no half backup under the chosen name
        if (ok)
            d.message(this, u"Bilgi"_s, u"Yedekleme iptal edildi; dosya yazılmadı."_s, ui::Icon::Information);
        return;
    }
    // The chosen name receives the new content only here, so success may be reported only after
    // this.
    if (!out.commit()) {
        d.message(this, u"Hata"_s, u"Yedek dosyası yazılamadı: %1"_s.arg(out.errorString()), ui::Icon::Error);
        return;
    }
    d.message(this, u"Bilgi"_s, u"Firma yedeklendi: %1"_s.arg(path), ui::Icon::Information);
}

// Restores into a database of its own and adds a new registry row for it, rather than replacing
// the company the backup came from.
void TFrm_Firma_Tanimlari::yedektenGeriYukle()
{
    if (refuseWhileEditing())
        return;
    auto &d = ui::Dialogs::instance();
    const QString path = d.openFileName(this, u"Yedekten Geri Yükle"_s, QString(), kBackupFilter);
    if (path.isEmpty())
        return;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        d.message(this, u"Hata"_s, u"Yedek dosyası açılamadı: %1"_s.arg(in.errorString()), ui::Icon::Error);
        return;
    }
    // Declared outside the guarded block because it is read afterwards: still empty with ok true
    // means the user cancelled.
    QString name;
    if (!ownerReady())
        return;
    const bool ok = Application::guarded([&] {
        const auto progress = d.progress(this, u"Yedek geri yükleniyor..."_s, in.size());
        name = CompanyDatabases::restore(m_settings, &in, m_clock(), [&](qint64 bytes) {
            progress->setValue(bytes);
            return !progress->cancelled();
        });
        // Leaves only the lambda, so guarded still reports success and the cancel message follows.
        if (name.isEmpty())
            return;
        // A company of its own, which the user may rename with "Firma Değiştir".
        m_ds->append();
        // Built from the new database's name: "2026_23_59_59_k3f9q2" gives the code
        // "YEDEK_2026_23_59_59_k3f9q2".
        m_ds->setValue(u"FIRMA_KODU"_s, QString(u"YEDEK_"_s + name));
        m_ds->setValue(u"UNVANI"_s, u"Yedekten geri yüklenen firma (%1)"_s.arg(QFileInfo(path).fileName()));
        m_ds->setValue(u"DATA_YOL"_s, name);
        m_ds->post();
        Frm_DataModule_Firma->IBTransaction.commitRetaining();
        m_owner.grantUsersEverywhere();
        reread();
        // Makes the restored company current again after the reread, ready for "Firma Değiştir".
        m_ds->locate(u"DATA_YOL"_s, name);
    });
    if (ok && name.isEmpty())
        d.message(this, u"Bilgi"_s, u"Geri yükleme iptal edildi; firma oluşturulmadı."_s, ui::Icon::Information);
    else if (ok)
        d.message(this, u"Bilgi"_s,
                  u"Yedek yeni bir firma olarak geri yüklendi (veri tabanı %1). Firma kodunu ve ünvanını \"Firma "
                  "Değiştir\" ile düzenleyebilirsiniz."_s.arg(name),
                  ui::Icon::Information);
}

// With a row open, yes saves and no discards it. If saving does not succeed the dialog stays open,
// so the entered data is not lost.
void TFrm_Firma_Tanimlari::kapat()
{
    if (m_mode != Mode::None) {
        if (ui::Dialogs::instance().question(this, u"Onay"_s, u"Yaptığınız değişiklikleri kaydetmek istiyor musunuz?"_s,
                                             ui::Icon::Question)) {
            if (!kaydet())
                return;
        } else {
            vazgec();
        }
    }
    accept();
}

// Esc and the window's close button both arrive here in a QDialog. While a row is open they do
// nothing, which leaves "Kaydet" and "Vazgeç" as the ways out of the form.
void TFrm_Firma_Tanimlari::reject()
{
    if (m_mode == Mode::None)
        QDialog::reject();
}

} // namespace kv
