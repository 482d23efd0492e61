#pragma once
// A private data folder for tests without windows: the delivered order database and a master-data
// file made from the delivered schema and the given rows.
#include "data/Database.h"
#include "data/Globali.h"

#include "TestFolder.h"

#include <QFile>
#include <QTemporaryDir>

namespace provacartella {

// Fills `tmp` and points `g` at it, for enterprise 01, agent A1 and season PE27.
inline void prepara(const QTemporaryDir& tmp, const char* anagrafica, Globali& g)
{
    const QString ordini = tmp.filePath(QStringLiteral("Ordini.mdb"));
    if (!QFile::copy(testsupport::assetDir() + QStringLiteral("/Ordini.mdb"), ordini))
        qFatal("delivered Ordini.mdb missing");
    QFile::setPermissions(ordini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile schema(testsupport::sourceDir() + QStringLiteral("/assets/anagrafica.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        qFatal("assets/anagrafica.sql missing");
    Database db(tmp.filePath(QStringLiteral("Anagrafica.mdb")), Database::Mode::Create);
    db.executeScript(QString::fromUtf8(schema.readAll()));
    db.executeScript(QString::fromUtf8(anagrafica));
    g.dataDir = tmp.path();
    g.gDitta = QStringLiteral("01");
    g.gAgente = QStringLiteral("A1");
    g.gStagione = QStringLiteral("PE27");
}

} // namespace provacartella
