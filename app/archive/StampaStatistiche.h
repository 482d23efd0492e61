#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class DocumentoStampa;

// What the statistics report prints: the ranking as the grid shows it (after the Top cut and any
// heading sort) and the panel's choices. No query runs for the report.
struct DatiStampaStatistiche
{
    bool inglese = false;
    QStringList intestazioni;       // grid columns 0 to 5
    QVector<QStringList> righe;     // grid rows 1 …, columns 0 to 5 (empty rows included)
    QString dataInizio, dataFine;   // as typed
    QString numeroOrdini;           // Text9
    QString totaleQuantita;         // Text10
    QString totaleValore;           // Text11
    int top = 0;                    // 5, 10, or 0 for every entry
    bool inviati = false, sospesi = false, daInviare = false;
    QString articolo;               // empty: every product
    QString cliente;                // empty: every customer
    QDate oggi = QDate::currentDate();
};

std::unique_ptr<DocumentoStampa> costruisciStampaStatistiche(const DatiStampaStatistiche& d);
