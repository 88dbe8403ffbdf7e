#pragma once

#include <QBoxLayout>
#include <QList>
#include <QPushButton>
#include <QStringList>

namespace kv::ui {

// A button of a window's command row: named after its caption without the "&" (tests
// find it by that name), never the dialog's default button, calling owner's slot.
template <typename Owner, typename Class, typename Result>
QPushButton *addCommand(Owner *owner, QBoxLayout *row, const QString &caption, Result (Class::*slot)())
{
    auto *b = new QPushButton(caption, owner);
    b->setObjectName(QString(caption).remove(u'&'));
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, owner, slot);
    row->addWidget(b);
    return b;
}

// The bottom row of an editing window: "Kaydet" and "Vazgeç" at its right, calling
// owner's save and cancel slots.
template <typename Owner, typename S, typename C, typename R1, typename R2>
QHBoxLayout *saveCancelRow(Owner *owner, R1 (S::*save)(), R2 (C::*cancel)())
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *s = new QPushButton(QStringLiteral("Kaydet"), owner);
    auto *c = new QPushButton(QStringLiteral("Vazgeç"), owner);
    QObject::connect(s, &QPushButton::clicked, owner, save);
    QObject::connect(c, &QPushButton::clicked, owner, cancel);
    row->addWidget(s);
    row->addWidget(c);
    return row;
}

// A window's top row of command buttons, left-aligned: one button per caption, in order.
inline QHBoxLayout *commandRow(QWidget *parent, const QStringList &captions, QList<QPushButton *> *buttons)
{
    auto *row = new QHBoxLayout;
    for (const QString &caption : captions) {
        auto *b = new QPushButton(caption, parent);
        row->addWidget(b);
        buttons->append(b);
    }
    row->addStretch();
    return row;
}

} // namespace kv::ui
