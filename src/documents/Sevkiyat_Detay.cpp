/*
 * Shows one dialog for the time, date and transport of a delivery, in two modes chosen at
 * construction. For a new delivery the inputs are free-standing, start at the present moment and
 * are read back through details(). For an existing one they are bound to the current row of
 * Tbl_Siparis_Teslimat, and confirming posts that row. Whether m_binder is set tells the two modes
 * apart when the dialog is confirmed.
 */
#include "documents/Sevkiyat_Detay.h"

#include "data/datamodul.h"
#include "runtime/Application.h"
#include "ui/FieldBinder.h"
#include "ui/TimeTyping.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
// Captions and fields are paired by index with m_texts, and details() reads the inputs by the same
// positions. A change of order must be made in all three places.
const QString kTextCaptions[5] = {u"Evrak No :"_s, u"Plaka :"_s, u"Şoför Adı :"_s, u"Şoför Tel :"_s,
                                  u"Nakliye Firması :"_s};
const QString kTextFields[5] = {u"EVRAK_NO"_s, u"PLAKA"_s, u"SOFOR_ADI"_s, u"TEL"_s, u"NAKLIYE_FIRMASI"_s};
} // namespace

TFrm_Sevkiyat_Detay::TFrm_Sevkiyat_Detay(Page page, QWidget *parent) : QDialog(parent), m_page(page)
{
    setObjectName(u"TFrm_Sevkiyat_Detay"_s);
    setWindowTitle(u"Teslim Detay"_s);
    auto *form = new QFormLayout;
    m_time = new QTimeEdit(this);
    m_time->setDisplayFormat(u"HH:mm"_s);
    ui::acceptTypedTime(m_time);
    m_date = new ui::DateEdit(this);
    m_time->setObjectName(u"Sevk Saati :"_s);
    m_date->setObjectName(u"Sevk Tarihi :"_s);
    form->addRow(u"Sevk Saati :"_s, m_time);
    form->addRow(u"Sevk Tarihi :"_s, m_date);
    for (int i = 0; i < 5; ++i) {
        m_texts[i] = new QLineEdit(this);
        // The caption is also the object name, by which input() finds the editor.
        m_texts[i]->setObjectName(kTextCaptions[i]);
        form->addRow(kTextCaptions[i], m_texts[i]);
    }
    if (page == NewDelivery) {
        const QDateTime now = QDateTime::currentDateTime();
        // Seconds are dropped to match the displayed format: 14:35:48 becomes 14:35:00.
        m_time->setTime(QTime(now.time().hour(), now.time().minute()));
        m_date->setValue(now.date());
    } else {
        // The focused delivery: its time and transport are edited, date and document shown.
        m_binder = new ui::FieldBinder(Frm_DataModule->Tbl_Siparis_Teslimat, this);
        m_binder->bindTime(m_time, u"SAAT"_s);
        m_binder->bindDate(m_date, u"TARIH"_s);
        for (int i = 0; i < 5; ++i)
            m_binder->bindText(m_texts[i], kTextFields[i]);
        m_date->setReadOnly(true);
        m_texts[0]->setReadOnly(true);
    }
    auto *ok = new QPushButton(u"Tamam"_s, this);
    ok->setObjectName(u"Tamam"_s);
    // Keeps Enter from pressing the button by itself, since Enter is used to walk through the
    // inputs.
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TFrm_Sevkiyat_Detay::tamam);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Runs after all inputs exist, because findChildren sees only those already created.
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QTimeEdit *>(w))
            w->installEventFilter(this);
    m_time->setFocus();
}

QWidget *TFrm_Sevkiyat_Detay::input(const QString &caption) const { return findChild<QWidget *>(caption); }

// The values are given by position, so their order must follow the members of Details.
TFrm_Sevkiyat_Detay::Details TFrm_Sevkiyat_Detay::details() const
{
    return {m_time->time(),        m_date->value().toDate(), m_texts[0]->text(), m_texts[1]->text(),
            m_texts[2]->text(),    m_texts[3]->text(),       m_texts[4]->text()};
}

// Typed text is committed before anything is posted or read. If the post fails, the method returns
// without accept(), and the dialog stays open with the entries in place.
void TFrm_Sevkiyat_Detay::tamam()
{
    m_date->commit();
    if (m_binder) {
        m_binder->commit();
        // The detail's changes are written to the delivery row, in the editor's transaction.
        if (!Application::guarded([] {
                Dataset *d = Frm_DataModule->Tbl_Siparis_Teslimat;
                if (d->isEditing())
                    d->post();
            }))
            return;
    }
    accept();
}

// Plain Enter, on the main keys or the keypad, moves to the next input. Returning true consumes
// the key, so the dialog never handles it; Enter with a modifier such as Ctrl passes through.
bool TFrm_Sevkiyat_Detay::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kv
