/*
 * Sends a quotation or an order by e-mail as a PDF and records the sending on the document. A list
 * page or an editor ends up in the same send(), which checks the company's mail settings, lets the
 * user pick a layout, prints into a temporary folder, fills the send window and, once that window
 * is accepted, writes a line to the document's log. The window itself validates the addresses,
 * hands the message to a mail::SendJob and turns the job's signals into a progress bar and a
 * result. With an open editor in new or edit mode the record goes into the editor's pending edits;
 * otherwise it is written and committed in the main transaction through the shared Tbl_Tmp
 * statement.
 */
#include "documents/Eposta_Gonder.h"

#include "runtime/Application.h"
#include "runtime/MailSettings.h"
#include "runtime/Rights.h"
#include "runtime/WindowOpeners.h"
#include "data/Clock.h"
#include "data/DisplayStyles.h"
#include "data/datamodul.h"
#include "documents/DocumentCommands.h"
#include "documents/DocumentEditor.h"
#include "documents/SiparisKomutlari.h"
#include "documents/TeklifKomutlari.h"
#include "fb/Error.h"
#include "printing/Sablon.h"
#include "printing/Yazdir.h"
#include "mail/MailText.h"
#include "mail/SendJob.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"
#include "ui/Regional.h"
#include "ui/WindowSize.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
// The status as stored in TEKLIF_SON_DURUM and as handed to the editor. The question in send()
// spells the same word out in its own text, so a change here has to be made there too.
const QString kSent = u"GÖNDERİLDİ"_s;
} // namespace

// ---- the send window ----

TFrm_Eposta_Gonder::TFrm_Eposta_Gonder(mail::Account account, bool copyToSender, QWidget *parent)
    : QDialog(parent), m_account(std::move(account)), m_copyToSender(copyToSender)
{
    setObjectName(u"TFrm_Eposta_Gonder"_s);
    setWindowTitle(u"E-posta ile Gönder"_s);
    ui::keepWindowSize(this, u"TFrm_Eposta_Gonder"_s, {640, 520});

    m_to = new QLineEdit(this);
    m_to->setObjectName(u"Kime"_s);
    m_to->setPlaceholderText(u"adres@ornek.com; ikinci@ornek.com"_s);
    m_cc = new QLineEdit(this);
    m_cc->setObjectName(u"Bilgi"_s);
    m_subject = new QLineEdit(this);
    m_subject->setObjectName(u"Konu"_s);
    m_body = new QPlainTextEdit(this);
    m_body->setObjectName(u"Metin"_s);
    m_files = new QListWidget(this);
    m_files->setObjectName(u"Ekler"_s);
    m_files->setMaximumHeight(110);

    auto *form = new QFormLayout;
    // Without a sender name the bare address is shown, so no empty name stands before angle
    // brackets.
    const QString sender = m_account.senderName.isEmpty()
                               ? m_account.senderAddress
                               : u"%1 <%2>"_s.arg(m_account.senderName, m_account.senderAddress);
    form->addRow(u"Gönderen :"_s, new QLabel(sender + (m_copyToSender ? u"  (bir kopyası size)"_s : QString()), this));
    form->addRow(u"Kime :"_s, m_to);
    form->addRow(u"Bilgi (Cc) :"_s, m_cc);
    form->addRow(u"Konu :"_s, m_subject);
    form->addRow(u"Metin :"_s, m_body);
    form->addRow(u"Ekler :"_s, m_files);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"Gönderim"_s);
    m_progress->hide();
    m_state = new QLabel(this);
    m_send = new QPushButton(u"Gönder"_s, this);
    m_send->setObjectName(u"Gönder"_s);
    // In a dialog a push button is auto-default unless told otherwise, and Enter in one of the
    // address fields would then press it and send a half-written message.
    m_send->setAutoDefault(false);
    m_cancel = new QPushButton(u"Vazgeç"_s, this);
    m_cancel->setObjectName(u"İptal"_s);
    m_cancel->setAutoDefault(false);
    connect(m_send, &QPushButton::clicked, this, &TFrm_Eposta_Gonder::gonder);
    connect(m_cancel, &QPushButton::clicked, this, &TFrm_Eposta_Gonder::iptal);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_progress, 1);
    buttons->addWidget(m_state);
    buttons->addStretch();
    buttons->addWidget(m_send);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(buttons);
}

// Defined here, where SendJob.h is included: the header only forward-declares mail::SendJob, and
// the unique_ptr needs the complete type to delete it.
TFrm_Eposta_Gonder::~TFrm_Eposta_Gonder() = default;

// Replaces the whole content except Cc, which is left as it stands. The path of each file travels
// in the item's UserRole and the name in its text; gonder() reads both back to build the
// attachments.
void TFrm_Eposta_Gonder::setMessage(const QString &to, const QString &subject, const QString &body,
                                    const QList<File> &files)
{
    m_to->setText(to);
    m_subject->setText(subject);
    m_body->setPlainText(body);
    m_files->clear();
    for (const File &f : files) {
        // Giving the list as parent appends the item and makes the list its owner, so no addItem()
        // is needed.
        auto *item = new QListWidgetItem(f.found ? f.name : f.name + u" (bulunamadı)"_s, m_files);
        item->setData(Qt::UserRole, f.path);
        item->setToolTip(f.path);
        // A file that was not found lacks ItemIsEnabled, so its box cannot be ticked by the user;
        // gonder() tests the same flag before attaching.
        item->setFlags(f.found ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsUserCheckable);
        item->setCheckState(f.ticked && f.found ? Qt::Checked : Qt::Unchecked);
    }
}

bool TFrm_Eposta_Gonder::sending() const { return m_job && m_job->isRunning(); }

// Reads the message as it was handed to the job, not the list widget. It is empty until gonder()
// has got past its address checks.
QStringList TFrm_Eposta_Gonder::attachedNames() const
{
    QStringList out;
    for (const mail::Attachment &a : m_sent.attachments)
        out << a.name;
    return out;
}

// Switches the window between editing and sending. The body only becomes read-only instead of
// disabled, so a long text can still be scrolled and read while it goes out; the cancel button
// stays enabled in both states and changes its caption.
void TFrm_Eposta_Gonder::setSending(bool on)
{
    for (QWidget *w : QList<QWidget *>{m_to, m_cc, m_subject, m_files, m_send})
        w->setEnabled(!on);
    m_body->setReadOnly(on);
    m_progress->setVisible(on);
    // An equal minimum and maximum makes the bar a busy indicator. It stays so until the job
    // reports a total above zero.
    m_progress->setRange(0, 0);
    m_state->setText(on ? u"Gönderiliyor..."_s : QString());
    m_cancel->setText(on ? u"İptal"_s : u"Vazgeç"_s);
}

// Checks the addresses, builds the message from the fields and starts the job, then returns at
// once; the outcome arrives in finished(). Every early return leaves the window as the user filled
// it.
void TFrm_Eposta_Gonder::gonder()
{
    // A second start would replace m_job and so destroy the job that is still running.
    if (sending())
        return;
    auto &d = ui::Dialogs::instance();
    QStringList bad;
    // Both fields are parsed with the same list for the rejects before anything is reported, and a
    // single bad address stops the whole send.
    const QStringList to = mail::parseAddresses(m_to->text(), &bad);
    const QStringList cc = mail::parseAddresses(m_cc->text(), &bad);
    if (!bad.isEmpty()) {
        d.message(this, u"Uyarı"_s, u"Geçerli bir e-posta adresi değil: %1"_s.arg(bad.join(u", "_s)), ui::Icon::Warning);
        return;
    }
    // Reached only when nothing was malformed, so this is the case of an empty To field. A Cc
    // address alone is not enough.
    if (to.isEmpty()) {
        d.message(this, u"Uyarı"_s, u"Alıcının (Kime) e-posta adresini giriniz."_s, ui::Icon::Warning);
        m_to->setFocus();
        return;
    }
    mail::Message m;
    m.to = to;
    m.cc = cc;
    // The sender's own copy goes as Bcc. recipients() joins only To and Cc, so this copy does not
    // show up in the document's log line.
    if (m_copyToSender)
        m.bcc = {m_account.senderAddress};
    m.subject = m_subject->text();
    m.body = m_body->toPlainText();
    for (int i = 0; i < m_files->count(); ++i) {
        const QListWidgetItem *item = m_files->item(i);
        // Both tests count: the box must be ticked and the file must have been found when the list
        // was filled.
        if (item->checkState() == Qt::Checked && item->flags().testFlag(Qt::ItemIsEnabled))
            m.attachments.append({item->data(Qt::UserRole).toString(), item->text()});
    }
    // Kept because send() asks for the recipients and attachment names after the window has
    // closed, to write the log line. A new attempt overwrites it.
    m_sent = m;
    m_job = std::make_unique<mail::SendJob>(m_account, m);
    connect(m_job.get(), &mail::SendJob::progress, this, [this](qint64 sent, qint64 total) {
        if (total > 0) {
            // In kilobytes: the bar's range is an int.
            m_progress->setRange(0, static_cast<int>(total / 1024 + 1));
            // With a message of 2,560,000 bytes the range is 0 to 2501, and 1,280,000 bytes sent
            // put the bar at 1250. The extra 1 keeps a message under 1 KB from getting the range 0
            // to 0, which would show as busy.
            m_progress->setValue(static_cast<int>(sent / 1024));
        }
    });
    connect(m_job.get(), &mail::SendJob::finished, this, &TFrm_Eposta_Gonder::finished);
    // The signals are connected and the window is locked before start(), so that neither a quick
    // progress report nor a quick end can arrive unprepared for.
    setSending(true);
    m_job->start();
}

// Takes over the job's result and unlocks the window. Success accepts the dialog, which is what
// send() takes as proof that the message went out; a failure is shown and the window stays open
// with its texts and ticks for another attempt.
void TFrm_Eposta_Gonder::finished()
{
    m_result = m_job->result();
    setSending(false);
    if (m_result.ok()) {
        accept();
        return;
    }
    mailSettings::showFailure(this, m_result);
}

// During a send this only asks the job to stop and leaves the window open; finished() handles
// whatever result the job then has.
void TFrm_Eposta_Gonder::iptal()
{
    if (sending())
        m_job->cancel();
    else
        QDialog::reject();
}

void TFrm_Eposta_Gonder::reject()
{
    // Escape while sending stops the send; the window closes when it has stopped.
    if (sending())
        m_job->cancel();
    else
        QDialog::reject();
}

void TFrm_Eposta_Gonder::closeEvent(QCloseEvent *event)
{
    // The close is refused while the job runs, because closing would end the dialog's modal loop
    // and let send() destroy the window under a running job.
    if (sending()) {
        m_job->cancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// ---- sending a document ----

namespace eposta {

namespace {

// What send() needs to know, whether it is called from a list or from an editor. The kind number
// picks the SQL table, the mail templates and the printed document type alike.
struct Document
{
    int kind;                    // 1 quotation, 2 order
    Dataset *header;             // Tbl_Teklif or Tbl_Siparis, on the document
    TFrm_Sablon::EditorMode mode;
    DocumentEditor *editor;      // null from a list
};

// A table name cannot be a statement parameter, so it is spliced into the SQL text; it is one of
// these two constants, and a kind other than 2 means the quotation table.
QString table(int kind) { return kind == 2 ? u"SIPARIS"_s : u"TEKLIF"_s; }

QString text(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }

// The customer's title, contact and address.
struct Customer
{
    QString title, contact, email;
};

// A null id or a customer that is not found gives three empty strings, not an error: the send
// window then opens with an empty To field for the user to fill. The values are copied out before
// the shared statement is closed.
Customer customerOf(const QVariant &id)
{
    Customer c;
    if (id.isNull())
        return c;
    fb::Statement &st = *Frm_DataModule->Tbl_Tmp;
    st.setSql(u"SELECT UNVANI, YETKILI, EMAIL FROM REHBER WHERE ID = :ID"_s);
    st.setParam(u"ID"_s, id);
    if (st.executeSingleton()) {
        c.title = text(st.value(0));
        c.contact = text(st.value(1));
        c.email = text(st.value(2));
    }
    st.close();
    return c;
}

// The WHERE clause tests the status again at the moment of writing, so a status that has meanwhile
// moved on from the two listed ones is left alone. It does not commit; the caller does.
void setSentStatus(int kind, const QVariant &id)
{
    fb::Statement &st = *Frm_DataModule->Tbl_Tmp;
    st.setSql(u"UPDATE %1 SET TEKLIF_SON_DURUM = :DURUM WHERE ID = :ID AND TEKLIF_SON_DURUM IN ('BEKLEMEDE', "
              "'ONAYLANDI')"_s.arg(table(kind)));
    st.setParam(u"DURUM"_s, kSent);
    st.setParam(u"ID"_s, id);
    st.execute();
}

// Runs the whole sending in order: settings, layout, PDF, message window, record. Each step that
// fails or is given up returns before the next, so nothing is logged for a message that was not
// accepted. parent may be a page or the editor and owns the windows shown on the way.
void send(QWidget *parent, const Document &doc)
{
    auto &d = ui::Dialogs::instance();
    Dataset *settings = Frm_DataModule->Tbl_Tanimlar;
    if (!Application::guarded([&] {
            // What the company's settings say now: another user may have changed them.
            if (!settings->isActive())
                settings->open();
            else if (!settings->isEditing() && settings->currentRow() >= 0)
                settings->refreshRow();
        }))
        return;
    // Asked before the layout is chosen, so that nobody picks a template and waits for a PDF only
    // to learn that the mail settings are incomplete.
    if (const QString gap = mailSettings::missing(settings); !gap.isEmpty()) {
        d.message(parent, u"Uyarı"_s, gap, ui::Icon::Warning);
        return;
    }
    // The kind number doubles as the yazdir::Belge value, so the two numberings have to stay in
    // step.
    const auto belge = static_cast<yazdir::Belge>(doc.kind);

    QString layout;
    int order = 0;
    {
        // The template window lives only in this block; the chosen path and order are copied out
        // before it is destroyed.
        TFrm_Sablon templates(doc.kind, doc.mode, parent);
        templates.setChoosing(true);
        if (ui::ModalOpener::exec(&templates) != QDialog::Accepted)
            return;
        layout = templates.chosenPath();
        order = templates.chosenOrder();
    }
    if (doc.editor)
        doc.editor->binder()->refresh();

    // The PDF in a folder of this user alone, gone with the send.
    QTemporaryDir folder;
    // The path points into the temporary folder, which belongs to the function and not to the
    // printing step, because the send window attaches the PDF by this path much later.
    QString pdfPath;
    QString error;
    const bool printed = Application::guarded([&] {
        if (!folder.isValid())
            throw fb::Error(fb::Error::Kind::General, u"Belgenin PDF dosyası için geçici klasör oluşturulamadı."_s,
                            folder.errorString());
        // Only a new document has its number checked. The check comes before the file name is
        // built, which reads EVRAK_NO from the header after the preparation.
        if (doc.mode == TFrm_Sablon::NewDocument)
            yazdir::numberCheck(belge);
        yazdir::prepareDocument(belge, order, doc.mode == TFrm_Sablon::ViewDocument);
        pdfPath = folder.filePath(mail::fileNameFor(text(doc.header->value(u"EVRAK_NO"_s)), u"pdf"_s));
        // The printing reports failure by returning false with a text; throwing here sends it the
        // same way as the database errors in this block.
        if (!yazdir::pdf(layout, pdfPath, &error))
            throw fb::Error(fb::Error::Kind::General, u"Belgenin PDF dosyası hazırlanamadı."_s, error);
    });
    // Stands ahead of the test of printed, so the editor's fields are refreshed after a failed
    // print as well.
    if (doc.editor)
        doc.editor->binder()->refresh();
    if (!printed)
        return;

    Dataset *h = doc.header;
    // Copied now, since the log and status updates after the send still need it.
    const QVariant id = h->value(u"ID"_s);
    Customer customer;
    if (!Application::guarded([&] { customer = customerOf(h->value(u"CARI_KART_ID"_s)); }))
        return;
    const QString contact = text(h->value(u"ONLARDAN_ILGILI"_s)).trimmed();
    // The values for the placeholders in the subject and body templates. ILGILI falls back step by
    // step: a contact on the document of only blanks is trimmed to nothing, then the customer's
    // own contact is taken, and without that the customer's title.
    const QHash<QString, QString> fields = {
        {u"EVRAK_NO"_s, text(h->value(u"EVRAK_NO"_s))},
        {u"UNVANI"_s, customer.title},
        {u"ILGILI"_s, !contact.isEmpty()            ? contact
                      : !customer.contact.isEmpty() ? customer.contact
                                                    : customer.title},
        {u"TARIH"_s, ui::formatDate(h->value(u"TARIH"_s))},
        {u"GENEL_TOPLAM"_s, formatNumber(h->value(u"GENEL_TOPLAM"_s).toDouble(), u",0.00"_s)},
        {u"PARA_BIRIMI"_s, text(h->value(u"PARA_BIRIMI"_s))},
        {u"KULLANICI"_s, Rights::fullName()},
    };
    // The PDF comes first and is ticked. The files linked to the document follow unticked, so none
    // of them goes out unless the user chooses it.
    QList<TFrm_Eposta_Gonder::File> files{{pdfPath, QFileInfo(pdfPath).fileName(), true}};
    Dataset *attached = doc.kind == 2 ? DocumentParts::order().files : DocumentParts::quotation().files;
    if (attached && attached->isActive()) {
        const int col = attached->fieldIndex(u"DOSYA_YOLU"_s);
        for (int r = 0; col >= 0 && r < attached->rowCount(); ++r) {
            const QString path = text(attached->valueAt(r, col));
            // A path that no longer exists is not a directory either, so it passes the test below
            // and is listed with found false, which the window marks and does not let be ticked.
            const QFileInfo info(path);
            // Folders can be linked too; only files go with a message.
            if (!path.isEmpty() && !info.isDir())
                files.append({path, info.fileName(), false, info.isFile() && info.isReadable()});
        }
    }

    TFrm_Eposta_Gonder window(mailSettings::account(settings), text(settings->value(mailSettings::CopyToSender)) ==
                                                                    u"True"_s,
                              parent);
    window.setMessage(customer.email, mail::fillTemplate(mailSettings::subjectTemplate(settings, doc.kind), fields),
                      mail::fillTemplate(mailSettings::bodyTemplate(settings, doc.kind), fields), files);
    // A window closed in any other way than by a successful send ends here, with nothing recorded.
    if (ui::ModalOpener::exec(&window) != QDialog::Accepted)
        return;

    // Sent: recorded on the document.
    const QString line = logLine(window.recipients(), window.attachedNames());
    // An editor in new or edit mode holds unsaved changes, so the record joins them. From a list
    // or a viewing editor there are none, and the row is updated directly.
    const bool pending = doc.editor && doc.mode != TFrm_Sablon::ViewDocument;
    const QString status = doc.kind == 1 ? text(h->value(u"TEKLIF_SON_DURUM"_s)) : QString();
    const bool ask = doc.kind == 1 && Rights::isAdministrator() &&
                     (status == u"BEKLEMEDE"_s || status == u"ONAYLANDI"_s);
    if (pending) {
        doc.editor->recordSent(line);
    } else {
        // Not guarded() as elsewhere: the message is already out, so the user must be told that
        // only the note is lacking. The early return also skips the status question.
        try {
            appendLogLine(doc.kind, id, line);
            Frm_DataModule->IBTransaction.commitRetaining();
            h->refreshRow();
        } catch (const fb::Error &e) {
            Frm_DataModule->IBTransaction.rollbackRetaining();
            d.detailedMessage(parent, u"Uyarı"_s,
                              u"E-posta gönderildi, ancak belgenin gelişmelerine yazılamadı. Gönderimi elle not "
                              "ediniz."_s,
                              e.message() + u'\n' + e.details(), ui::Icon::Warning);
            return;
        }
    }
    if (ask && d.question(parent, u"Onay"_s,
                          u"Teklif e-posta ile gönderildi. Teklifin durumu \"GÖNDERİLDİ\" olarak değiştirilsin mi?"_s,
                          ui::Icon::Question)) {
        if (pending)
            doc.editor->recordSentStatus(kSent);
        else
            Application::guarded([&] {
                // A transaction step of its own: the log line was committed above, so a failure
                // here does not take it back.
                setSentStatus(doc.kind, id);
                Frm_DataModule->IBTransaction.commitRetaining();
                h->refreshRow();
            });
    }
}

} // namespace

// Builds date, time, user and text parted by two blanks, then the recipients and file names in one
// comma-separated row. Two recipients and one file end the line as "first, second, file.pdf";
// without files the row stops after the recipients.
QString logLine(const QStringList &recipients, const QStringList &files)
{
    const QDateTime now = Clock::current();
    QString line = ui::formatDate(now.date()) + u"  "_s + now.time().toString(ui::timeFormat()) + u"  "_s +
                   Rights::fullName() + u"  E-posta ile gönderildi: "_s + recipients.join(u", "_s);
    if (!files.isEmpty())
        line += u", "_s + files.join(u", "_s);
    return line;
}

// Does not commit, so the caller decides whether the line stays. The CASE is needed because
// joining text to a NULL gives NULL in SQL, which would lose the line; an empty log takes the line
// alone, without a leading line break.
bool appendLogLine(int kind, const QVariant &id, const QString &line)
{
    fb::Statement &st = *Frm_DataModule->Tbl_Tmp;
    // One statement: a line another user added meanwhile stays.
    st.setSql(u"UPDATE %1 SET GELISMELER = CASE WHEN GELISMELER IS NULL OR CHAR_LENGTH(GELISMELER) = 0 "
              "THEN CAST(:SATIR AS BLOB SUB_TYPE TEXT) ELSE GELISMELER || ASCII_CHAR(10) || :SATIR END "
              "WHERE ID = :ID RETURNING ID"_s.arg(table(kind)));
    st.setParam(u"SATIR"_s, line);
    st.setParam(u"ID"_s, id);
    // RETURNING shows whether a row was hit: no result or a null ID both mean that the document is
    // gone.
    const bool found = st.executeSingleton() && !st.value(0).isNull();
    st.close();
    return found;
}

// Opens the focused row's document as a viewing editor would, sends it, and closes its datasets
// again whether or not the opening or the sending succeeded.
void listedenGonder(QWidget *parent, int kind)
{
    Dataset *list = kind == 2 ? Frm_DataModule->Tbl_Siparis_Liste : Frm_DataModule->Tbl_Teklif_Liste;
    Dataset *row = documents::focused(list);
    if (!row) {
        documents::info(parent, u"Kayıt bulunumadı !"_s);
        return;
    }
    // Taken from the list before anything is opened, and used at the end to find the row again
    // after the requery.
    const QVariant id = row->value(u"ID"_s);
    const QVariant revizyon = kind == 2 ? QVariant() : row->value(u"REVIZYON_ID"_s);
    Dataset *h = kind == 2 ? Frm_DataModule->Tbl_Siparis : Frm_DataModule->Tbl_Teklif;
    const bool opened = Application::guarded([&] {
        if (kind == 2) {
            documents::openHeaderRow(h, u"SIPARIS"_s, id);
            if (h->isEmpty())
                throw fb::Error(u"Sipariş bulunamadı; başka bir kullanıcı silmiş olabilir."_s);
            siparis::openDetails();
        } else {
            teklif::openHeader(id, revizyon);
            if (h->isEmpty())
                throw fb::Error(u"Teklif bulunamadı; başka bir kullanıcı silmiş olabilir."_s);
            teklif::openDetails();
        }
    });
    // View mode and no editor make send() write the log line straight to the table and commit it.
    if (opened)
        send(parent, {kind, h, TFrm_Sablon::ViewDocument, nullptr});
    // What the opening opened closes as an editor's closing would.
    const DocumentKind k = kind == 2 ? DocumentKind::order() : DocumentKind::quotation();
    Application::guarded([&] {
        for (Dataset *ds : k.closedOnExit) {
            // Pending edits are dropped before the close, so that nothing from this temporary
            // opening is posted.
            if (ds->isEditing())
                ds->cancel();
            ds->close();
        }
        if (list->isActive())
            list->requery();
        list->locate(u"ID"_s, id);
    });
}

// Any mode that is neither New nor View counts as editing. printKind serves as the kind number, so
// it has to be 1 for quotations and 2 for orders.
void editordenGonder(DocumentEditor *editor)
{
    const TFrm_Sablon::EditorMode mode = editor->mode() == DocumentEditor::New    ? TFrm_Sablon::NewDocument
                                         : editor->mode() == DocumentEditor::View ? TFrm_Sablon::ViewDocument
                                                                                  : TFrm_Sablon::EditDocument;
    send(editor, {editor->kind().printKind, editor->header(), mode, editor});
}

// Ties the two captions to the list variant, with the kind number fixed in each lambda.
void registerOpeners()
{
    WindowOpeners::set(u"Teklif E-posta ile Gönder"_s, [](QWidget *parent) { listedenGonder(parent, 1); });
    WindowOpeners::set(u"Sipariş E-posta ile Gönder"_s, [](QWidget *parent) { listedenGonder(parent, 2); });
}

} // namespace eposta
} // namespace kv
