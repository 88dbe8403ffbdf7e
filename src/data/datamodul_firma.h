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
    // The signed-in user for printed documents (name, title, stamp): one row, and no
    // password column, so no layout can print another user's details or any hash.
    Dataset *Tbl_Kase;

    // Closes the registry, then opens <data folder>/FIRMA.FDB with the settings' credentials.
    void connectTo(const DbSettings &settings);
    void disconnect();
    // As the main module's reconnect(): the registry after a lost connection. The
    // company and user rows that were current are current again.
    void reconnect();
    bool isConnected() const { return IBDatabase.isAttached(); }
    QList<Dataset *> datasets() const;

    // FIRMA_KODU of every company, in the order the database returns them.
    QStringList companyCodes();

    // Opens Tbl_Kase on the user with this ID (none: no row).
    void openStamp(const QVariant &userId);

private:
    QList<QVariant> m_restore; // per dataset: invalid when closed, else the current ID
};

extern TFrm_DataModule_Firma *Frm_DataModule_Firma;

} // namespace kv
