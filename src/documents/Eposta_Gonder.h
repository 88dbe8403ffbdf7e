#pragma once

#include "mail/Smtp.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kv {

class DocumentEditor;

namespace mail {
class SendJob;
}

// The send window: To (several addresses), Cc, subject, body and the files to attach,
// ticked; "Gönder" sends on a thread of its own with progress, and the window stays
// usable: "İptal" stops a send under way. Accepted once the server took the message.
class TFrm_Eposta_Gonder : public QDialog
{
    Q_OBJECT
public:
    struct File
    {
        QString path;
        QString name;
        bool ticked = false;
        bool found = true; // a linked file that is not there is listed, but cannot be sent
    };
    TFrm_Eposta_Gonder(mail::Account account, bool copyToSender, QWidget *parent = nullptr);
    ~TFrm_Eposta_Gonder() override;

    void setMessage(const QString &to, const QString &subject, const QString &body, const QList<File> &files);

    QLineEdit *to() const { return m_to; }
    QLineEdit *cc() const { return m_cc; }
    QLineEdit *subject() const { return m_subject; }
    QPlainTextEdit *body() const { return m_body; }
    QListWidget *files() const { return m_files; }
    QProgressBar *progressBar() const { return m_progress; }
    bool sending() const;
    const mail::Result &sendResult() const { return m_result; }
    // What went out, once accepted.
    QStringList recipients() const { return m_sent.to + m_sent.cc; }
    QStringList attachedNames() const;

public Q_SLOTS:
    void gonder(); // "Gönder"
    void iptal();  // "İptal": stops a send under way, else closes
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void finished();
    void setSending(bool on);

    mail::Account m_account;
    bool m_copyToSender;
    QLineEdit *m_to;
    QLineEdit *m_cc;
    QLineEdit *m_subject;
    QPlainTextEdit *m_body;
    QListWidget *m_files;
    QProgressBar *m_progress;
    QLabel *m_state;
    QPushButton *m_send;
    QPushButton *m_cancel;
    std::unique_ptr<mail::SendJob> m_job;
    mail::Message m_sent;
    mail::Result m_result;
};

// "E-posta ile Gönder" of the quotation and order pages and editors: the layout chosen
// in the template window, the document printed into a PDF named after its number, the
// send window filled from the company's templates; once sent, a line in the document's
// progress log ("Gelişmeler") and, for a pending or approved quotation, the question
// whether it is now "GÖNDERİLDİ" (administrators, as the status menu). Nothing is
// recorded when sending failed.
namespace eposta {

// The focused row of the page's list (kind 1 quotations, 2 orders).
void listedenGonder(QWidget *parent, int kind);
// The document open in an editor. In a new or edited document the line goes into the
// editor's pending edits; should they be given up, it is written again on its own.
void editordenGonder(DocumentEditor *editor);

// The progress-log line of a sent message, stamped with the program's clock.
QString logLine(const QStringList &recipients, const QStringList &files);

// Appends line to the progress log of document id (kind 1 or 2) in the main
// transaction, keeping what others wrote there meanwhile; true when the row exists.
bool appendLogLine(int kind, const QVariant &id, const QString &line);

void registerOpeners();

} // namespace eposta
} // namespace kv
