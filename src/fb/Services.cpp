/*
 * Drives Firebird's service manager to stream a backup out or a restore in. Both directions take
 * the same path: locate() splits the connection string, attach() opens the service manager, spb()
 * packs the start request and pump() queries until the service has no more to say. A backup gives
 * pump() only a sink, a restore only a source. ServiceHandle detaches when its scope ends, so
 * restoreNew() has closed its service connection before restore() removes a half-made database.
 */
#include "fb/Services.h"

#include "fb/Client.h"

#include <ibase.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace fb {

namespace {

// The services API wants the items of its query buffers as plain bytes in FB 3.
constexpr int kChunk = 16000;
// A larger answer makes the server wait to fill it: 16 KiB keeps a backup streaming.
constexpr int kAnswer = 16384;

struct ServiceHandle
{
    Firebird::IService *svc = nullptr;
    ~ServiceHandle()
    {
        if (!svc)
            return;
        // A destructor must not let an exception out, so a failed detach is swallowed. A
        // successful detach() gives up the interface itself; after a failure the reference is
        // still held and is released here.
        try {
            call([&](Firebird::ThrowStatusWrapper *st) { svc->detach(st); });
        } catch (const Error &) {
            svc->release();
        }
    }
};

QByteArray spb(unsigned kind, const std::function<void(Firebird::IXpbBuilder *, Firebird::ThrowStatusWrapper *)> &fill)
{
    return call([&](Firebird::ThrowStatusWrapper *st) {
        Firebird::IXpbBuilder *b = Client::util()->getXpbBuilder(st, kind, nullptr, 0);
        fill(b, st);
        // getBuffer() points into the builder's own memory, so the bytes are copied before
        // dispose() destroys it.
        QByteArray bytes(reinterpret_cast<const char *>(b->getBuffer(st)), static_cast<qsizetype>(b->getBufferLength(st)));
        b->dispose();
        return bytes;
    });
}

void attach(ServiceHandle &h, const ConnectionParams &p, const Services::Location &where)
{
    const QByteArray attachSpb = spb(Firebird::IXpbBuilder::SPB_ATTACH, [&](auto *b, auto *st) {
        if (!p.user.isEmpty())
            b->insertString(st, isc_spb_user_name, p.user.toUtf8().constData());
        if (!p.password.isEmpty())
            b->insertString(st, isc_spb_password, p.password.toUtf8().constData());
    });
    // For "srv/3051:/data/x.fdb" the server part is "srv/3051" and the name becomes
    // "srv/3051:service_mgr". The bare name reaches the embedded service manager.
    const QByteArray name = (where.server.isEmpty() ? u"service_mgr"_s : where.server + u":service_mgr"_s).toUtf8();
    try {
        h.svc = call([&](Firebird::ThrowStatusWrapper *st) {
            return Client::provider()->attachServiceManager(st, name.constData(),
                                                            static_cast<unsigned>(attachSpb.size()),
                                                            reinterpret_cast<const unsigned char *>(attachSpb.constData()));
        });
    } catch (const Error &e) {
        // The service connection is only being made here, so a network failure means it was never
        // established. as() changes the kind and its sentence but keeps the server's details.
        if (e.isConnectionLost())
            throw e.as(Error::Kind::ConnectFailed);
        throw;
    }
}

int readInt(const unsigned char *p)
{
    // The low byte comes first whatever the machine's own order: 80 3E 00 00 reads as 0x3E80,
    // which is 16000. The casts keep the shift by 24 from running into the sign bit of an int.
    return static_cast<int>(static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8 |
                            static_cast<unsigned>(p[2]) << 16 | static_cast<unsigned>(p[3]) << 24);
}

// Runs the started service to its end: output chunks go to sink, stdin requests are
// answered from source. False when either asked to stop.
bool pump(ServiceHandle &h, const Services::Sink &sink, const Services::Source &source)
{
    const bool restoring = static_cast<bool>(source);
    QByteArray receive;
    receive.append(char(isc_info_svc_to_eof));
    if (restoring)
        receive.append(char(isc_info_svc_stdin));
    QByteArray answer(kAnswer, '\0');
    QByteArray data(kChunk, '\0');
    int stdinRequest = 0;
    bool stopped = false;
    for (bool running = true; running;) {
        QByteArray send;
        // A request found in one answer is served by the next query, which sends the data and asks
        // for the next answer in the same call.
        if (stdinRequest > 0) {
            // A stop is an early end of the backup: the service then fails and ends by itself.
            qint64 n = stopped ? 0 : source(data.data(), std::min(stdinRequest, kChunk));
            if (n < 0) {
                stopped = true;
                n = 0;
            }
            // Input goes as a tag, a two-byte length with the low byte first, and the bytes: 16000
            // is sent as 80 3E. kChunk keeps n within two bytes. With n at 0 an empty line goes
            // out, which tells the service that the input has ended.
            send.append(char(isc_info_svc_line));
            send.append(char(n & 0xff));
            send.append(char((n >> 8) & 0xff));
            send.append(data.constData(), n);
        }
        try {
            call([&](Firebird::ThrowStatusWrapper *st) {
                h.svc->query(st, static_cast<unsigned>(send.size()),
                             reinterpret_cast<const unsigned char *>(send.constData()),
                             static_cast<unsigned>(receive.size()),
                             reinterpret_cast<const unsigned char *>(receive.constData()),
                             static_cast<unsigned>(answer.size()), reinterpret_cast<unsigned char *>(answer.data()));
            });
        } catch (const Error &) {
            if (stopped)
                return false; // the failure we caused
            throw;
        }
        const auto *p = reinterpret_cast<const unsigned char *>(answer.constData());
        const unsigned char *end = p + answer.size();
        stdinRequest = 0;
        int outputLength = 0;
        bool notReady = false;
        running = false;
        bool done = false;
        // The answer is a list of tagged items. Its buffer is reused between queries, so bytes
        // after isc_info_end can be left over from an earlier answer and must not be parsed.
        while (p < end && !done) {
            switch (*p++) {
            case isc_info_svc_to_eof:
            case isc_info_svc_line: {
                const int len = p[0] | p[1] << 8;
                p += 2;
                if (len > 0 && sink && !stopped && !sink(reinterpret_cast<const char *>(p), len))
                    stopped = true; // the rest of the output is read and dropped
                // A stopped backup needs nothing more from the service, and the caller's
                // ServiceHandle detaches. A stopped restore goes on, so that the service can
                // receive its end of input and finish.
                if (stopped && !restoring)
                    return false;
                outputLength = len;
                p += len;
                break;
            }
            case isc_info_svc_stdin:
                stdinRequest = readInt(p);
                p += 4;
                break;
            case isc_info_truncated:
            case isc_info_data_not_ready:
            case isc_info_svc_timeout:
                notReady = true;
                break;
            case isc_info_end:
            // The length of an unknown item is not known either, so it cannot be stepped over and
            // parsing ends.
            default:
                done = true;
                break;
            }
        }
        // No output and no request for input means that the service has finished, unless it said
        // that data is not ready or the answer was cut short. Leaving the loop in those cases
        // would end a backup early and still report success.
        running = outputLength > 0 || stdinRequest > 0 || notReady;
    }
    return !stopped;
}

} // namespace

Services::Location Services::locate(const QString &database)
{
    // "host:/path" or "host/port:/path"; a path of its own ("/data/x.fdb") is local.
    const qsizetype colon = database.indexOf(u':');
    // In "srv:/data/x.fdb" the colon is at 3 and a slash follows, so the server is "srv" and the
    // path "/data/x.fdb". A string that does not match comes back whole with an empty server,
    // which attach() takes as embedded.
    if (colon > 0 && !database.startsWith(u'/') && colon + 1 < database.size() && database.at(colon + 1) == u'/')
        return {database.left(colon), database.mid(colon + 1)};
    return {QString(), database};
}

bool Services::backup(const ConnectionParams &database, const Sink &sink)
{
    const Location where = locate(database.database);
    ServiceHandle h;
    attach(h, database, where);
    const QByteArray start = spb(Firebird::IXpbBuilder::SPB_START, [&](auto *b, auto *st) {
        b->insertTag(st, isc_action_svc_backup);
        b->insertString(st, isc_spb_dbname, where.path.toUtf8().constData());
        // The name stdout makes the service return the backup as its output, which pump() passes
        // to sink. No verbose option is set, since progress lines would share that output.
        b->insertString(st, isc_spb_bkp_file, "stdout");
    });
    call([&](Firebird::ThrowStatusWrapper *st) {
        h.svc->start(st, static_cast<unsigned>(start.size()), reinterpret_cast<const unsigned char *>(start.constData()));
    });
    return pump(h, sink, {});
}

namespace {
// What a failed or stopped restore created is dropped: it never holds a whole database.
void dropUnfinished(const ConnectionParams &database)
{
    // Errors end here so that restore() can still report the failure that led to the clean-up.
    try {
        Attachment att;
        att.attach(database);
        att.dropDatabase();
    } catch (const Error &) {
        // Nothing was created, or it cannot be opened at all.
    }
}
} // namespace

bool Services::restore(const ConnectionParams &database, const Source &source)
{
    // Gives a clear message before any work starts. A database that appears after this check is
    // still refused by the engine, because restoreNew() asks for creation only.
    if (Attachment::databaseExists(database))
        throw Error(Error::Kind::DuplicateValue,
                    u"Bu adla bir veri tabanı zaten var; var olan bir veri tabanının üzerine geri yükleme yapılmaz: %1"_s
                        .arg(database.database));
    bool finished = false;
    try {
        finished = restoreNew(database, source);
    } catch (const Error &e) {
        // A database the engine could not create is someone else's (made meanwhile
        // under the same name) or none at all: only one this call made is dropped.
        if (!e.hasCode(isc_io_create_err) && !e.hasCode(isc_gbak_db_exists))
            dropUnfinished(database);
        // A failed connection or login says nothing about the backup file, so these keep their own
        // sentence. Other errors get the sentence about the backup, with kind, codes and server
        // text unchanged.
        if (e.kind() == Error::Kind::ConnectFailed || e.kind() == Error::Kind::LoginFailed)
            throw;
        throw e.withMessage(u"Yedek geri yüklenemedi; yedek dosyası bozuk ya da eksik olabilir."_s);
    }
    // A source that stops ends in false, not in an exception, so this path needs its own clean-up.
    if (!finished)
        dropUnfinished(database);
    return finished;
}

bool Services::restoreNew(const ConnectionParams &database, const Source &source)
{
    const Location where = locate(database.database);
    ServiceHandle h;
    attach(h, database, where);
    const QByteArray start = spb(Firebird::IXpbBuilder::SPB_START, [&](auto *b, auto *st) {
        b->insertTag(st, isc_action_svc_restore);
        b->insertString(st, isc_spb_bkp_file, "stdin");
        b->insertString(st, isc_spb_dbname, where.path.toUtf8().constData());
        // isc_spb_res_create makes the restore fail when the database exists; the replace option
        // would overwrite it.
        b->insertInt(st, isc_spb_options, isc_spb_res_create);
    });
    call([&](Firebird::ThrowStatusWrapper *st) {
        h.svc->start(st, static_cast<unsigned>(start.size()), reinterpret_cast<const unsigned char *>(start.constData()));
    });
    return pump(h, {}, source);
}

} // namespace fb
