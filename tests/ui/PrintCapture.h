// Prints in the window tests: the text of a prepared report, as pdftotext reads the PDF
// the report exports, and the text of what a command shows in its preview.
#pragma once

#include "report/PreparedReport.h"
#include "report/preview/PreviewWindow.h"
#include "ui/Dialogs.h"

#include <QDialog>
#include <QProcess>
#include <QString>
#include <functional>

namespace kvtest {

inline QString pdfText(const kv::report::PreparedReport &r, const QString &folder)
{
    const QString pdf = folder + QStringLiteral("/cikti.pdf");
    QString error;
    if (!r.exportPdf(pdf, &error))
        return QStringLiteral("PDF yazılamadı: ") + error;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Runs print and returns the text of the report its preview shows (empty when none showed).
inline QString previewText(const std::function<void()> &print, const QString &folder)
{
    QString text;
    kv::ui::ModalOpener::setHook([&](QDialog *d) {
        if (auto *p = qobject_cast<kv::report::PreviewWindow *>(d))
            text = pdfText(*p->report(), folder);
        return 1;
    });
    print();
    kv::ui::ModalOpener::setHook({});
    return text;
}

} // namespace kvtest
