/*
 * Reads the update server settings from the [Update] section of ordivo.ini over built-in defaults.
 * It also checks the numeric and true/false entries of [Update] and [Ftp] for values a run must
 * refuse. leggi never fails: a blank, non-numeric or out-of-range entry silently keeps the
 * default. controllaIni reports those same entries, so a caller that checks first does not run on
 * a default where the file held a different value.
 */
#include "sync/ServerAggiornamento.h"

#include <QSettings>

ServerAggiornamento ServerAggiornamento::leggi(const QString& dataDir)
{
    ServerAggiornamento s;
    QSettings ini(dataDir + QStringLiteral("/ordivo.ini"), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Update"));
    // Text entries are trimmed, and a blank value keeps the default.
    const auto testo = [&ini](const char* key, QString& value) {
        const QString v = ini.value(QLatin1String(key)).toString().trimmed();
        if (!v.isEmpty())
            value = v;
    };
    // A number that is not whole or lies outside min to max keeps the default: WaitSeconds=90000
    // exceeds 86400 and leaves 45.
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
    // The script password follows the same rule: when its key is present, even if empty, it
    // replaces the default untrimmed.
    if (ini.contains(QStringLiteral("ScriptPassword")))
        s.scriptPassword = ini.value(QStringLiteral("ScriptPassword")).toString();
    numero("WaitSeconds", s.waitSeconds, 0, 24 * 3600);
    numero("ScriptTimeout", s.scriptTimeoutSeconds, 1, 600);
    return s;
}

namespace {

// One numeric key with its accepted closed range. Worked: 86400 seconds is 86,400,000 ms and 3600
// seconds is 3,600,000 ms, both below the int limit of 2,147,483,647.
struct Intervallo
{
    const char* sezione;
    const char* chiave;
    int minimo;
    int massimo;
};

// Kept in step with the readers: seconds stay small enough to become milliseconds in an int.
const Intervallo kNumeri[] = {
    {"Update", "FtpPort", 1, 65535},        {"Update", "ScriptPort", 1, 65535},
    {"Update", "WaitSeconds", 0, 24 * 3600}, {"Update", "ScriptTimeout", 1, 600},
    {"Ftp", "ConnectTimeout", 1, 600},       {"Ftp", "StallTimeout", 1, 3600},
};

} // namespace

QStringList ServerAggiornamento::controllaIni(const QString& dataDir, bool inglese)
{
    QStringList errori;
    QSettings ini(dataDir + QStringLiteral("/ordivo.ini"), QSettings::IniFormat);
    // An unparsable file is reported, and the checks below still run.
    if (ini.status() == QSettings::FormatError)
        errori << (inglese ? QStringLiteral("ordivo.ini cannot be read: it is not an INI file.")
                           : QStringLiteral("ordivo.ini non è leggibile: non è un file INI."));
    const auto valore = [&ini](const char* sezione, const char* chiave) {
        const QVariant v = ini.value(QLatin1String(sezione) + QLatin1Char('/') + QLatin1String(chiave));
        // A list (a value with commas) is not a number either.
        return v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(',')) : v.toString().trimmed();
    };
    for (const Intervallo& i : kNumeri) {
        const QString testo = valore(i.sezione, i.chiave);
        // An absent or blank key is accepted, so the default applies.
        if (testo.isEmpty())
            continue;
        bool ok = false;
        // The value is read as 64-bit, so a number too large for an int is still read and then
        // caught by the range test.
        const qlonglong n = testo.toLongLong(&ok);
        if (ok && n >= i.minimo && n <= i.massimo)
            continue;
        errori << (inglese ? QStringLiteral("ordivo.ini: [%1] %2=%3 is refused: the value must be a whole number from %4 to %5.")
                           : QStringLiteral("ordivo.ini: [%1] %2=%3 non è accettato: il valore deve essere un numero intero da %4 a %5."))
                      .arg(QLatin1String(i.sezione), QLatin1String(i.chiave), testo, QString::number(i.minimo),
                           QString::number(i.massimo));
    }
    // The value is compared in lower case, so True or FALSE pass, while the message quotes the
    // value as written.
    const QString passivo = valore("Ftp", "Passive").toLower();
    if (!passivo.isEmpty() && passivo != QLatin1String("true") && passivo != QLatin1String("false"))
        errori << (inglese ? QStringLiteral("ordivo.ini: [Ftp] Passive=%1 is refused: the value must be true or false.")
                           : QStringLiteral("ordivo.ini: [Ftp] Passive=%1 non è accettato: il valore deve essere true o false."))
                      .arg(valore("Ftp", "Passive"));
    return errori;
}
