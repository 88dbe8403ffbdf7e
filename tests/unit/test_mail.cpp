// Sending mail through libcurl to a real SMTP server on 127.0.0.1, read back as a mail
// program reads it.

#include "SmtpServer.h"

#include "mail/MailText.h"
#include "mail/SendJob.h"
#include "mail/Smtp.h"

#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kv::mail::Result;
using kvtest::SmtpServer;

namespace {

// The text behind a header's encoded words, and whether each word keeps mail's limit.
QString decodeWords(const QByteArray &header, bool *withinLimit)
{
    // The capture holds just the base64 payload, while the match covers the whole word with its
    // frame, which is what the 75 character limit counts. The frame takes 12 characters, so 63 are
    // left: 60 of base64 in full groups of four, or 45 bytes of text.
    static const QRegularExpression word(u"=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="_s);
    // The bytes of the words are joined first and read as UTF-8 once at the end, so a character
    // split between two words still decodes. Text outside the words is dropped, so a header that
    // left part of its text unencoded would not compare equal.
    QByteArray bytes;
    *withinLimit = true;
    auto it = word.globalMatch(QString::fromLatin1(header));
    while (it.hasNext()) {
        const auto m = it.next();
        *withinLimit = *withinLimit && m.capturedLength() <= 75;
        bytes += QByteArray::fromBase64(m.captured(1).toLatin1());
    }
    return QString::fromUtf8(bytes);
}

// No user, password or trust is set here; a test that signs in or accepts a self-signed
// certificate adds them to the returned copy. The port comes from the given server, so several
// servers can run in one test.
kv::mail::Account account(const SmtpServer &s, kv::mail::Security security = kv::mail::Security::None)
{
    kv::mail::Account a;
    a.host = u"127.0.0.1"_s;
    a.port = s.port();
    a.security = security;
    a.senderName = u"Kavrin Satış Ofisi"_s;
    a.senderAddress = u"satis@kavrin.example"_s;
    a.connectTimeoutSeconds = 5;
    return a;
}

// One recipient, ASCII text and no attachment: the base for tests about the connection, where the
// content does not matter.
kv::mail::Message simpleMessage()
{
    kv::mail::Message m;
    m.to = {u"musteri@cinar.example"_s};
    m.subject = u"Teklif T-401"_s;
    m.body = u"Merhaba"_s;
    return m;
}

} // namespace

TEST(MailText, HeaderTextIsAsciiOrShortEncodedWordsThatDecodeBack)
{
    const QString ascii = u"Teklif T-401 (revize)"_s;
    EXPECT_EQ(kv::mail::encodeHeaderText(ascii), ascii.toLatin1());
    // The texts are a short one, one too long for a single encoded word, and one with emoji, which
    // take four bytes each in UTF-8 and two units in a QString, so a careless split would damage
    // them.
    for (const QString &text : {u"Çınar Yapı"_s,
                                u"Teklifimiz: ÇINAR YAPI İNŞAAT SANAYİ VE TİCARET ANONİM ŞİRKETİ — ğüşıöç ĞÜŞİÖÇ"_s,
                                u"Fiyat 1.250,00 € 🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂 son"_s}) {
        const QByteArray h = kv::mail::encodeHeaderText(text);
        // char may be signed, and a byte above 127 would then be negative and pass the comparison;
        // the cast prevents that.
        for (const char c : h)
            EXPECT_LT(static_cast<unsigned char>(c), 128) << qPrintable(text);
        bool limit = false;
        EXPECT_EQ(decodeWords(h, &limit), text);
        EXPECT_TRUE(limit) << h.constData();
    }
}

TEST(MailText, AddressBoxesSplitOnCommasSemicolonsAndLines)
{
    struct Case
    {
        QString text;
        QStringList good;
        QStringList bad;
    };
    // Empty pieces between separators vanish without being reported. A space does not separate, so
    // "düz yazı" comes back as one bad entry. An address with a display name is refused whole,
    // "x@y" for want of a dot in its domain and "@b.com" for want of a name before the sign.
    const QList<Case> cases = {
        {u" a@b.com ; c.d@e-f.com.tr,\n g@h.io "_s, {u"a@b.com"_s, u"c.d@e-f.com.tr"_s, u"g@h.io"_s}, {}},
        {u"a@b.com,, ;"_s, {u"a@b.com"_s}, {}},
        {u"Ali Veli <a@b.com>; düz yazı; x@y; @b.com"_s, {}, {u"Ali Veli <a@b.com>"_s, u"düz yazı"_s, u"x@y"_s, u"@b.com"_s}},
        {QString(), {}, {}},
    };
    for (const Case &c : cases) {
        QStringList bad;
        EXPECT_EQ(kv::mail::parseAddresses(c.text, &bad), c.good) << qPrintable(c.text);
        EXPECT_EQ(bad, c.bad) << qPrintable(c.text);
    }
}

TEST(MailText, TemplateFieldsAreReplacedAndUnknownOnesKept)
{
    // The keys stand without their brackets. A field missing from the table stays in the text as
    // written, and so does [evrak_no], because the lookup minds upper and lower case.
    const QHash<QString, QString> f = {{u"EVRAK_NO"_s, u"T-401"_s}, {u"UNVANI"_s, u"Çınar Yapı"_s},
                                       {u"GENEL_TOPLAM"_s, u"1.250,00"_s}};
    EXPECT_EQ(kv::mail::fillTemplate(u"[EVRAK_NO] - [UNVANI]: [GENEL_TOPLAM] [BILINMEYEN] [evrak_no]"_s, f),
              u"T-401 - Çınar Yapı: 1.250,00 [BILINMEYEN] [evrak_no]"_s);
    // The slash and the colon each become an underscore. A name of nothing but spaces and dots
    // leaves nothing to use, so the fallback "belge" takes its place.
    EXPECT_EQ(kv::mail::fileNameFor(u"T/2026:401"_s, u"pdf"_s), u"T_2026_401.pdf"_s);
    EXPECT_EQ(kv::mail::fileNameFor(u" .. "_s, u"pdf"_s), u"belge.pdf"_s);
}

TEST(MailSend, TurkishMessageWithAttachmentsArrivesAsSent)
{
    SmtpServer server;
    ASSERT_TRUE(server.running());
    QTemporaryDir dir;
    // Every byte value, so that nothing on the way may change one.
    QByteArray binary;
    // 4096 bytes are 16 runs of 0 to 255, so NUL, CR, LF and the bytes above 127 all occur many
    // times.
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>(i % 256);
    const QString binPath = dir.filePath(u"ek.bin"_s);
    QFile f(binPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(binary);
    // Closing writes out the buffered bytes; the send below reads the file by its path.
    f.close();

    kv::mail::Message m;
    m.to = {u"ayse@cinar.example"_s, u"mehmet@cinar.example"_s};
    m.cc = {u"muhasebe@cinar.example"_s};
    m.bcc = {u"satis@kavrin.example"_s};
    m.subject = u"T-401 numaralı teklifimiz — Çınar Yapı İnşaat Sanayi ve Ticaret A.Ş. (ğüşıöç)"_s;
    // The line with a single dot matters: in SMTP such a line ends the message, so unless the
    // sender doubles the dot the rest of the body would be lost.
    m.body = u"Sayın Ayşe Hanım,\n\nT-401 numaralı teklifimiz ektedir. Toplam: 1.250,00 EUR\n"
             "Satır başında nokta:\n.\nSaygılarımızla,\nİsmail Öztürk"_s;
    // The same file goes twice, once under a given name and once without one. The checks below
    // expect the type to follow the given name (.pdf) and not the path, and an empty name to
    // become the file's own, "ek.bin".
    m.attachments = {{binPath, u"Teknik Şartname ğ.pdf"_s}, {binPath, {}}};

    const Result r = kv::mail::send(account(server), m);
    ASSERT_TRUE(r.ok()) << qPrintable(r.message + u'\n' + r.details);
    ASSERT_TRUE(server.waitFor(1));
    const QJsonObject got = server.messages().constFirst();
    EXPECT_EQ(got[u"subject"_s].toString(), m.subject);
    // Mail lines end in CRLF and a line end may be added after the last one, so both texts are
    // brought to the same form before they are compared.
    EXPECT_EQ(got[u"body"_s].toString().replace(u"\r\n"_s, u"\n"_s).trimmed(), m.body.trimmed());
    EXPECT_EQ(got[u"from"_s].toString(), u"Kavrin Satış Ofisi <satis@kavrin.example>"_s);
    EXPECT_EQ(got[u"to"_s].toString(), u"ayse@cinar.example, mehmet@cinar.example"_s);
    EXPECT_EQ(got[u"cc"_s].toString(), u"muhasebe@cinar.example"_s);
    EXPECT_FALSE(got[u"bcc_header"_s].toBool());
    EXPECT_EQ(got[u"mail_from"_s].toString(), u"satis@kavrin.example"_s);
    QStringList rcpt;
    for (const auto v : got[u"rcpt_tos"_s].toArray())
        rcpt << v.toString();
    // Bcc recipients are named to the server in the envelope, after To and Cc, while the check
    // above makes sure that no header shows them.
    EXPECT_EQ(rcpt, (m.to + m.cc + m.bcc));
    const QJsonArray parts = got[u"attachments"_s].toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].toObject()[u"name"_s].toString(), u"Teknik Şartname ğ.pdf"_s);
    EXPECT_EQ(parts[0].toObject()[u"type"_s].toString(), u"application/pdf"_s);
    EXPECT_EQ(parts[1].toObject()[u"name"_s].toString(), u"ek.bin"_s);
    for (const auto p : parts) {
        QFile sent(p.toObject()[u"file"_s].toString());
        ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
        EXPECT_EQ(sent.readAll(), binary);
    }
    // The header lines go as ASCII, the Turkish in encoded words.
    const QByteArray raw = server.raw(1);
    // The first blank line ends the message's own header, so the headers of the attachments are
    // not part of this check.
    const QByteArray head = raw.left(raw.indexOf("\r\n\r\n"));
    for (const char c : head)
        ASSERT_LT(static_cast<unsigned char>(c), 128);
    EXPECT_TRUE(head.contains("Subject: =?UTF-8?B?"));
    EXPECT_TRUE(head.contains("Date: "));
    EXPECT_TRUE(head.contains("Message-ID: <"));
}

TEST(MailSend, FailuresSayWhatWentWrongAndDeliverNothing)
{
    SmtpServer plain({.refuse = {u"yok@cinar.example"_s}});
    SmtpServer tls({.tls = SmtpServer::Tls::StartTls, .login = u"satis:Doğru-Şifre1"_s});
    ASSERT_TRUE(plain.running() && tls.running());

    // An empty inDetails matches any details, as every string contains the empty one. The server
    // pointer tells where to look for a message that should not have arrived.
    struct Case
    {
        const char *what;
        kv::mail::Account account;
        kv::mail::Message message;
        Result::Kind kind;
        QString inMessage;
        QString inDetails;
        const SmtpServer *server;
    };
    kv::mail::Message refused = simpleMessage();
    // One recipient is good and one is refused. The message must not reach the good one either, or
    // the sender could not simply correct the address and send again.
    refused.to = {u"ayse@cinar.example"_s, u"yok@cinar.example"_s};
    kv::mail::Account wrongPassword = account(tls, kv::mail::Security::StartTls);
    wrongPassword.trustSelfSigned = true;
    Result probed;
    // The right key is pinned first so that the connection gets as far as signing in; without it
    // the certificate would be refused and the wrong password never tried.
    wrongPassword.pinnedKey = kv::mail::probeCertificate(wrongPassword, &probed);
    wrongPassword.user = u"satis"_s;
    wrongPassword.password = u"Yanlış-Şifre"_s;
    kv::mail::Account untrusted = account(tls, kv::mail::Security::StartTls);
    // STARTTLS is asked of a server that does not offer it. The send must fail and not go on
    // unencrypted.
    kv::mail::Account noStartTls = account(plain, kv::mail::Security::StartTls);
    kv::mail::Account unreachable = account(plain);
    unreachable.port = SmtpServer::closedPort();

    const QList<Case> cases = {
        {"refused recipient", account(plain), refused, Result::RecipientRefused, u"\"yok@cinar.example\""_s,
         u"Recipient address rejected"_s, &plain},
        {"wrong password", wrongPassword, simpleMessage(), Result::SignInRefused, u"şifre"_s, u"535"_s, &tls},
        {"self-signed certificate", untrusted, simpleMessage(), Result::Security, u"sertifika"_s, {}, &tls},
        {"no STARTTLS", noStartTls, simpleMessage(), Result::Security, u"STARTTLS"_s, {}, &plain},
        {"nobody listening", unreachable, simpleMessage(), Result::Unreachable,
         u"127.0.0.1:%1"_s.arg(unreachable.port), {}, &plain},
    };
    for (const Case &c : cases) {
        const Result r = kv::mail::send(c.account, c.message);
        EXPECT_EQ(r.kind, c.kind) << c.what << ": " << qPrintable(r.message + u" / "_s + r.details);
        EXPECT_TRUE(r.message.contains(c.inMessage)) << c.what << ": " << qPrintable(r.message);
        EXPECT_TRUE(r.details.contains(c.inDetails)) << c.what << ": " << qPrintable(r.details);
        // The details may quote the talk with the server, but the password must not show up in
        // them.
        EXPECT_FALSE(r.details.contains(u"Yanlış-Şifre"_s)) << c.what;
        EXPECT_TRUE(c.server->messages().isEmpty()) << c.what;
    }
}


TEST(MailSend, SelfSignedCertificateIsTrustedOnlyByItsPinnedKey)
{
    SmtpServer startTls({.tls = SmtpServer::Tls::StartTls, .login = u"satis:Doğru-Şifre1"_s});
    SmtpServer ssl({.tls = SmtpServer::Tls::Ssl});
    ASSERT_TRUE(startTls.running() && ssl.running());
    for (SmtpServer *server : {&startTls, &ssl}) {
        kv::mail::Account a = account(*server, server == &ssl ? kv::mail::Security::Ssl : kv::mail::Security::StartTls);
        a.trustSelfSigned = true;
        a.user = u"satis"_s;
        a.password = u"Doğru-Şifre1"_s;
        // Trust without a pinned key sends nothing.
        Result r = kv::mail::send(a, simpleMessage());
        EXPECT_EQ(r.kind, Result::Security);
        // The probe reads the key without signing in.
        a.pinnedKey = kv::mail::probeCertificate(a, &r);
        EXPECT_TRUE(r.ok()) << qPrintable(r.message + u'\n' + r.details);
        EXPECT_EQ(a.pinnedKey, server->certificatePin());
        r = kv::mail::send(a, simpleMessage());
        EXPECT_TRUE(r.ok()) << qPrintable(r.message + u'\n' + r.details);
        ASSERT_TRUE(server->waitFor(1));
        // Exactly one message shows that neither the refused send nor the probe before it
        // delivered anything.
        EXPECT_EQ(server->messages().size(), 1);
    }
    EXPECT_EQ(startTls.messages().constFirst()[u"login"_s].toString(), u"satis"_s);

    // The other server's key is refused, password unsent.
    kv::mail::Account swapped = account(ssl, kv::mail::Security::Ssl);
    swapped.trustSelfSigned = true;
    // A genuine key, but of the other server: trusting self-signed certificates must still mean
    // trusting this one key. The count below stays at the one message from the loop.
    swapped.pinnedKey = startTls.certificatePin();
    const Result r = kv::mail::send(swapped, simpleMessage());
    EXPECT_EQ(r.kind, Result::Security);
    EXPECT_TRUE(r.message.contains(u"güvenilen sertifika değil"_s)) << qPrintable(r.message);
    EXPECT_EQ(ssl.messages().size(), 1);
}

TEST(MailSend, CancelStopsBeforeAnythingIsDeliveredAndAJobReportsOnItsOwnThread)
{
    SmtpServer server;
    ASSERT_TRUE(server.running());
    // The progress callback answers whether to go on, so returning false at its first call cancels
    // the send.
    const Result cancelled = kv::mail::send(account(server), simpleMessage(), [](qint64, qint64) { return false; });
    EXPECT_EQ(cancelled.kind, Result::Cancelled);
    EXPECT_TRUE(server.messages().isEmpty());

    kv::mail::SendJob job(account(server), simpleMessage());
    QEventLoop loop;
    bool progressed = false;
    QObject::connect(&job, &kv::mail::SendJob::progress, [&] { progressed = true; });
    QObject::connect(&job, &kv::mail::SendJob::finished, &loop, &QEventLoop::quit);
    // Should the job never finish, the loop ends after 20 seconds and the checks below fail,
    // instead of the test hanging.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    job.start();
    EXPECT_TRUE(job.isRunning());
    loop.exec();
    EXPECT_FALSE(job.isRunning());
    EXPECT_TRUE(job.result().ok()) << qPrintable(job.result().message);
    EXPECT_TRUE(progressed);
    // The cancelled send left nothing on the server, so this message can only be the job's.
    EXPECT_TRUE(server.waitFor(1));
}
