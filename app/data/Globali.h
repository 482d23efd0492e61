#pragma once

#include "data/Database.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <utility>

// The state of one run of the program. One object is made at start and handed to every window
// and operation that needs it; windows come and go, this survives them.
struct Globali
{
    // Where the two databases, the rich-text files and the template cabinet live.
    QString dataDir;

    QString fileOrdini() const { return dataDir + QStringLiteral("/Ordini.mdb"); }
    QString fileAnagrafica() const { return dataDir + QStringLiteral("/Anagrafica.mdb"); }
    QString file(const QString& name) const { return dataDir + QLatin1Char('/') + name; }

    // Enterprise, agent, season and language of the installation.
    QString gDitta;
    QString gAgente;
    QString gStagione;
    QString gLingua = QStringLiteral("IT");
    bool gSettaggiMancanti = false;
    bool inglese() const { return gLingua == QLatin1String("IN"); }

    // The order being edited.
    QString gCliente;
    QString gListino;
    QString gCodPagamento;
    QString gConsegna;
    bool gOrdineMostrato = false;
    bool gModificaInCorso = false;
    bool gTestataConfermata = false;
    bool gCopiaSalvata = false;

    // Target of a lookup opened from the rows grid.
    int gColonnaZoom = -1;
    int gRigaZoom = -1;

    // The lookup list and its pending choice.
    Recordset gRsZoom;
    QString gValoreZoom;
    QString gDescrizioneZoom;
    QStringList gZoomTitoli;
    QVector<int> gZoomLarghezze;
    QStringList gZoomCampi;
    bool gOrdineAsc = false;

    // Sizes of the current article: the first size index.
    int gPrimaTaglia = 0;

    // The Italian or the English text, by the language in force.
    QString testo(const QString& italiano, const QString& english) const
    {
        return inglese() ? english : italiano;
    }
};
