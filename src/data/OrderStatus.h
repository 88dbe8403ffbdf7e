#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace kv::order {

// KAPANDI of an order: the stored digit and its caption, in the status menu's order.
inline const QList<QPair<QString, QString>> &statuses()
{
    static const QList<QPair<QString, QString>> s = {
        {QStringLiteral("1"), QStringLiteral("Bekliyor")},   {QStringLiteral("2"), QStringLiteral("Onaylandı")},
        {QStringLiteral("3"), QStringLiteral("Arşiv")},      {QStringLiteral("4"), QStringLiteral("İptal")},
        {QStringLiteral("5"), QStringLiteral("Sevkiyatta")}, {QStringLiteral("6"), QStringLiteral("Tamamlandı")},
        {QStringLiteral("7"), QStringLiteral("Satınalma Talebi")},
        {QStringLiteral("8"), QStringLiteral("Satınalma Siparişi")}};
    return s;
}

// STATU of an order and of its lines: made by the database from the deliveries.
inline const QList<QPair<QString, QString>> &deliveryStates()
{
    static const QList<QPair<QString, QString>> s = {{QStringLiteral("1"), QStringLiteral("Bekliyor")},
                                                     {QStringLiteral("2"), QStringLiteral("Kapandı")}};
    return s;
}

inline QString caption(const QList<QPair<QString, QString>> &list, const QString &code)
{
    for (const auto &[c, text] : list)
        if (c == code.trimmed())
            return text;
    return code;
}

} // namespace kv::order
