#pragma once

#include <QObject>

#include "data/Dataset.h"
#include "data/ProgramFolder.h"
#include "fb/Attachment.h"
#include "fb/Transaction.h"

namespace kv {

// The company registry: FIRMA.FDB in the data folder, its companies and users.
// Created at start, connected by the sign-in.
class TFrm_DataModule_Firma : public QObject
{
    Q_OBJECT
public:
    explicit TFrm_DataModule_Firma(QObject *parent = nullptr);
    ~TFrm_DataModule_Firma() override;

    fb::Attachment IBDatabase;
    fb::Transaction IBTransaction;

    Dataset *Tbl_Firmalar;
    Dataset *Tbl_Kullanicilar;
    Dataset *Tbl_Firma_Tanim;
    Dataset *Tbl_Kullanici;
    Dataset *Tbl_Lkp_Kullanici;

    // Closes the registry, then opens <data folder>/FIRMA.FDB with the settings' credentials.
    void connectTo(const DbSettings &settings);
    void disconnect();
    bool isConnected() const { return IBDatabase.isAttached(); }
    QList<Dataset *> datasets() const;

    // FIRMA_KODU of every company, in the order the database returns them.
    QStringList companyCodes();
};

extern TFrm_DataModule_Firma *Frm_DataModule_Firma;

} // namespace kv
