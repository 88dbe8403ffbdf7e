#pragma once

#include <QBoxLayout>
#include <QPushButton>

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

} // namespace kv::ui
