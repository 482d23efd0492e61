#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class Database;

// The outgoing order package: the orders waiting to be sent, copied from the order database into a
// fresh package database (the template's three tables), and marked sent once the run has ended well.
namespace Pacchetto {

// Enterprise code + "mmddhhmm" of `quando`.
QString nomeBase(const QString& ditta, const QDateTime& quando);

// Copies every order to send (InviaAVelmar true, FlagParziale false), its rows and its notes into the
// package. The orders are read in one transaction and the package written in one: a failure leaves
// the package without any of them. `riferimenti` gets the copied order numbers. False with
// `errore` empty when there was nothing to send, with `errore` set when a database failed.
bool PreparaOrdini(const QString& pacchetto, const QString& ordini, QStringList& riferimenti, QString* errore);

// The rows of one order for "ORDNETC" or "ORDNETN", appended to the package's table of that name.
void CopiaRighe(Database& pacchetto, Database& ordini, const QString& riferimento, const QString& tabella);

// Whether the orders can be marked sent: the order database opens for writing and a write
// transaction can begin and change an order row (undone at once). False with the reason.
bool ordiniSegnabili(const QString& ordini, QString* errore);

// Marks the packaged orders sent, in one transaction. An order suspended or changed back meanwhile
// is left as it is. False with `errore` when the database refused.
bool SegnaOrdiniInviati(const QString& ordini, const QStringList& riferimenti, QString* errore);

}
