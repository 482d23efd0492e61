// Times UploadBuf and DownLoadBuf of one large file against an FTP server on this machine and
// prints the best throughput of a few rounds as "upload <MiB/s>" and "download <MiB/s>".
//
//   ftp_bench --port N --file LOCAL --remote NAME [--user U --password P] [--rounds R] [--passive]
//             [--only up|down]
//
// LOCAL is uploaded as NAME into the login folder, then NAME is downloaded beside LOCAL (as
// LOCAL.down). With --only the program logs in, makes that one transfer and ends, as one run of the
// curl command line does: run.sh times such whole processes of both, round by round.

#include "sync/AggiornamentoRiga.h"
#include "sync/CFTP.h"
#include "sync/MWinInet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SegnalazioniRiga segnalazioni;
    MWinInet::setSegnalazioni(&segnalazioni);

    int port = 21, rounds = 3;
    QString file, remote, user, password;
    bool passive = false;
    QString only;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString next = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == QLatin1String("--port")) { port = next.toInt(); ++i; }
        else if (a == QLatin1String("--file")) { file = next; ++i; }
        else if (a == QLatin1String("--remote")) { remote = next; ++i; }
        else if (a == QLatin1String("--user")) { user = next; ++i; }
        else if (a == QLatin1String("--password")) { password = next; ++i; }
        else if (a == QLatin1String("--rounds")) { rounds = next.toInt(); ++i; }
        else if (a == QLatin1String("--passive")) { passive = true; }
        else if (a == QLatin1String("--only")) { only = next; ++i; }
    }
    const qint64 size = QFileInfo(file).size();
    if (file.isEmpty() || remote.isEmpty() || size <= 0) {
        std::fprintf(stderr, "usage: ftp_bench --port N --file LOCAL --remote NAME [--user U --password P]\n");
        return 2;
    }

    CFTP ftp;
    ftp.setPassive(passive);
    ftp.Port = port;
    QString initial;
    if (!ftp.Login(QStringLiteral("127.0.0.1"), user, password, initial)) {
        std::fprintf(stderr, "login failed: %ld\n", MWinInet::GetLastError());
        return 1;
    }
    CFile target;
    target.Path = ftp.CurrentDirectory();
    target.Name = remote;
    target.hSession = ftp.hSession();
    const QString downloaded = file + QStringLiteral(".down");
    const double mib = double(size) / (1024.0 * 1024.0);

    if (!only.isEmpty()) {
        bool ok = false;
        if (only == QLatin1String("up")) {
            ok = target.UploadBuf(file, MWinInet::FTP_TRANSFER_TYPE_BINARY);
        } else if (only == QLatin1String("down")) {
            target.FileSize = size;
            ok = target.DownLoadBuf(downloaded, MWinInet::FTP_TRANSFER_TYPE_BINARY);
        } else {
            std::fprintf(stderr, "--only takes up or down\n");
            return 2;
        }
        if (!ok)
            std::fprintf(stderr, "%s failed: %ld\n", qPrintable(only), MWinInet::GetLastError());
        return ok ? 0 : 1;
    }

    double bestUp = 0, bestDown = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer clock;
        clock.start();
        if (!target.UploadBuf(file, MWinInet::FTP_TRANSFER_TYPE_BINARY)) {
            std::fprintf(stderr, "upload failed: %ld\n", MWinInet::GetLastError());
            return 1;
        }
        bestUp = std::max(bestUp, mib / (double(clock.nsecsElapsed()) / 1e9));

        target.FileSize = size;
        clock.restart();
        if (!target.DownLoadBuf(downloaded, MWinInet::FTP_TRANSFER_TYPE_BINARY)) {
            std::fprintf(stderr, "download failed: %ld\n", MWinInet::GetLastError());
            return 1;
        }
        bestDown = std::max(bestDown, mib / (double(clock.nsecsElapsed()) / 1e9));
        if (QFileInfo(downloaded).size() != size) {
            std::fprintf(stderr, "download has the wrong size\n");
            return 1;
        }
    }
    QFile::remove(downloaded);
    std::printf("upload %.1f\ndownload %.1f\n", bestUp, bestDown);
    return 0;
}
