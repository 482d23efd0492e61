// bench_aggiorna ASSETS WORK SIMULATOR CABTOOL: the order package of 1,000 orders of 30 rows,
// the installation of master data with 50,000 customers (WORK/Anagrafica50k.mdb), and a whole
// "Entrambi" run against the head-office simulator whose files are ready at once.
// One line per figure: "name: N ms" (the median of a few runs).
#include "data/Database.h"
#include "data/DataFolder.h"
#include "data/FileUtil.h"
#include "sync/Aggiornamento.h"
#include "sync/AggiornamentoRiga.h"
#include "sync/OperazioniCab.h"
#include "sync/Pacchetto.h"

#include "Misura.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Every call starts from a fresh folder prepared from the assets, with nothing left over from an
// earlier call. If preparing fails, the whole bench stops through qFatal, so callers never get a
// half-made folder.
QString nuovaCartella(const QString& base, const QString& assets, const QString& nome)
{
    const QString dir = base + QLatin1Char('/') + nome;
    QDir(dir).removeRecursively();
    QString error;
    if (!DataFolder::prepare(dir, assets, &error))
        qFatal("%s", qPrintable(error));
    return dir;
}

// Inserts quanti order headers, each with righe rows and one note, inside a single transaction
// committed at the end. For example, quanti 1000 and righe 30 give 1000 headers, 30,000 rows and
// 1000 notes.
void ordini(const QString& dir, int quanti, int righe)
{
    Database db(dir + QStringLiteral("/Ordini.mdb"));
    Database::Transaction t(db);
    Statement testata = db.prepare(QStringLiteral(
        "INSERT INTO ORDNETT (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE, ORDNETT_CLIENTE, "
        "ORDNETT_AGENTE, ORDNETT_LISTINO) VALUES ('01', 'C001', 'PE27', ?1, '00082000', 'C001', '001', '0001')"));
    Statement riga = db.prepare(QStringLiteral(
        "INSERT INTO ORDNETC (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETC_PROGRESSIVO, NETC_ARTICOLO, NETC_COLORE, "
        "NETC_QTATAGLIE1, NETC_QTATAGLIE2, NETC_QTATAGLIE3, NETC_QTATAGLIE4, Prezzo_Uni) "
        "VALUES ('01', 'C001', 'PE27', ?1, ?2, 'CA27E0001', '001', '1', '2', '', '4', 19.9)"));
    Statement nota = db.prepare(QStringLiteral(
        "INSERT INTO ORDNETN (Ditta, NETT_RIFORDINE, NETN_PROGRESSIVO, NETN_NOTE) VALUES ('01', ?1, '1', 'consegna al mattino')"));
    for (int o = 1; o <= quanti; ++o) {
        // The order number is zero-padded to six digits, so o = 7 gives "000007". The header, its
        // rows and its note all share this number.
        const QString n = QStringLiteral("%1").arg(o, 6, 10, QLatin1Char('0'));
        // The three statements are prepared once and reused for every order, with a reset before
        // each execution. Each row's progressive number is its index r as plain text, from "1" to
        // righe.
        testata.reset();
        testata.execute({n});
        for (int r = 1; r <= righe; ++r) {
            riga.reset();
            riga.execute({n, QString::number(r)});
        }
        nota.reset();
        nota.execute({n});
    }
    t.commit();
}

// Takes the times by value so that they can be moved into banco::mediana.
void stampa(const char* nome, std::vector<double> tempi)
{
    std::printf("%s: %.0f ms\n", nome, banco::mediana(std::move(tempi)));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A missing argument gives exit status 2, which differs from the abort that qFatal causes
    // elsewhere.
    if (argc < 5) {
        std::fprintf(stderr, "usage: bench_aggiorna ASSETS WORK SIMULATOR CABTOOL\n");
        return 2;
    }
    const QString assets = QString::fromLocal8Bit(argv[1]);
    const QString work = QString::fromLocal8Bit(argv[2]);
    const QString simulatore = QString::fromLocal8Bit(argv[3]);
    const QString cabTool = QString::fromLocal8Bit(argv[4]);
    // The runs' log is not the bench's output; their messages still say what went wrong.
    std::FILE* nulla = std::fopen("/dev/null", "w");
    // The first stream takes the runs' log, the second takes errors. If /dev/null cannot be
    // opened, the log goes to stderr as well.
    SegnalazioniRiga segnalazioni(nulla ? nulla : stderr, stderr);

    // The package: unpack the template, copy 1,000 orders of 30 rows, pack it.
    {
        const QString dir = nuovaCartella(work, assets, QStringLiteral("pacchetto"));
        ordini(dir, 1000, 30);
        std::vector<double> tempi;
        // Each figure makes four runs and drops the first (i == 0), so the median is taken over
        // three runs.
        for (int i = 0; i < 4; ++i) {
            QElapsedTimer t;
            t.start();
            // The cabinet helper and the extraction folder are created after the timer starts, so
            // their setup counts toward the package time.
            OperazioniCab cab(dir, false, segnalazioni);
            QTemporaryDir scatola(dir + QStringLiteral("/.estrazione-XXXXXX"));
            cab.ScompattaFile(dir, QStringLiteral("VazUzorov.cab"), scatola.path());
            // The unpacked template replaces the P.mdb left by the previous run, so every run
            // fills an empty package.
            FileUtil::renameReplacing(scatola.path() + QStringLiteral("/VazUzorov.mdb"), dir + QStringLiteral("/P.mdb"));
            QStringList rif;
            QString errore;
            // t1 and t2 split each run into unpack, copy and pack. The split is printed only when
            // BANCO_DETTAGLI is set.
            const qint64 t1 = t.elapsed();
            // This also fails unless exactly 1000 references come back, one for each order that
            // ordini inserted.
            if (!Pacchetto::PreparaOrdini(dir + QStringLiteral("/P.mdb"), dir + QStringLiteral("/Ordini.mdb"), rif, &errore)
                || rif.size() != 1000)
                qFatal("package failed: %s", qPrintable(errore));
            const qint64 t2 = t.elapsed();
            if (!cab.CompattaFile(dir, QStringLiteral("P")))
                qFatal("package failed");
            if (qEnvironmentVariableIsSet("BANCO_DETTAGLI"))
                std::fprintf(stderr, "unpack %lld, copy %lld, pack %lld ms, package %lld bytes\n", t1, t2 - t1, t.elapsed() - t2,
                             QFileInfo(dir + QStringLiteral("/P.mdb")).size());
            if (i > 0)
                tempi.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        stampa("package-1000", tempi);
    }

    // The installation: safety copy, checks, replacement, of a database of 50,000 customers.
    {
        const QString dir = nuovaCartella(work, assets, QStringLiteral("installa"));
        std::vector<double> tempi;
        for (int i = 0; i < 4; ++i) {
            // Each run installs onto a fresh copy of the 50,000-customer database. The copy and
            // the object's construction happen before the timer starts, so neither is counted.
            FileUtil::copyReplacing(work + QStringLiteral("/Anagrafica50k.mdb"), dir + QStringLiteral("/01.mdb"));
            Aggiornamento run(dir, QStringLiteral("01"), false, ServerAggiornamento{}, OpzioniAggiornamento{}, segnalazioni);
            QElapsedTimer t;
            t.start();
            if (!run.UpdateLocalAnagrafica())
                qFatal("installation failed");
            if (i > 0)
                tempi.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        stampa("install-masterdata-50k", tempi);
    }

    // A whole run against the simulator, its files ready and kept on the server.
    {
        QTemporaryDir root;
        QProcess sim;
        // The simulator is given its own temporary root, the master data, the cabinet tool and
        // company 01. It is started with --ready.
        sim.start(QStringLiteral("/usr/bin/python3"),
                  {simulatore, QStringLiteral("--root"), root.path(), QStringLiteral("--master"), assets + QStringLiteral("/Anagrafica.mdb"),
                   QStringLiteral("--cab-tool"), cabTool, QStringLiteral("--ditta"), QStringLiteral("01"), QStringLiteral("--ready")});
        int ftp = 0, http = 0;
        static const QRegularExpression porte(QStringLiteral("^ftp (\\d+) http (\\d+)$"));
        // Reads lines until one matches "ftp N http M", waiting up to 60 s for each piece of
        // output. If ftp is still 0 afterwards, no such line arrived before a wait timed out or
        // output stopped.
        while (ftp == 0 && sim.waitForReadyRead(60000))
            while (sim.canReadLine()) {
                const auto m = porte.match(QString::fromUtf8(sim.readLine()).trimmed());
                if (m.hasMatch()) {
                    ftp = m.captured(1).toInt();
                    http = m.captured(2).toInt();
                }
            }
        if (ftp == 0)
            qFatal("simulator did not start");
        std::vector<double> tempi;
        for (int i = 0; i < 4; ++i) {
            const QString dir = nuovaCartella(work, assets, QStringLiteral("run"));
            {
                QSettings ini(dir + QStringLiteral("/ordivo.ini"), QSettings::IniFormat);
                ini.setValue(QStringLiteral("Update/Host"), QStringLiteral("127.0.0.1"));
                ini.setValue(QStringLiteral("Update/FtpPort"), ftp);
                ini.setValue(QStringLiteral("Update/ScriptPort"), http);
            }
            // Twenty orders of ten rows give each run something to send.
            ordini(dir, 20, 10);
            OpzioniAggiornamento o;
            o.nonCancellaSuServer = true;
            Aggiornamento run(dir, QStringLiteral("01"), false, ServerAggiornamento::leggi(dir), o, segnalazioni);
            QElapsedTimer t;
            t.start();
            if (!run.esegui())
                qFatal("update run failed");
            if (i > 0)
                tempi.push_back(double(t.nsecsElapsed()) / 1e6);
            // Head office collects the package, so that the next run in the same minute does not
            // wait for a new name.
            static const QRegularExpression pacchetto(QStringLiteral("^01\\d{8}\\.cab$"), QRegularExpression::CaseInsensitiveOption);
            // Searches every subfolder of the simulator root and deletes only names made of 01
            // followed by eight digits and .cab, in any letter case, for example "0112345678.cab".
            for (QDirIterator f(root.path(), QDir::Files, QDirIterator::Subdirectories); f.hasNext();) {
                const QString nome = f.next();
                if (pacchetto.match(f.fileName()).hasMatch())
                    QFile::remove(nome);
            }
        }
        // The simulator is asked to stop, and the bench waits up to 5 s for it before printing the
        // figure.
        sim.terminate();
        sim.waitForFinished(5000);
        stampa("update-run", tempi);
    }
    return 0;
}
