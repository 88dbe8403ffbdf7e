#pragma once

#include "data/ProgramFolder.h"
#include "data/datamodul.h"

#include <QString>

namespace bench {

// A data module of its own on the database, as a signed-in administrator sees it.
struct Session
{
    kv::TFrm_DataModule dm;
    explicit Session(const QString &dbPath, const QString &programFolder)
    {
        kv::ProgramFolder::setOverride(programFolder);
        kv::Frm_DataModule = &dm;
        dm.connectToPath({dbPath, QStringLiteral("SYSDBA"), QString()});
        dm.Tbl_Tanimlar->open();
        dm.Para_Ondalik();
        dm.Miktar_Ondalik();
    }
    ~Session()
    {
        dm.disconnect();
        kv::Frm_DataModule = nullptr;
        kv::ProgramFolder::setOverride(QString());
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;
};

} // namespace bench
