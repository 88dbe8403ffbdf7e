#pragma once

#include "mail/Smtp.h"

#include <QHash>
#include <QString>

class QWidget;

namespace kv {

class Dataset;

// The company's outgoing mail as the settings row (TANIMLAR) holds it, and its
// password, which never goes to the database: it is kept in the user's key store
// (SecretStore::durable(): the desktop's, or an owner-only file where none runs),
// under a key naming the company database.
namespace mailSettings {

// The settings row's columns.
inline const QString Server = QStringLiteral("EPOSTA_SUNUCU");
inline const QString Port = QStringLiteral("EPOSTA_PORT");
inline const QString SecurityField = QStringLiteral("EPOSTA_GUVENLIK"); // "STARTTLS", "SSL", "YOK"
inline const QString User = QStringLiteral("EPOSTA_KULLANICI");
inline const QString SenderName = QStringLiteral("EPOSTA_GONDEREN_ADI");
inline const QString Sender = QStringLiteral("EPOSTA_GONDEREN");
inline const QString CopyToSender = QStringLiteral("EPOSTA_BCC");
inline const QString TrustSelfSigned = QStringLiteral("EPOSTA_SERTIFIKA_GUVEN");
inline const QString PinnedKey = QStringLiteral("EPOSTA_SERTIFIKA"); // the trusted self-signed key

// Document kinds as printing names them: 1 quotation, 2 order.
QString subjectField(int kind);
QString bodyField(int kind);
// The row's template, or the built-in one while the row's is empty.
QString subjectTemplate(const Dataset *settings, int kind);
QString bodyTemplate(const Dataset *settings, int kind);
QString defaultSubject(int kind);
QString defaultBody(int kind);

QString securityText(mail::Security s);
mail::Security securityOf(const QString &text); // empty or unknown: STARTTLS

// The key store entry of the connected company.
QString passwordKey();
QString storedPassword();
bool storePassword(const QString &password); // an empty one removes the entry

// The account from the row as it stands (unsaved edits included) and the password
// given, or the stored one when password is null.
mail::Account account(const Dataset *settings, const QString &password = QString());
// Empty when the row names a server and a valid sender, else what to fill in.
QString missing(const Dataset *settings);

// Sends with a progress window that can cancel; the event loop keeps running.
mail::Result sendWithProgress(QWidget *parent, const mail::Account &account, const mail::Message &message);
// A failure in a Turkish message with the server's answer under "Ayrıntılar"; a
// cancelled send says only that nothing was sent.
void showFailure(QWidget *parent, const mail::Result &result);

} // namespace mailSettings
} // namespace kv
