#pragma once

// Helpers shared by the report engine tests.

#include "report/Engine.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

#include "TestSupport.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace reporttest {

inline QString fr3Fixture(const QString &name)
{
    return kvtest::sharedFixtures() + QStringLiteral("/fr3/") + name;
}

inline std::shared_ptr<kv::report::TableSource> table(const QStringList &fields, const QList<QVariantList> &rows)
{
    return std::make_shared<kv::report::TableSource>(fields, rows);
}

// A layout written in a test: the XML form with the page around the bands.
inline QByteArray layoutXml(const QString &bands, const QString &variables = {})
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"6.4.1\">\n") +
            (variables.isEmpty() ? QString() : QStringLiteral("<Variables>") + variables + QStringLiteral("</Variables>\n")) +
            QStringLiteral("<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" LeftMargin=\"10\" "
                           "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">\n") +
            bands + QStringLiteral("\n</TfrxReportPage>\n</TfrxReport>\n"))
        .toUtf8();
}

// Writes the XML into dir and loads it into the engine.
inline void loadXml(kv::report::Engine &engine, const QTemporaryDir &dir, const QByteArray &xml)
{
    const QString path = dir.filePath(QStringLiteral("layout.fr3"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xml);
    f.close();
    QString error;
    ASSERT_TRUE(engine.load(path, &error)) << error.toStdString();
}

// Every page's text joined, rows by '\n', pages by a form feed.
inline QString allText(const kv::report::PreparedReport &report)
{
    QStringList pages;
    for (int i = 0; i < report.pageCount(); ++i)
        pages << report.pageText(i);
    return pages.join(QChar(u'\f'));
}

// The text pdftotext finds in a PDF, whitespace runs made single spaces.
inline QString pdfText(const QString &pdf)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    EXPECT_FALSE(tool.isEmpty()) << "pdftotext (poppler-utils) is not installed";
    if (tool.isEmpty())
        return {};
    QProcess p;
    p.start(tool, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    return text;
}

// A plain image of one colour in a file format's bytes (PNG, BMP...), as pictures are embedded.
inline QByteArray imageBytes(const QColor &colour, QSize size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

inline QString squeezed(QString s)
{
    s.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    return s.trimmed();
}

} // namespace reporttest
