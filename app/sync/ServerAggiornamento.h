#pragma once

#include <QString>
#include <QStringList>

// Where and how the update run reaches the head office. The values of the program are the defaults;
// the [Update] section of ordivo.ini in the data folder overrides each of them.
struct ServerAggiornamento
{
    QString host = QStringLiteral("aggiornamenti.ordivo.invalid");
    int ftpPort = 21;
    QString ftpUser = QStringLiteral("ujwdelpch");
    QString ftpPassword = QStringLiteral("kel-vontra");
    int scriptPort = 80;
    QString scriptPassword = QStringLiteral("pelkot");
    int waitSeconds = 45;
    // Longest wait for the script's answer; the answer itself is never read.
    int scriptTimeoutSeconds = 10;

    static ServerAggiornamento leggi(const QString& dataDir);

    // The numbers and switches of ordivo.ini ([Update] and [Ftp]) that are present but unreadable
    // or out of range, one message each naming the file, the key and the values accepted. A run
    // refuses such a file rather than putting defaults in place of what the installer wrote.
    static QStringList controllaIni(const QString& dataDir, bool inglese);
};
