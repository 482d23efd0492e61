/*
 * Helpers for the update and backup tests that build a data folder from the delivered files, add
 * orders in a chosen send state and read that state back. They also run the head-office simulator
 * as a child Python process on loopback. A test usually creates a Simulatore and checks avviato(),
 * calls nuovaCartella, points the folder's settings at the simulator with configura, and adds
 * orders with aggiungiOrdine before starting a run. apriFinestra and salvaSchermata serve the
 * window tests, which take their language rows from righeLingua.
 */
#pragma once
// A data folder with orders to send, and the head-office simulator on loopback, for the update and
// backup tests.
#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Globali.h"
#include "ui/Lingua.h"
#include "sync/frmAggiorna.h"

#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace syncfixture {

// A new data folder filled from the delivered files, with an agent chosen.
inline QString nuovaCartella(const QTemporaryDir& tmp, const QString& nome = QStringLiteral("data"))
{
    // The folder is a subdirectory of the temporary directory, so one QTemporaryDir can hold
    // several data folders under different names.
    const QString dir = tmp.filePath(nome);
    QString error;
    // A folder that cannot be prepared stops the whole test program with qFatal, since no later
    // step could run.
    if (!DataFolder::prepare(dir, testsupport::assetDir(), &error))
        qFatal("data folder: %s", qPrintable(error));
    Database db(dir + QStringLiteral("/Ordini.mdb"));
    // Agent A01 is the one aggiungiOrdine writes into every order header.
    db.execute(QStringLiteral("UPDATE settaggi SET Agente = 'A01'"));
    return dir;
}

// One order row as aggiungiOrdine writes it.
struct Riga
{
    QString articolo;
    QStringList quantita; // as typed, up to 20
    // Written to both price columns of the row.
    double prezzo;
};

// One order with its rows and notes; `stato` 0 to send, 1 suspended, 2 sent.
inline void aggiungiOrdine(const QString& dir, const QString& numero, const QList<Riga>& righe,
                           const QStringList& note = {}, int stato = 0, const QString& ditta = QStringLiteral("01"))
{
    // Each call opens its own connection to the folder's order database.
    Database db(dir + QStringLiteral("/Ordini.mdb"));
    // The first flag is true only for stato 0 and the second only for stato 1, so stato 2 stores
    // both false, as does any other number.
    db.execute(QStringLiteral("INSERT INTO ORDNETT (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE, "
                              "ORDNETT_CLIENTE, ORDNETT_STAGIONE, ORDNETT_INVIOMERCE, ORDNETT_AGENTE, ORDNETT_PAGAMENTO, "
                              "ORDNETT_LISTINO, ORDNETT_DATAINS, InviaAVelmar, FlagParziale) "
                              "VALUES (?1, 'C001', 'PE27', ?2, '00082000', 'C001', 'PE27', '00082100', 'A01', 'RB30', '0001', "
                              "'00081999', ?3, ?4)"),
               {ditta, numero, stato == 0, stato == 1});
    // Row counter giving progressives "1", "2", … without zero padding.
    int n = 0;
    for (const Riga& r : righe) {
        QVariantList v{ditta, numero, QString::number(++n), r.articolo, r.prezzo};
        QStringList cols, par;
        // Names only as many size columns as there are entries; their placeholders start at ?6
        // because ?1–?5 hold company, number, progressive, article and price.
        for (int i = 0; i < r.quantita.size(); ++i) {
            cols << QStringLiteral("NETC_QTATAGLIE%1").arg(i + 1);
            par << QStringLiteral("?%1").arg(6 + i);
            v << r.quantita.at(i);
        }
        // With no quantities neither list gets a leading comma; colour 001, the delivery date and
        // NETC_PREZZO 0 are fixed.
        db.execute(QStringLiteral("INSERT INTO ORDNETC (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE, "
                                  "NETC_PROGRESSIVO, NETC_ARTICOLO, NETC_COLORE, NETC_DATACONSEGNA, Prezzo_Uni, NETC_PREZZO")
                       + (cols.isEmpty() ? QString() : QStringLiteral(", ") + cols.join(QStringLiteral(", ")))
                       + QStringLiteral(") VALUES (?1, 'C001', 'PE27', ?2, '00082000', ?3, ?4, '001', '00082100', ?5, 0")
                       + (par.isEmpty() ? QString() : QStringLiteral(", ") + par.join(QStringLiteral(", "))) + QStringLiteral(")"),
                   v);
    }
    // Note progressives restart at 1 for each order.
    n = 0;
    for (const QString& t : note)
        db.execute(QStringLiteral("INSERT INTO ORDNETN (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE, "
                                  "NETN_PROGRESSIVO, NETN_NOTE) VALUES (?1, 'C001', 'PE27', ?2, '00082000', ?3, ?4)"),
                   {ditta, numero, QString::number(++n), t});
}

// (InviaAVelmar, FlagParziale) of an order.
inline QPair<bool, bool> stato(const QString& dir, const QString& numero)
{
    // Read-only, so checking the state never changes the folder.
    Database db(dir + QStringLiteral("/Ordini.mdb"), Database::Mode::ReadOnly);
    const Recordset rs = db.query(QStringLiteral("SELECT InviaAVelmar, FlagParziale FROM ORDNETT WHERE NETT_RIFORDINE = ?1"), {numero});
    // (true, false) means to send, (false, true) suspended and (false, false) sent, matching the
    // stato of aggiungiOrdine.
    return {rs.value(0).toBool(), rs.value(1).toBool()};
}

// Whole file as bytes, empty when it cannot be opened, for comparing files before and after a run.
inline QByteArray contenuto(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The head-office simulator, started with the given options and stopped with the object.
class Simulatore
{
public:
    explicit Simulatore(const QStringList& opzioni = {QStringLiteral("--ready")})
    {
        // The server script gets its working root, the delivered master data, the cabinet tool
        // from the build and company 01; the given options follow.
        QStringList args{testsupport::sourceDir() + QStringLiteral("/tools/head-office/head-office.py"),
                         QStringLiteral("--root"), m_root.path(),
                         QStringLiteral("--master"), testsupport::assetDir() + QStringLiteral("/Anagrafica.mdb"),
                         QStringLiteral("--cab-tool"), testsupport::buildDir() + QStringLiteral("/bin/ordivo-cab"),
                         QStringLiteral("--ditta"), QStringLiteral("01")};
        args << opzioni;
        // Merged channels let the port line and any error text of the script be read from one
        // stream.
        m_proc.setProcessChannelMode(QProcess::MergedChannels);
        m_proc.start(QStringLiteral("/usr/bin/python3"), args);
        // The script announces its ports in one line of the form "ftp N http M".
        static const QRegularExpression porte(QStringLiteral("^ftp (\\d+) http (\\d+)$"));
        // Reads until that line arrives or 60 seconds pass without output; if the process ends
        // first, waitForReadyRead fails, m_ftp stays 0 and avviato() reports false.
        while (m_ftp == 0 && m_proc.waitForReadyRead(60000)) {
            while (m_proc.canReadLine()) {
                const QString riga = QString::fromUtf8(m_proc.readLine()).trimmed();
                // Every startup line is kept, so output() also returns what came before the port
                // line.
                m_output << riga;
                const auto m = porte.match(riga);
                if (m.hasMatch()) {
                    m_ftp = m.captured(1).toInt();
                    m_http = m.captured(2).toInt();
                }
            }
        }
    }
    // The server is stopped whenever the object goes out of scope, including when a test fails
    // early.
    ~Simulatore() { ferma(); }

    bool avviato() const { return m_ftp > 0; }
    int ftp() const { return m_ftp; }
    // The server's folder, where the tests look for the company's .cab and .mdb files.
    QString cartella() const { return m_root.path() + QStringLiteral("/ordivo"); }
    // Where the packages uploaded by a run are found.
    QString ricevuti() const { return m_root.path() + QStringLiteral("/ricevuti"); }
    qint64 pid() const { return m_proc.processId(); }

    // What it printed so far.
    QStringList output()
    {
        // Waits at most 200 ms for more output, then takes only complete lines; a line still being
        // written is read on a later call.
        m_proc.waitForReadyRead(200);
        while (m_proc.canReadLine())
            m_output << QString::fromUtf8(m_proc.readLine()).trimmed();
        return m_output;
    }

    // Points the data folder's ordivo.ini at this simulator.
    void configura(const QString& dataDir, int waitSeconds = 3, const QString& password = QStringLiteral("kel-vontra")) const
    {
        // QSettings writes the values when it goes out of scope at the end of this method, before
        // the run reads them.
        QSettings ini(dataDir + QStringLiteral("/ordivo.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Update/Host"), QStringLiteral("127.0.0.1"));
        ini.setValue(QStringLiteral("Update/FtpPort"), m_ftp);
        ini.setValue(QStringLiteral("Update/FtpPassword"), password);
        ini.setValue(QStringLiteral("Update/ScriptPort"), m_http);
        ini.setValue(QStringLiteral("Update/WaitSeconds"), waitSeconds);
        // Stall time-out of 5 seconds, so a blocked transfer ends the run instead of hanging the
        // test.
        ini.setValue(QStringLiteral("Ftp/StallTimeout"), 5);
    }

    void ferma()
    {
        // Asks the script to stop, forces it after 5 seconds, then waits up to 2 more seconds for
        // it to be reaped.
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.terminate();
            if (!m_proc.waitForFinished(5000))
                m_proc.kill();
            m_proc.waitForFinished(2000);
        }
    }
    void uccidi()
    {
        // Ends the server abruptly, without the polite stop of ferma(), to break a run in the
        // middle of a transfer.
        m_proc.kill();
        m_proc.waitForFinished(2000);
    }

private:
    // Declared before m_proc, so on destruction the process object is destroyed before the folder
    // it served is removed.
    QTemporaryDir m_root;
    QProcess m_proc;
    // 0 until the port line is read; avviato() tests it.
    int m_ftp = 0;
    int m_http = 0;
    QStringList m_output;
};

// The two languages of the window tests, as a data table with the column "lingua".
inline void righeLingua()
{
    QTest::addColumn<QString>("lingua");
    QTest::newRow("it") << "IT";
    // "IN" is the English code, the one apriFinestra and the window tests treat as English.
    QTest::newRow("en") << "IN";
}

// The update window over a data folder, in the language given ("IT" or "IN"), opened on `modo`.
inline std::unique_ptr<frmAggiorna> apriFinestra(Globali& g, const QString& dir, const QString& lingua, frmAggiorna::Modo modo)
{
    // The window reads its folder, company and language from g, so they are set before it is
    // built.
    g.dataDir = dir;
    g.gDitta = QStringLiteral("01");
    g.gLingua = lingua;
    auto w = std::make_unique<frmAggiorna>(g);
    // The unique_ptr owns the window; without this, closing it would delete it and the pointer
    // would delete it again.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(760, 560);
    // English texts are applied only for the English language.
    if (g.inglese())
        applicaTesti(w.get());
    w->apri(modo);
    return w;
}

inline void salvaSchermata(QWidget* w, const QString& nome)
{
    // Screenshots go to a folder in the build directory, created if missing.
    const QString dir = testsupport::buildDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    // A failed save fails the calling test through QVERIFY and returns from this helper.
    QVERIFY(w->grab().save(dir + QLatin1Char('/') + nome));
}

}
