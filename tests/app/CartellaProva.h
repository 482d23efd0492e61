#pragma once
// A private data folder as the program tests need it: the delivered order database and a master-data
// file made from the delivered schema with the test's own rows.
#include "data/Database.h"

#include "TestFolder.h"

#include <QFile>
#include <QString>
#include <QtGlobal>

namespace testsupport {

inline void creaCartellaDati(const QString& cartella, const char* righeAnagrafica)
{
    const QString ordini = cartella + QStringLiteral("/Ordini.mdb");
    if (!QFile::copy(assetDir() + QStringLiteral("/Ordini.mdb"), ordini))
        qFatal("delivered Ordini.mdb missing");
    QFile::setPermissions(ordini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile schema(sourceDir() + QStringLiteral("/assets/anagrafica.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        qFatal("assets/anagrafica.sql missing");
    Database db(cartella + QStringLiteral("/Anagrafica.mdb"), Database::Mode::Create);
    db.executeScript(QString::fromUtf8(schema.readAll()));
    db.executeScript(QString::fromUtf8(righeAnagrafica));
}

}
