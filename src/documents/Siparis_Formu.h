#pragma once

#include "documents/DocumentEditor.h"

namespace kv {

class DeliveryPage;

// The order editor: the document editor with the order's status group, delivery
// columns, deliveries tab and the transfer from quotations.
class TFrm_Siparis : public DocumentEditor
{
    Q_OBJECT
public:
    // The opener has opened Tbl_Siparis and positioned it; see kv::siparis.
    explicit TFrm_Siparis(Mode mode, QWidget *parent = nullptr);

    DeliveryPage *deliveryPage() const { return m_delivery; }

public Q_SLOTS:
    void tekliftenEkle(); // "Tekliften Ekle"

protected:
    void viewing() override;
    void closing() override;
    bool mayDiscard() override;
    void tabShown(QWidget *page) override;

private:
    QWidget *buildLinesTab();
    QWidget *buildStatusGroup(QWidget *page);
    QWidget *buildDetailTab();

    DeliveryPage *m_delivery = nullptr;
};

} // namespace kv
