#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

namespace kv::mail {

enum class Security
{
    StartTls, // plain connection upgraded with STARTTLS before anything is said (port 587)
    Ssl,      // TLS from the first byte (port 465)
    None      // no encryption: only for servers inside the office
};

// One company's outgoing mail server and sender.
struct Account
{
    QString host;
    int port = 587;
    Security security = Security::StartTls;
    QString user;     // empty: no sign-in
    QString password; // never logged, never part of a message or its details
    QString senderName;
    QString senderAddress;
    // Accept a server certificate nobody vouches for (self-signed), but only the one
    // whose key is pinnedKey (curl's "sha256//<base64>" form, from probeCertificate()
    // and the user's yes): a connection to any other key is refused. Without a pinned
    // key nothing is sent.
    bool trustSelfSigned = false;
    QString pinnedKey;
    int connectTimeoutSeconds = 20;
};

struct Attachment
{
    QString path; // the file sent
    QString name; // the name the recipient sees; the path's own name when empty
};

struct Message
{
    QStringList to;
    QStringList cc;
    QStringList bcc; // in the envelope only, never in a header
    QString subject;
    QString body; // plain text
    QList<Attachment> attachments;
};

struct Result
{
    enum Kind
    {
        Sent,
        Cancelled,
        Unreachable,     // no connection to the server
        Security,        // TLS failed or the certificate was not trusted
        SignInRefused,   // user name or password refused
        RecipientRefused,
        Refused,         // the server refused the sender or the message
        FileError,       // an attachment could not be read
        Failed
    };
    Kind kind = Failed;
    QString message;       // a Turkish sentence for the clerk
    QString details;       // what the server answered, for "Ayrıntılar"
    QString refusedRecipient;
    bool ok() const { return kind == Sent; }
};

// The key of the server's certificate in curl's pin form, read over a connection that
// signs in to nothing and sends nothing (no check of the certificate: this is what the
// user is asked to trust). An empty key and the reason in result when it failed.
QString probeCertificate(const Account &account, Result *result);

// Called while sending with bytes sent and bytes in all (0 while unknown); returning
// false cancels.
using Progress = std::function<bool(qint64 sent, qint64 total)>;

// Sends message from account, synchronously: call it from a worker thread. TLS
// certificates are checked against the system's authorities unless the account trusts
// a self-signed one. Every recipient must be accepted, or nothing is sent.
Result send(const Account &account, const Message &message, const Progress &progress = {});

} // namespace kv::mail
