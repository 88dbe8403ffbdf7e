/*
 * Sends one message over SMTP with libcurl and, separately, reads the public-key pin of a server's
 * certificate. Both paths set up their handle through the same connection step, which points
 * curl's debug callback at a Transcript. While curl_easy_perform() blocks, the callbacks fill that
 * Transcript; afterwards a failure becomes a Result built from curl's code, its error text and the
 * recorded server lines. A self-signed server takes two steps: the probe yields the pin, and a
 * send over TLS with trustSelfSigned is refused until the account holds one.
 */
#include "mail/Smtp.h"

#include "mail/MailText.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>
#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace kv::mail {

namespace {

// Owns a curl string list and frees it at the end of its scope. Copying one would free the same
// list twice, so it is shared by pointer where it must go into a container.
struct Slist
{
    curl_slist *list = nullptr;
    ~Slist() { curl_slist_free_all(list); }
    // curl_slist_append() copies the line, so a temporary may be passed. It returns the head of
    // the list, which is new for the first line.
    void add(const QByteArray &line) { list = curl_slist_append(list, line.constData()); }
};

// What the transfer tells us while it runs. Outgoing lines are looked at only for the
// recipient being tried: the sign-in lines carry the password and are never kept.
struct Transcript
{
    // Non-empty server replies in the order they came; explain() searches them for the refusal.
    QStringList serverLines;
    QString lastRecipient;
    const Progress *progress = nullptr;
    bool cancelled = false;
    bool uploaded = false; // every byte of the message went out
};

// curl calls this for each piece of protocol traffic. The data is not null-terminated, so the size
// has to be used.
int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    auto *t = static_cast<Transcript *>(user);
    if (type == CURLINFO_HEADER_IN) {
        const QString line = QString::fromUtf8(data, static_cast<qsizetype>(size)).trimmed();
        if (!line.isEmpty())
            t->serverLines << line;
    } else if (type == CURLINFO_HEADER_OUT) {
        const QByteArray line(data, static_cast<qsizetype>(size));
        if (line.startsWith("RCPT TO:")) {
            QByteArray a = line.mid(8).trimmed();
            // The position of '>' less one is the length between the brackets, so parameters after
            // the address are dropped.
            if (a.startsWith('<'))
                a = a.mid(1, a.indexOf('>') - 1);
            t->lastRecipient = QString::fromUtf8(a);
        }
    }
    return 0;
}

int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow)
{
    auto *t = static_cast<Transcript *>(user);
    // Set before the caller is asked, so that a cancel in this same call already knows whether the
    // message had gone out.
    t->uploaded = ultotal > 0 && ulnow >= ultotal;
    // An empty Progress is skipped. Returning 1 makes curl stop with CURLE_ABORTED_BY_CALLBACK,
    // which explain() reports as Cancelled.
    if (t->progress && *t->progress && !(*t->progress)(ulnow, ultotal)) {
        t->cancelled = true;
        return 1;
    }
    return 0;
}

QByteArray addressList(const QStringList &addresses)
{
    QByteArray out;
    for (const QString &a : addresses) {
        if (!out.isEmpty())
            out += ", ";
        out += a.trimmed().toUtf8();
    }
    return out;
}

QByteArray headerValue(const QString &text)
{
    QString t = text;
    // Line breaks become blanks before encoding. "A" and "B" on two lines go out as the plain text
    // "A B" and not as an encoded word holding a line break.
    t.replace(u'\r', u' ').replace(u'\n', u' ');
    return encodeHeaderText(t);
}

QByteArray percentEncoded(const QString &name) { return QUrl::toPercentEncoding(name); }

// The body as mail lines: CRLF line ends.
QByteArray mailLines(const QString &text)
{
    QString t = text;
    // Everything is brought to "\n" first; replacing "\n" directly would turn an existing "\r\n"
    // into "\r\r\n".
    t.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    return t.toUtf8().replace("\n", "\r\n");
}

QString contentType(const QString &name)
{
    const QString ext = QFileInfo(name).suffix().toLower();
    if (ext == u"pdf"_s)
        return u"application/pdf"_s;
    return u"application/octet-stream"_s;
}

Result failure(Result::Kind kind, const QString &message)
{
    Result r;
    r.kind = kind;
    r.message = message;
    return r;
}

QString serverName(const Account &a) { return u"%1:%2"_s.arg(a.host).arg(a.port); }

// Turns a failed transfer into a Result, from the most certain sign to the least: a cancel, a curl
// code with one clear meaning, curl's text about the recipient or sender, a server reply of 400 or
// above, and last a general failure. The order matters, since a refused recipient also has such a
// reply and would otherwise end as a plain Refused.
Result explain(CURLcode code, long response, const Account &account, const Transcript &t, const QString &curlText)
{
    Result r;
    QStringList details;
    if (!curlText.isEmpty())
        details << curlText;
    // The server's refusal, not its goodbye after it.
    QString answer = t.serverLines.isEmpty() ? QString() : t.serverLines.constLast();
    // The last 4xx or 5xx line wins: after "550 No such user" and "221 Bye" the answer is the 550
    // line. Without a refusal the last line stays.
    for (const QString &line : t.serverLines)
        if (line.size() > 3 && (line[0] == u'4' || line[0] == u'5') && line[1].isDigit())
            answer = line;
    if (!answer.isEmpty())
        details << u"Sunucunun cevabı: "_s + answer;
    r.details = details.join(u'\n');
    const QString server = serverName(account);
    if (code == CURLE_ABORTED_BY_CALLBACK) {
        r.kind = Result::Cancelled;
        // Once the whole message is out, the server may deliver it without having said so.
        r.message = t.uploaded ? u"Gönderim iptal edildi; ancak ileti sunucuya ulaşmış olabilir."_s
                               : u"Gönderim iptal edildi; e-posta gönderilmedi."_s;
        return r;
    }
    struct Known
    {
        QList<CURLcode> codes;
        Result::Kind kind;
        QString text; // %1: the server
    };
    // Each code stands in one entry only, so the order of the entries does not matter. A code
    // added here is no longer examined by the text checks below.
    static const QList<Known> known = {
        {{CURLE_COULDNT_RESOLVE_HOST, CURLE_COULDNT_CONNECT, CURLE_OPERATION_TIMEDOUT, CURLE_COULDNT_RESOLVE_PROXY},
         Result::Unreachable,
         u"E-posta sunucusuna (%1) bağlanılamadı. Sunucu adını, port numarasını ve ağ bağlantısını denetleyiniz."_s},
        {{CURLE_PEER_FAILED_VERIFICATION},
         Result::Security,
         u"E-posta sunucusunun (%1) güvenlik sertifikası doğrulanamadı; bağlantı güvenli olmadığı için e-posta "
         "gönderilmedi."_s},
        {{CURLE_SSL_PINNEDPUBKEYNOTMATCH},
         Result::Security,
         u"E-posta sunucusunun (%1) sertifikası, güvenilen sertifika değil: sertifika değişmiş ya da araya başka bir "
         "sunucu girmiş. E-posta gönderilmedi. Sertifika bilerek değiştirildiyse Ayarlar'da sertifikaya güveni "
         "kaldırıp yeniden seçiniz."_s},
        {{CURLE_USE_SSL_FAILED},
         Result::Security,
         u"E-posta sunucusu (%1) şifreli bağlantıyı (STARTTLS) desteklemiyor. Güvenlik ayarını denetleyiniz."_s},
        {{CURLE_SSL_CONNECT_ERROR, CURLE_SSL_CERTPROBLEM, CURLE_SSL_CIPHER, CURLE_SSL_CACERT_BADFILE},
         Result::Security,
         u"E-posta sunucusuyla (%1) güvenli bağlantı kurulamadı. Güvenlik türünü ve port numarasını denetleyiniz "
         "(STARTTLS için genellikle 587, SSL için 465)."_s},
        {{CURLE_LOGIN_DENIED},
         Result::SignInRefused,
         u"E-posta sunucusu (%1) kullanıcı adını veya şifreyi kabul etmedi. Ayarlardaki e-posta kullanıcısını ve "
         "şifresini denetleyiniz."_s},
        {{CURLE_READ_ERROR}, Result::FileError, u"Eklenecek dosyalardan biri okunamadı; e-posta gönderilmedi."_s},
    };
    for (const Known &k : known)
        if (k.codes.contains(code)) {
            r.kind = k.kind;
            // Not every text names the server, and arg() warns when there is no place marker to
            // fill.
            r.message = k.text.contains(u"%1"_s) ? k.text.arg(server) : k.text;
            return r;
        }
    // A refused recipient is recognised by curl's error text. The address comes from the
    // Transcript: curl stops at the first refusal by default, so the last one tried is the one
    // refused.
    if (curlText.startsWith(u"RCPT failed"_s) || (response >= 500 && !t.lastRecipient.isEmpty() &&
                                                  curlText.contains(u"RCPT"_s))) {
        r.kind = Result::RecipientRefused;
        r.refusedRecipient = t.lastRecipient;
        r.message = u"E-posta sunucusu \"%1\" alıcısını kabul etmedi; e-posta hiçbir alıcıya gönderilmedi."_s.arg(
            t.lastRecipient);
        return r;
    }
    if (curlText.startsWith(u"MAIL failed"_s)) {
        r.kind = Result::Refused;
        r.message = u"E-posta sunucusu gönderen adresini kabul etmedi; e-posta gönderilmedi."_s;
        return r;
    }
    // Whatever the server refused at another stage, for example the message itself after its data
    // was sent.
    if (response >= 400) {
        r.kind = Result::Refused;
        r.message = u"E-posta sunucusu iletiyi kabul etmedi; e-posta gönderilmedi."_s;
        return r;
    }
    r.kind = Result::Failed;
    r.message = u"E-posta gönderilemedi (%1)."_s.arg(server);
    return r;
}

// What every connection to the server shares: where, how long to wait, TLS as the
// account says, and the server's answers into the transcript. The URL's bytes, which
// must live as long as the handle.
QByteArray connectTo(CURL *c, const Account &account, char *errorText, Transcript &transcript)
{
    // Sends may run on several threads at once, as SendJob starts one for each job, and curl's
    // global setup must be done once before any handle is used.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    const QString scheme = account.security == Security::Ssl ? u"smtps"_s : u"smtp"_s;
    const QByteArray url = u"%1://%2:%3"_s.arg(scheme, account.host.trimmed()).arg(account.port).toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    // Keeps curl from using signals for its timeouts, which would affect the whole process when
    // the transfer runs on a worker thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(account.connectTimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // CURLUSESSL_ALL makes the transfer fail with CURLE_USE_SSL_FAILED when the server offers no
    // STARTTLS, where a weaker setting would go on unencrypted and send the password that way. For
    // Ssl the smtps scheme already encrypts from the first byte.
    if (account.security == Security::StartTls)
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    // curl calls the debug function only in verbose mode; without this line the Transcript would
    // have no server lines and no recipient.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &onDebug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &transcript);
    return url;
}

} // namespace

// Blocks until the message is accepted, refused, cancelled or timed out. The settings, recipients
// and files are checked before anything is sent, so those failures come back without a connection.
// The progress function is called on the calling thread.
Result send(const Account &account, const Message &message, const Progress &progress)
{

    if (account.host.trimmed().isEmpty() || !isAddress(account.senderAddress.trimmed()))
        return failure(Result::Failed, u"E-posta ayarları eksik: sunucu ve gönderen adresi girilmelidir."_s);
    // The envelope decides who receives the message, the headers only what is shown. Bcc addresses
    // are in the envelope alone, so the other recipients do not see them.
    const QStringList envelope = message.to + message.cc + message.bcc;
    // A To address is required even when Cc or Bcc has some.
    if (message.to.isEmpty())
        return failure(Result::RecipientRefused, u"Alıcı adresi girilmedi."_s);
    // Checked ahead so that the message can name the file; a read error during the transfer only
    // says that one of them failed.
    for (const Attachment &a : message.attachments)
        if (!QFileInfo(a.path).isReadable() || !QFileInfo(a.path).isFile())
            return failure(Result::FileError, u"Eklenecek dosya okunamadı: %1"_s.arg(a.path));

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return failure(Result::Failed, u"E-posta gönderimi başlatılamadı."_s);
    CURL *c = curl.get();
    char errorText[CURL_ERROR_SIZE] = {};
    Transcript transcript;
    transcript.progress = &progress;

    // With trustSelfSigned the usual certificate checks are switched off below, so without a pin
    // any server would be accepted. Unencrypted connections have no certificate and pass.
    if (account.trustSelfSigned && account.security != Security::None && account.pinnedKey.isEmpty())
        return failure(Result::Security, u"Sunucunun kendinden imzalı sertifikası henüz onaylanmadı. Ayarlar "
                                         "penceresinin \"E-posta\" sayfasında \"Deneme Gönder\" ile onaylayınız."_s);
    const QString domain = account.senderAddress.section(u'@', 1);
    const QByteArray url = connectTo(c, account, errorText, transcript);
    // A server that stops answering for a minute is given up on, however large the message.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Giving up this way ends in CURLE_OPERATION_TIMEDOUT, which explain() reports as Unreachable.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    // Normally the certificate must come from a known authority and, with 2, match the host name.
    // A self-signed one can fail both, so the pinned key takes their place; the two checks and the
    // pin have to be changed together.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, account.trustSelfSigned ? 0L : 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, account.trustSelfSigned ? 0L : 2L);
    const QByteArray pin = account.pinnedKey.toLatin1();
    if (account.trustSelfSigned)
        curl_easy_setopt(c, CURLOPT_PINNEDPUBLICKEY, pin.constData());

    const QByteArray user = account.user.toUtf8();
    const QByteArray password = account.password.toUtf8();
    // Without a user name no sign-in is attempted, for servers that accept mail without one.
    if (!account.user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }

    const QByteArray from = '<' + account.senderAddress.trimmed().toUtf8() + '>';
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    Slist rcpt;
    for (const QString &a : envelope)
        rcpt.add('<' + a.trimmed().toUtf8() + '>');
    // curl keeps the pointer and does not copy the list, so rcpt has to live until the transfer is
    // over. The same holds for the headers below.
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.list);

    Slist headers;
    headers.add("Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1());
    headers.add("From: " + mailbox(account.senderName, account.senderAddress));
    headers.add("To: " + addressList(message.to));
    if (!message.cc.isEmpty())
        headers.add("Cc: " + addressList(message.cc));
    headers.add("Subject: " + headerValue(message.subject));
    // A new identifier for every call, so sending the same message again counts as another mail.
    headers.add("Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' +
                domain.toUtf8() + '>');
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.list);

    std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(curl_mime_init(c), &curl_mime_free);
    curl_mimepart *text = curl_mime_addpart(mime.get());
    const QByteArray body = mailLines(message.body);
    curl_mime_data(text, body.constData(), static_cast<size_t>(body.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    // Quoted-printable writes letters beyond ASCII as ASCII and breaks long lines, so the body
    // does not depend on the server taking 8-bit text.
    curl_mime_encoder(text, "quoted-printable");
    // Keeps the header lists of all attachments alive until curl_easy_perform() has returned.
    QList<std::shared_ptr<Slist>> partHeaders;
    for (const Attachment &a : message.attachments) {
        const QString name = a.name.isEmpty() ? QFileInfo(a.path).fileName() : a.name;
        curl_mimepart *part = curl_mime_addpart(mime.get());
        // curl reads the file piece by piece while sending, so a large attachment is not held in
        // memory. A failure in the middle comes back as CURLE_READ_ERROR.
        curl_mime_filedata(part, QFile::encodeName(a.path).constData());
        curl_mime_encoder(part, "base64");
        // Our own headers name the file: RFC 2231 for names beyond ASCII, which curl
        // would otherwise write raw.
        auto h = std::make_shared<Slist>();
        h->add("Content-Type: " + contentType(name).toLatin1() + "; name=\"" + headerValue(name).replace('"', "") +
               '"');
        // A quote or backslash would break the quoted form, so such names take the encoded one
        // too. "Teklif.pdf" gives filename="Teklif.pdf", while "Sipariş.pdf" gives
        // filename*=UTF-8''Sipari%C5%9F.pdf.
        bool ascii = true;
        for (const QChar ch : name)
            ascii = ascii && ch.unicode() >= 0x20 && ch.unicode() < 0x7f && ch != u'"' && ch != u'\\';
        h->add("Content-Disposition: attachment; " +
               (ascii ? QByteArray("filename=\"" + name.toLatin1() + '"')
                     : QByteArray("filename*=UTF-8''" + percentEncoded(name))));
        // The 0 leaves ownership with us; with 1 curl would free the list as well as Slist.
        curl_mime_headers(part, h->list, 0);
        partHeaders << h;
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);

    // Progress reporting is off by default in curl; without this onProgress is never called and a
    // send could not be cancelled.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transcript);

    const CURLcode code = curl_easy_perform(c);
    long response = 0;
    // The last reply code the server gave, or 0 when none arrived.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response);
    if (code == CURLE_OK) {
        Result r;
        r.kind = Result::Sent;
        r.message = u"E-posta gönderildi."_s;
        if (!transcript.serverLines.isEmpty())
            r.details = u"Sunucunun cevabı: "_s + transcript.serverLines.constLast();
        return r;
    }
    // The error buffer is not filled for every code, so curl's general text for the code stands
    // in. The checks for "RCPT failed" and "MAIL failed" in explain() rely on the buffer's
    // wording.
    const QString curlText = errorText[0] ? QString::fromUtf8(errorText) : QString::fromUtf8(curl_easy_strerror(code));
    return explain(code, response, account, transcript, curlText);
}

namespace {
// "sha256//" and the base64 of the SHA-256 of the certificate's public key (its DER
// SubjectPublicKeyInfo), as CURLOPT_PINNEDPUBLICKEY takes it.
QString keyPin(const QByteArray &pem)
{
    // The BIO reads from the bytes of pem without copying them, so pem must outlive it.
    BIO *bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
    X509 *cert = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
    QString out;
    if (cert) {
        unsigned char *der = nullptr;
        // With a null pointer OpenSSL allocates the buffer itself, and it must be released with
        // OPENSSL_free(). Only the key is hashed, so a renewed certificate with the same key keeps
        // its pin.
        const int len = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(cert), &der);
        if (len > 0) {
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int size = 0;
            // The 32 bytes of the digest give 44 base64 characters, so a pin is 52 characters long
            // with its prefix. Any failure leaves it empty.
            if (EVP_Digest(der, static_cast<size_t>(len), digest, &size, EVP_sha256(), nullptr) == 1)
                out = u"sha256//"_s +
                      QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), size).toBase64());
            OPENSSL_free(der);
        }
        X509_free(cert);
    }
    BIO_free(bio);
    return out;
}
} // namespace

// Connects without sending mail and returns the pin in the form send() hands to curl from
// pinnedKey; nothing is stored here. On failure the pin is empty and result, which must not be
// null, tells why.
QString probeCertificate(const Account &account, Result *result)
{
    *result = {};
    if (account.security == Security::None) {
        *result = failure(Result::Security, u"Şifresiz bağlantıda sunucunun sertifikası yoktur."_s);
        return {};
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    CURL *c = curl.get();
    char errorText[CURL_ERROR_SIZE] = {};
    Transcript transcript;
    const QByteArray url = connectTo(c, account, errorText, transcript);
    // With the checks on, a self-signed certificate would end the connection before it could be
    // read.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
    // Must be set before the transfer, as curl collects certificate details only on request.
    curl_easy_setopt(c, CURLOPT_CERTINFO, 1L);
    // Up to the TLS handshake and the greeting: no user name is set, so no sign-in.
    curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L);
    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK) {
        long response = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response);
        *result = explain(code, response, account, transcript,
                          errorText[0] ? QString::fromUtf8(errorText) : QString::fromUtf8(curl_easy_strerror(code)));
        return {};
    }
    curl_certinfo *info = nullptr;
    QString pin;
    // Entry 0 is the server's own certificate; those of its issuers follow. Its details are
    // "name:value" lines, and the one starting with "Cert:" holds the PEM text. The list belongs
    // to curl and is not freed here.
    if (curl_easy_getinfo(c, CURLINFO_CERTINFO, &info) == CURLE_OK && info && info->num_of_certs > 0)
        for (curl_slist *item = info->certinfo[0]; item && pin.isEmpty(); item = item->next)
            if (qstrncmp(item->data, "Cert:", 5) == 0)
                pin = keyPin(QByteArray(item->data + 5));
    // Sent means here only that the certificate was read; no message went out.
    if (pin.isEmpty())
        *result = failure(Result::Security, u"E-posta sunucusunun (%1) sertifikası okunamadı."_s.arg(serverName(account)));
    else
        result->kind = Result::Sent;
    return pin;
}

} // namespace kv::mail
