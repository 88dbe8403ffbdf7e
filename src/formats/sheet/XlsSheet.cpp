/*
 * Reads an .xls sheet by running a separate reader program and parsing what it prints. openXls
 * starts the process under the limits of limitReader and passes each piece of output to Answer,
 * which cuts it into records and stores the cells in an XlsFirstSheet. The sheet is handed out
 * only after the process has ended normally and the closing record has come; a refusal on the way
 * stops the process and returns a message.
 */
#include "sheet/XlsSheet.h"

#include "sheet/SheetText.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <freexl.h>
#include <sys/resource.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// FreeXL's reading of a damaged file may take long before it ends or crashes.
constexpr int kReaderTimeoutMs = 60000;

// Holds the sheet in memory as rows of differing length. Answer fills it through add with 0-based
// positions, while text counts from 1, so text(1, 1) reads the cell added at 0, 0.
class XlsFirstSheet : public Sheet
{
public:
    int rowCount() const override { return static_cast<int>(m_rows.size()); }
    int columnCount() const override { return m_columns; }

    QString text(int row, int column) const override
    {
        if (row < 1 || column < 1 || row > rowCount())
            return {};
        const QStringList &cells = m_rows[static_cast<size_t>(row - 1)];
        // A row is only as long as its last cell, so a column beyond it is empty, not an error.
        return column <= cells.size() ? cells.at(column - 1) : QString();
    }

    // One cell of the reader's answer; false for a kind it does not give.
    bool add(char kind, int row, int column, const QByteArray &bytes)
    {
        QString text;
        bool ok = true;
        switch (kind) {
        case 'I':
            text = QString::number(bytes.toInt(&ok));
            break;
        case 'F':
            text = numberText(bytes.toDouble(&ok));
            break;
        case 'S':
            text = QString::fromUtf8(bytes);
            break;
        case 'D':
        case 'T':
        case 'H':
            text = dateCell(kind, QString::fromLatin1(bytes));
            break;
        default:
            return false;
        }
        // Checked before the table grows, so a number that does not parse leaves no trace.
        if (!ok)
            return false;
        // Grows to fit: a first cell at row 4, column 2 makes five rows, a list of three texts in
        // the last, and three columns. The gaps stay empty. Row and column must not be negative;
        // Answer::header checks that.
        if (m_rows.size() <= static_cast<size_t>(row))
            m_rows.resize(static_cast<size_t>(row) + 1);
        QStringList &cells = m_rows[static_cast<size_t>(row)];
        if (cells.size() <= column)
            cells.resize(column + 1);
        cells[column] = text;
        m_columns = std::max(m_columns, column + 1);
        return true;
    }

private:
    // FreeXL gives dates and times as ISO text ("2024-03-05", "2024-03-05 14:30:00", "14:30:00").
    static QString dateCell(char kind, const QString &iso)
    {
        // Text that does not parse as its kind's ISO form is shown as it came.
        if (kind == 'H') {
            const QTime t = QTime::fromString(iso, u"HH:mm:ss"_s);
            return t.isValid() ? dateTimeText({}, t, DateForm::Time) : iso;
        }
        if (kind == 'D') {
            const QDate d = QDate::fromString(iso, u"yyyy-MM-dd"_s);
            return d.isValid() ? dateTimeText(d, {}, DateForm::Date) : iso;
        }
        const QDateTime dt = QDateTime::fromString(iso, u"yyyy-MM-dd HH:mm:ss"_s);
        return dt.isValid() ? dateTimeText(dt.date(), dt.time(), DateForm::DateTime) : iso;
    }

    std::vector<QStringList> m_rows; // of texts, 0-based
    int m_columns = 0;
};

QString freexlReason(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return u"Dosya bulunamadı."_s;
    case FREEXL_INSUFFICIENT_MEMORY:
        return u"Dosyayı okumaya bellek yetmedi."_s;
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return u"Dosyada Excel 97-2003 çalışma kitabı yok."_s;
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return u"Dosyanın karakter kümesi okunamıyor."_s;
    default:
        return u"Dosya bozuk ya da okunamayan bir biçimde (FreeXL hata kodu %1)."_s.arg(code);
    }
}

QString g_readerOverride;

// The reader beside the program. Only a program that runs from the build tree (the
// tests, ./run.sh) may use the build's own: an installed one never runs a file
// outside its folder.
QString readerPath()
{
    if (!g_readerOverride.isEmpty())
        return g_readerOverride;
    // The resolved path of the running program, so a start through a symbolic link still looks in
    // the real folder.
    const QString exe = QFileInfo(u"/proc/self/exe"_s).canonicalFilePath();
    const QString beside = QFileInfo(exe).path() + u"/velvora-xls"_s;
    if (QFileInfo(beside).isExecutable())
        return beside;
    const QString buildTree = QFileInfo(QString::fromUtf8(KV_BUILD_TREE)).canonicalFilePath();
    // The added slash keeps a sibling such as /build2 from matching /build; with an empty tree
    // path the test would match any absolute path.
    if (!buildTree.isEmpty() && exe.startsWith(buildTree + u'/'))
        return QString::fromUtf8(KV_XLS_READER);
    // Nothing runnable was found; the start then fails and openXls reports it.
    return beside;
}

// The reader's answer (see velvora_xls.cpp), taken record by record as it arrives.
class Answer
{
public:
    Answer(XlsFirstSheet &sheet, const QString &path) : m_sheet(sheet), m_path(path) {}

    // False once the answer is refused; why() then says why.
    bool feed(const QByteArray &bytes)
    {
        if (!m_why.isEmpty())
            return false;
        m_buffer.append(bytes);
        qsizetype pos = 0;
        // Switches between two states: with m_cellSize below 0 a header line is due, otherwise
        // that many bytes of a cell. "C S 0 1 3\nabcZ\n" stores "abc" at row 0, column 1, then
        // completes. If the input stops after "ab", both bytes wait in m_buffer for the next call.
        while (m_why.isEmpty()) {
            if (m_complete) {
                // Nothing may follow the closing record.
                if (pos < m_buffer.size())
                    m_why = damaged();
                break;
            }
            if (m_cellSize >= 0) {
                if (m_buffer.size() - pos < m_cellSize)
                    break;
                if (!m_sheet.add(m_cellKind, m_cellRow, m_cellColumn, m_buffer.mid(pos, m_cellSize)))
                    m_why = damaged();
                pos += m_cellSize;
                m_cellSize = -1;
                continue;
            }
            const qsizetype end = m_buffer.indexOf('\n', pos);
            if (end < 0) {
                // Without a line end the wait is bounded, so a stream with no newline cannot fill
                // the buffer.
                if (m_buffer.size() - pos > kMaxHeader)
                    m_why = damaged();
                break;
            }
            header(m_buffer.mid(pos, end - pos));
            pos = end + 1;
        }
        // Taken records are removed once per call, not one by one, which would shift the rest of
        // the buffer each time.
        m_buffer.remove(0, pos);
        return m_why.isEmpty();
    }

    // An empty text when the whole answer came, else why not.
    QString finish() const { return !m_why.isEmpty() ? m_why : m_complete ? QString() : damaged(); }
    const QString &why() const { return m_why; }

private:
    static constexpr qsizetype kMaxHeader = 64;

    QString damaged() const { return sheetUnreadable(m_path, u"Dosya bozuk ya da okunamayan bir biçimde."_s); }

    void header(const QByteArray &line)
    {
        const QList<QByteArray> f = line.split(' ');
        const QByteArray &tag = f.at(0);
        if (tag == "Z" && f.size() == 1) {
            m_complete = true;
            return;
        }
        // These records carry a refusal; once m_why is set, feed stops and does not look at the
        // "Z" that follows.
        if (tag == "P")
            m_why = sheetPasswordProtected(m_path);
        else if (tag == "N")
            m_why = sheetUnreadable(m_path, u"Çalışma kitabında çalışma sayfası yok."_s);
        else if (tag == "E" && f.size() == 2)
            m_why = sheetUnreadable(m_path, freexlReason(f.at(1).toInt()));
        if (!m_why.isEmpty())
            return;
        bool rowOk = false, columnOk = false, sizeOk = false;
        const int row = f.size() == 5 ? f.at(2).toInt(&rowOk) : -1;
        const int column = f.size() == 5 ? f.at(3).toInt(&columnOk) : -1;
        const qint64 size = f.size() == 5 ? f.at(4).toLongLong(&sizeOk) : -1;
        // The bounds are the .xls grid of 65536 rows and 256 columns; they also keep
        // XlsFirstSheet::add from growing the table without limit.
        if (tag != "C" || f.size() != 5 || f.at(1).size() != 1 || !rowOk || !columnOk || !sizeOk || row < 0 ||
            row >= 65536 || column < 0 || column >= 256 || size < 0) {
            m_why = damaged();
            return;
        }
        // Refused on the announced size, before feed collects any of those bytes. The message
        // counts row and column from 1, as the user does.
        if (size > kMaxXlsCellBytes) {
            m_why = sheetUnreadable(m_path, u"%1. satır, %2. sütundaki hücrenin metni Excel'in bir hücrede "
                                            "tutabileceğinden uzun; dosya bozuk olabilir."_s
                                                .arg(row + 1)
                                                .arg(column + 1));
            return;
        }
        m_cellKind = f.at(1).at(0);
        m_cellRow = row;
        m_cellColumn = column;
        m_cellSize = size;
    }

    XlsFirstSheet &m_sheet;
    const QString m_path;
    QByteArray m_buffer;
    QString m_why;
    bool m_complete = false;
    char m_cellKind = 0;
    int m_cellRow = 0;
    int m_cellColumn = 0;
    qint64 m_cellSize = -1; // the cell whose bytes come next, if any
};

// Limits of the reader process: a damaged file may make FreeXL allocate or loop
// without end, and it has no file of its own to write.
void limitReader()
{
    const auto limit = [](int resource, rlim_t value) {
        // Soft and hard limit are equal, so the reader cannot raise its own.
        const rlimit r{value, value};
        setrlimit(resource, &r);
    };
    limit(RLIMIT_AS, kXlsReaderAddressSpace);
    // Counts processor time only; a reader that merely waits is caught by the deadline in openXls.
    limit(RLIMIT_CPU, kReaderTimeoutMs / 1000);
    // Applies to files, not to pipes, so the answer on stdout still gets through.
    limit(RLIMIT_FSIZE, 0);
    limit(RLIMIT_CORE, 0);
}

} // namespace

// An empty path restores the search in readerPath.
void setXlsReaderProgram(const QString &path) { g_readerOverride = path; }

std::unique_ptr<Sheet> openXls(const QString &path, QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return nullptr;
    };
    QProcess reader;
    reader.setProcessChannelMode(QProcess::SeparateChannels);
    reader.setStandardErrorFile(QProcess::nullDevice());
    // Runs in the child before the reader program is loaded, so the limits do not touch this
    // process.
    reader.setChildProcessModifier(&limitReader);
    reader.start(readerPath(), {QFileInfo(path).absoluteFilePath()});
    if (!reader.waitForStarted())
        return fail(sheetUnreadable(path, u"Excel 97-2003 okuyucusu (velvora-xls) çalıştırılamadı."_s));
    // Waits after the kill, so the process has ended before the QProcess is destroyed.
    const auto stop = [&] {
        reader.kill();
        reader.waitForFinished();
    };
    auto sheet = std::make_unique<XlsFirstSheet>();
    Answer answer(*sheet, path);
    // One deadline covers the whole answer; a reader that sends a few bytes at a time does not
    // gain more time.
    const QDeadlineTimer deadline(kReaderTimeoutMs);
    qint64 total = 0;
    for (bool running = true; running;) {
        // A false result means either an ended process or a timeout; the state and the wait for
        // the end tell them apart.
        if (!reader.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            // Ended, or not a byte more in time.
            if (reader.state() != QProcess::NotRunning &&
                !reader.waitForFinished(static_cast<int>(deadline.remainingTime()))) {
                stop();
                return fail(sheetUnreadable(path, u"Dosya bir dakikada okunamadı; bozuk olabilir."_s));
            }
            // The body still runs to its end, so output left in the pipe is parsed before the loop
            // stops.
            running = false;
        }
        const QByteArray bytes = reader.readAllStandardOutput();
        total += bytes.size();
        // Counts the whole answer, headers included, and is checked before the bytes are parsed.
        // The shift by 20 turns the limit into the 32 of the message.
        if (total > kMaxXlsAnswerBytes) {
            stop();
            return fail(sheetUnreadable(path, u"Çalışma sayfasının verisi %1 MB'ı aşıyor; bu kadar büyük bir sayfa "
                                              "okunmaz. Sayfayı bölüp parça parça aktarınız."_s
                                                  .arg(kMaxXlsAnswerBytes >> 20)));
        }
        if (!answer.feed(bytes)) {
            stop();
            return fail(answer.why());
        }
    }
    // Comes before finish, so an answer cut short by a crash is reported as a stopped reader. A
    // bad exit refuses the sheet even when "Z" has arrived.
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        return fail(sheetUnreadable(path, u"Dosya bozuk; okunurken okuyucu durdu."_s));
    const QString why = answer.finish();
    if (!why.isEmpty())
        return fail(why);
    return sheet;
}

} // namespace kv
