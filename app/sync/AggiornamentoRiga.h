#pragma once

#include <QString>
#include <QStringList>

// `ordivo --update [Anagrafica|Ordini|Entrambi]`: the update run without windows, its log on
// standard output, message boxes on standard error. Without a type the settings' type is used.
// 0 when the run ended with "AGGIORNAMENTO COMPLETATO!", 1 otherwise, 2 for a wrong type.
int aggiornaDaRigaDiComando(const QString& dataDir, const QStringList& arguments);
