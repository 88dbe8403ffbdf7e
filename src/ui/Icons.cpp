/*
 * Draws small round icons, a coloured disc with a white mark, for quotation statuses and for
 * revisions. One status list supplies both the colours and the icon table, and each table or icon
 * is built on first use and then shared.
 */
#include "ui/Icons.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace kv::ui {

namespace {

QIcon disc(const QColor &fill, const QString &mark)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(fill.darker(140));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, mark);
    return QIcon(pm);
}

} // namespace

const QList<QuotationStatus> &quotationStatuses()
{
    // The texts are lookup keys compared exactly, including case and Turkish letters. The position
    // of an entry also picks its mark in quotationStatusIcon.
    static const QList<QuotationStatus> statuses = {
        {u"BEKLEMEDE"_s, QColor(0xe0, 0xa0, 0x00)},   {u"ONAYLANDI"_s, QColor(0x1f, 0x6f, 0xc5)},
        {u"GÖNDERİLDİ"_s, QColor(0x6a, 0x4c, 0xb0)},  {u"ERTELENDİ"_s, QColor(0x80, 0x80, 0x80)},
        {u"KABUL EDİLDİ"_s, QColor(0x2e, 0x8b, 0x3e)}, {u"İPTAL EDİLDİ"_s, QColor(0xc6, 0x28, 0x28)},
    };
    return statuses;
}

QColor quotationStatusColor(const QString &status)
{
    for (const QuotationStatus &s : quotationStatuses())
        if (s.status == status)
            return s.color;
    return {};
}

QIcon quotationStatusIcon(const QString &status)
{
    static const QHash<QString, QIcon> icons = [] {
        // Marks pair with statuses by position: entry 1, ONAYLANDI, gets the tick on its blue
        // disc. A status added or moved in the list needs the same change here, as at(i) must stay
        // within range.
        const QStringList marks = {u"…"_s, u"✓"_s, u"➜"_s, u"‖"_s, u"★"_s, u"✕"_s};
        QHash<QString, QIcon> out;
        for (qsizetype i = 0; i < quotationStatuses().size(); ++i)
            out.insert(quotationStatuses().at(i).status, disc(quotationStatuses().at(i).color, marks.at(i)));
        return out;
    }();
    return icons.value(status);
}

QIcon revisionIcon()
{
    static const QIcon icon = disc(QColor(0xd9, 0x53, 0x1e), u"R"_s);
    return icon;
}

} // namespace kv::ui
