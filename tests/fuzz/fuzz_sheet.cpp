// libFuzzer entry: the workbook readers (.xlsx ours; .xls through FreeXL in the
// velvora-xls process) take any bytes; a workbook they open gives the text of every
// cell, one they refuse says why.

#include "sheet/Sheet.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
// The readers open files by name, and the .xls reader in another process: the
// input goes to a file of its own.
QString inputPath()
{
    static const QString path = [] {
        QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/kv-fuzz-sheet-input.XXXXXX";
        if (!mkdtemp(folder.data()))
            std::abort();
        return QFile::decodeName(folder) + QStringLiteral("/input");
    }();
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = inputPath();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
            std::abort();
    }
    QString error;
    const auto sheet = kv::Sheet::open(path, &error);
    if (!sheet) {
        if (error.isEmpty()) {
            std::fputs("a refused workbook without a message\n", stderr);
            std::abort();
        }
        return 0;
    }
    // Every cell once, and the edges past the sheet (bounded for huge dimensions).
    const int rows = std::min(sheet->rowCount() + 1, 2000);
    const int columns = std::min(sheet->columnCount() + 1, 300);
    qsizetype total = 0;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
            total += sheet->text(r, c).size();
    return total < 0;
}
