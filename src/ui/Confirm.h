#pragma once

#include <QString>

class QWidget;

namespace kv {
class Dataset;
}

namespace kv::ui {

// The checks every list window makes before acting, with their standard messages.

// "Yetkiniz Yok !" when the right is missing; returns the right.
bool granted(QWidget *parent, bool right);
// "Silinecek kayıt bulunamadı !" when the list shows no current row (closed, empty
// or filtered out); true then. Otherwise the dataset is put on the row shown.
bool nothingToDelete(QWidget *parent, kv::Dataset *ds);
// The delete question (caption "Dikkat"); true for Yes.
bool confirmDelete(QWidget *parent, const QString &question = QStringLiteral("Seçili kaydı silmek istiyor musunuz?"));

} // namespace kv::ui
