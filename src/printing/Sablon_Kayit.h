#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace kv {

namespace ui {
class FieldBinder;
}

// One template row being edited (the current row of Tbl_Sablon): name, layout file
// and the order of the lines on paper.
class TFrm_Sablon_Kayit : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Sablon_Kayit(QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *pathEdit() const { return m_path; }
    QComboBox *orderBox() const { return m_order; }

public Q_SLOTS:
    void gozat();  // the browse button
    void kaydet(); // "Kaydet"
    void vazgec(); // "Vazgeç"
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ui::FieldBinder *m_binder;
    QLineEdit *m_name;
    QLineEdit *m_path;
    QComboBox *m_order;
};

} // namespace kv
