/*
 * Creates, copies, backs up, restores and drops company databases in the data folder, choosing
 * between plain file operations and the Firebird services by where the folder lies. Names that
 * come from a caller pass requirePlainName() before a path is built from them, while new names
 * come from freeName(). Backup and restore stream their bytes through callbacks, which is also
 * where progress is reported and the work can be stopped.
 */
#include "data/CompanyDatabases.h"

#include "fb/Attachment.h"
#include "fb/Error.h"
#include "fb/Services.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"

#include <QFile>
#include <QIODevice>
#include <QRandomGenerator>

#include <cstring>

using namespace Qt::StringLiterals;

namespace kv::CompanyDatabases {

namespace {

fb::ConnectionParams params(const DbSettings &s, const QString &fileName)
{
    return {s.databasePath(fileName), s.effectiveUser(), s.password};
}

// Only the server part of the path is looked at, so any file name will do and X need not exist.
bool onServer(const DbSettings &s) { return !fb::Services::locate(s.databasePath(u"X"_s)).server.isEmpty(); }

const QString kTemplate = u"Bos_Data/DATA.FDB"_s;

// The moment's name and a random tail: workstations that add a company in the same
// second never pick the same name.
QString freeName(const DbSettings &s, const QDateTime &now)
{
    static constexpr char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString name;
    do {
        name = baseName(now) + u'_';
        // Six draws from 36 characters give about 2.2 billion tails; should a name be taken all
        // the same, the loop draws again.
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(kLetters[QRandomGenerator::system()->bounded(36)]);
    } while (exists(s, name));
    return name;
}

fb::Error templateMissing(const DbSettings &s)
{
    return fb::Error(fb::Error::Kind::FileUnreachable,
                     u"Boş veri tabanı şablonu bulunamadı ya da kopyalanamadı: %1"_s.arg(s.databasePath(kTemplate)));
}

} // namespace

// Turns away names such as "../X", "A/B" and "C:X", whose separators or colon could lead to
// another folder, drive or host.
bool isPlainName(const QString &dataYol)
{
    return !dataYol.isEmpty() && !dataYol.contains(u'/') && !dataYol.contains(u'\\') && !dataYol.contains(u"..") &&
           !dataYol.contains(u':');
}

void requirePlainName(const QString &dataYol)
{
    if (!isPlainName(dataYol))
        throw fb::Error(u"Geçersiz veri tabanı adı: %1. Bir firmanın veri tabanı, veri klasöründeki bir dosyanın "
                        "adıyla verilir (klasör adı ya da \"..\" içeremez)."_s.arg(dataYol));
}

// 14 May 2026, 10:05:33 gives "2026_10_05_33". Month and day are not part of it, so the random
// tail also tells apart databases made at the same time on different days.
QString baseName(const QDateTime &now) { return now.toString(u"yyyy_HH_mm_ss"_s); }

bool exists(const DbSettings &s, const QString &dataYol)
{
    requirePlainName(dataYol);
    if (!onServer(s))
        return QFile::exists(s.databasePath(dataYol + u".FDB"_s));
    return fb::Attachment::databaseExists(params(s, dataYol + u".FDB"_s));
}

QString create(const DbSettings &s, const QDateTime &now)
{
    const QString name = freeName(s, now);
    const QString target = s.databasePath(name + u".FDB"_s);
    if (!onServer(s)) {
        const QString source = s.databasePath(kTemplate);
        if (!QFile::exists(source))
            throw templateMissing(s);
        // The copy gets a random suffix of eight hex digits, padded with zeros, so that
        // simultaneous copies do not share a temporary file.
        const QString temporary =
            target + u".kopyalaniyor-%1"_s.arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
        if (!QFile::copy(source, temporary)) {
            QFile::remove(temporary);
            throw templateMissing(s);
        }
        // QFile::rename() does not overwrite, so if the name has been taken meanwhile this fails
        // and the other database stays untouched.
        if (!QFile::rename(temporary, target)) {
            QFile::remove(temporary);
            throw fb::Error(u"Yeni firmanın veri tabanı dosyası yerine konamadı: %1"_s.arg(target));
        }
        return name;
    }
    // The template's whole backup is held in memory between the two service calls, so its size
    // counts against this program.
    QByteArray backup;
    try {
        fb::Services::backup(params(s, kTemplate), [&](const char *d, qint64 n) {
            backup.append(d, n);
            return true;
        });
    } catch (const fb::Error &e) {
        if (e.kind() == fb::Error::Kind::FileUnreachable)
            throw templateMissing(s);
        throw;
    }
    qint64 pos = 0;
    fb::Services::restore(params(s, name + u".FDB"_s), [&](char *d, qint64 max) {
        // Hands over at most max bytes a call: 100 bytes with a max of 64 go as 64, then 36, then
        // 0.
        const qint64 n = std::min(max, backup.size() - pos);
        std::memcpy(d, backup.constData() + pos, static_cast<size_t>(n));
        pos += n;
        return n;
    });
    return name;
}

bool backup(const DbSettings &s, const QString &dataYol, QIODevice *out, const Progress &progress)
{
    requirePlainName(dataYol);
    qint64 done = 0;
    return fb::Services::backup(params(s, dataYol + u".FDB"_s), [&](const char *d, qint64 n) {
        // A short write, as on a full disk, counts as a failure, since a backup with a gap could
        // not be restored.
        if (out->write(d, n) != n)
            throw fb::Error(u"Yedek dosyası yazılamadı: %1"_s.arg(out->errorString()));
        done += n;
        return !progress || progress(done);
    });
}

QString restore(const DbSettings &s, QIODevice *in, const QDateTime &now, const Progress &progress)
{
    const QString name = freeName(s, now);
    qint64 done = 0;
    const bool finished = fb::Services::restore(params(s, name + u".FDB"_s), [&](char *d, qint64 max) -> qint64 {
        // Asked before each read, so the first call reports 0 bytes, and a refusal returns -1
        // without touching the input again.
        if (progress && !progress(done))
            return -1;
        const qint64 n = in->read(d, max);
        if (n < 0)
            throw fb::Error(u"Yedek dosyası okunamadı: %1"_s.arg(in->errorString()));
        done += n;
        return n;
    });
    return finished ? name : QString();
}

void drop(const DbSettings &s, const QString &dataYol)
{
    requirePlainName(dataYol);
    fb::Attachment att;
    att.attach(params(s, dataYol + u".FDB"_s));
    {
        // The inner block ends the statement and its transaction before the database is dropped
        // over the same connection.
        fb::Transaction tr(att);
        fb::Statement others(att, tr,
                             u"SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                             "AND MON$SYSTEM_FLAG = 0"_s);
        others.open();
        const int count = others.fetch() ? others.value(0).toInt() : 0;
        others.close();
        tr.commit();
        if (count > 0)
            throw fb::Error(u"Bu firmanın veri tabanı şu anda kullanılıyor (%1 bağlantı); kullanan herkes programdan "
                            "çıkmadan firma silinemez."_s.arg(count));
    }
    att.dropDatabase();
}

} // namespace kv::CompanyDatabases
