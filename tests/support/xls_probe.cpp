// Opens an .xls as the program does and prints the text of its first cell, or the
// error, for tests that run it from a folder of their choice (as an installed program).

#include "sheet/XlsSheet.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QString error;
    const auto sheet = kv::openXls(QString::fromLocal8Bit(argv[1]), &error);
    QTextStream(stdout) << (sheet ? sheet->text(1, 1) : error) << Qt::flush;
    return sheet ? 0 : 1;
}
