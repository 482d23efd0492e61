#include "sync/ServerAggiornamento.h"

#include <QSettings>

ServerAggiornamento ServerAggiornamento::leggi(const QString& dataDir)
{
    ServerAggiornamento s;
    QSettings ini(dataDir + QStringLiteral("/ordivo.ini"), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Update"));
    const auto testo = [&ini](const char* key, QString& value) {
        const QString v = ini.value(QLatin1String(key)).toString().trimmed();
        if (!v.isEmpty())
            value = v;
    };
    const auto numero = [&ini](const char* key, int& value, int min, int max) {
        bool ok = false;
        const int v = ini.value(QLatin1String(key)).toString().trimmed().toInt(&ok);
        if (ok && v >= min && v <= max)
            value = v;
    };
    testo("Host", s.host);
    numero("FtpPort", s.ftpPort, 1, 65535);
    testo("FtpUser", s.ftpUser);
    // A password may hold blanks at its ends; only an absent key keeps the default.
    if (ini.contains(QStringLiteral("FtpPassword")))
        s.ftpPassword = ini.value(QStringLiteral("FtpPassword")).toString();
    numero("ScriptPort", s.scriptPort, 1, 65535);
    if (ini.contains(QStringLiteral("ScriptPassword")))
        s.scriptPassword = ini.value(QStringLiteral("ScriptPassword")).toString();
    numero("WaitSeconds", s.waitSeconds, 0, 24 * 3600);
    numero("ScriptTimeout", s.scriptTimeoutSeconds, 1, 600);
    return s;
}
