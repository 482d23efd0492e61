/*
 * Checks the error translation in MWinInet, which works in three steps. winInetErrorFor turns a
 * CurlFailure (curl code, FTP reply, last FTP command, OS errno and whether the connection came
 * up) into a WinINet-numbered error. winErrorForErrno turns an errno into a Windows error number.
 * ReportWinInetError shows the message boxes for a number and may call the connection-drop
 * callback. init points the module at the fixture's update window, makes MessageBox answer by
 * itself and record each box, fixes the application title and installs a counting drop callback;
 * cleanup unhooks the window and the callback again.
 */
#include "ui/MessageBox.h"
#include "sync/MWinInet.h"
#include "sync/frmAggiornaSegnalazioni.h"

#include <QTest>

#include <cerrno>

using namespace MWinInet;

class TestWinInet : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void curlOutcomes_data();
    void curlOutcomes();
    void timeOutAfterTheConnectionCameUp();
    void messages_data();
    void messages();
    void extendedErrorShowsTheServerAnswer();
    void dropsTheConnectionOnlyWhereGoingOnIsPointless_data();
    void dropsTheConnectionOnlyWhereGoingOnIsPointless();
    void localErrors_data();
    void localErrors();

private:
    // Counts calls of the drop callback installed in init; reset there so each test row starts
    // from zero.
    int m_drops = 0;
    // The messages as the update window shows them.
    SegnalazioniFinestra m_segnalazioni{nullptr};
};

void TestWinInet::init()
{
    setSegnalazioni(&m_segnalazioni);
    // Boxes answer themselves so no row waits on a dialog, and clearing the history makes
    // history().first() the box of the current row.
    MessageBox::autoAnswer(true);
    MessageBox::clearHistory();
    m_drops = 0;
    // messages compares every box title against this value.
    setApplicationTitle(QStringLiteral("Ordivo"));
    // Replaces the module's drop action with a counter, so a row can see whether
    // ReportWinInetError would close the connection.
    setInterrompiConnessione([this] { ++m_drops; });
}

void TestWinInet::cleanup()
{
    // Undone after each test so the module keeps no pointer to the window and no callback
    // capturing this once the test has finished.
    setSegnalazioni(nullptr);
    setInterrompiConnessione({});
}

void TestWinInet::curlOutcomes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("reply");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("osError");
    QTest::addColumn<int>("expected");

    // The result depends on more than the curl code: CURLE_LOGIN_DENIED with reply 530 gives 12013
    // after USER, 12014 after PASS and 12015 after ACCT, while reply 421 gives 12015 whatever the
    // command.
    QTest::newRow("success") << int(CURLE_OK) << 226 << QByteArray("RETR") << 0 << 0;
    QTest::newRow("unknown host") << int(CURLE_COULDNT_RESOLVE_HOST) << 0 << QByteArray() << 0 << 12007;
    QTest::newRow("refused") << int(CURLE_COULDNT_CONNECT) << 0 << QByteArray() << ECONNREFUSED << 12029;
    // A timeout with no reply gives 12029, but once reply 150 to RETR has arrived the same code
    // gives 12002.
    QTest::newRow("connect timed out") << int(CURLE_OPERATION_TIMEDOUT) << 0 << QByteArray() << 0 << 12029;
    QTest::newRow("stalled after login") << int(CURLE_OPERATION_TIMEDOUT) << 150 << QByteArray("RETR") << 0 << 12002;
    QTest::newRow("user refused") << int(CURLE_LOGIN_DENIED) << 530 << QByteArray("USER") << 0 << 12013;
    QTest::newRow("password refused") << int(CURLE_LOGIN_DENIED) << 530 << QByteArray("PASS") << 0 << 12014;
    QTest::newRow("too many users at login") << int(CURLE_LOGIN_DENIED) << 421 << QByteArray("PASS") << 0 << 12015;
    QTest::newRow("too many users at greeting") << int(CURLE_WEIRD_SERVER_REPLY) << 421 << QByteArray() << 0 << 12015;
    QTest::newRow("login refused otherwise") << int(CURLE_LOGIN_DENIED) << 530 << QByteArray("ACCT") << 0 << 12015;
    QTest::newRow("server closes session later") << int(CURLE_FTP_COULDNT_RETR_FILE) << 421 << QByteArray("RETR") << 0 << 12030;
    // The OS error decides here: a receive failure with ECONNRESET, or a send failure with EPIPE,
    // gives 12031; the same failure with errno 0 gives 12030.
    QTest::newRow("reset by peer") << int(CURLE_RECV_ERROR) << 150 << QByteArray("RETR") << ECONNRESET << 12031;
    QTest::newRow("broken pipe") << int(CURLE_SEND_ERROR) << 150 << QByteArray("STOR") << EPIPE << 12031;
    QTest::newRow("closed while reading") << int(CURLE_RECV_ERROR) << 150 << QByteArray("RETR") << 0 << 12030;
    QTest::newRow("partial file") << int(CURLE_PARTIAL_FILE) << 150 << QByteArray("RETR") << 0 << 12030;
    QTest::newRow("nothing came") << int(CURLE_GOT_NOTHING) << 0 << QByteArray() << 0 << 12030;
    QTest::newRow("missing file") << int(CURLE_REMOTE_FILE_NOT_FOUND) << 550 << QByteArray("RETR") << 0 << 12003;
    QTest::newRow("command refused") << int(CURLE_QUOTE_ERROR) << 550 << QByteArray("DELE") << 0 << 12003;
    QTest::newRow("upload refused") << int(CURLE_UPLOAD_FAILED) << 553 << QByteArray("STOR") << 0 << 12003;
    QTest::newRow("disk full on server") << int(CURLE_REMOTE_DISK_FULL) << 452 << QByteArray("STOR") << 0 << 12003;
    QTest::newRow("access denied") << int(CURLE_REMOTE_ACCESS_DENIED) << 550 << QByteArray("CWD") << 0 << 12003;
    QTest::newRow("weird reply without code") << int(CURLE_WEIRD_SERVER_REPLY) << 0 << QByteArray() << 0 << 12030;
    QTest::newRow("data connection never came") << int(CURLE_FTP_ACCEPT_TIMEOUT) << 200 << QByteArray("EPRT") << 0 << 12002;
    QTest::newRow("data connection failed") << int(CURLE_FTP_ACCEPT_FAILED) << 150 << QByteArray("RETR") << 0 << 12030;
    QTest::newRow("cancelled") << int(CURLE_ABORTED_BY_CALLBACK) << 150 << QByteArray("RETR") << 0 << 12017;
    QTest::newRow("bad address") << int(CURLE_URL_MALFORMAT) << 0 << QByteArray() << 0 << 12005;
    // A code without a rule of its own falls back to 12004.
    QTest::newRow("anything else") << int(CURLE_OUT_OF_MEMORY) << 0 << QByteArray() << 0 << 12004;
}

void TestWinInet::curlOutcomes()
{
    QFETCH(int, code);
    QFETCH(int, reply);
    QFETCH(QByteArray, command);
    QFETCH(int, osError);
    QFETCH(int, expected);
    // connected keeps its default in every row; only timeOutAfterTheConnectionCameUp sets it.
    CurlFailure f;
    f.code = CURLcode(code);
    f.ftpReply = reply;
    f.lastCommand = command;
    f.osError = osError;
    // winInetErrorFor returns long, hence the cast of the int column.
    QCOMPARE(winInetErrorFor(f), long(expected));
}

void TestWinInet::timeOutAfterTheConnectionCameUp()
{
    // A server that takes the connection and never greets is slow, not missing.
    CurlFailure f;
    // Reply and last command stay at their defaults, so the connected flag alone switches the
    // result.
    f.code = CURLE_OPERATION_TIMEDOUT;
    f.connected = true;
    QCOMPARE(winInetErrorFor(f), ERROR_INTERNET_TIMEOUT);
    f.connected = false;
    QCOMPARE(winInetErrorFor(f), ERROR_INTERNET_CANNOT_CONNECT);
}

void TestWinInet::messages_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("text");

    // Compared character for character, including the two blanks before the bracketed code.
    const QString refused = QStringLiteral(
        "La connessione è stata rifiutata dal server. E' possibile che siano collegati troppi utenti o che "
        "l'utente con il quale si tenta di collegarsi abbia già stabilito una connessione. Riprovare più tardi.  [12015]");
    // shown is both the expected return value and the number of boxes; 0 means no box at all.
    QTest::newRow("0 is no error") << 0 << 0 << 0 << QString();
    QTest::newRow("12007") << 12007 << 1 << int(MessageBox::Warning) << "Server non trovato. [12007]";
    QTest::newRow("12013") << 12013 << 1 << int(MessageBox::Warning) << "Utente sconosciuto. [12013]";
    QTest::newRow("12014") << 12014 << 1 << int(MessageBox::Warning) << "Password errata. [12014]";
    QTest::newRow("12015") << 12015 << 1 << int(MessageBox::Information) << refused;
    // The blanks before the bracketed code differ: 12007, 12013 and 12014 have one, the other
    // texts two, and these rows pin that down.
    QTest::newRow("12029 two blanks") << 12029 << 1 << int(MessageBox::Warning) << "Server non trovato.  [12029]";
    QTest::newRow("12030") << 12030 << 1 << int(MessageBox::Warning) << "Connessione interrrotta  [12030]";
    QTest::newRow("12031") << 12031 << 1 << int(MessageBox::Warning) << "Connessione interrrotta  [12031]";
    QTest::newRow("12110") << 12110 << 1 << int(MessageBox::Information)
                           << "E' ancora in corso un trasferimento da o verso il server. Operazione annullata.  [12110]";
    QTest::newRow("other WinINet error") << 12002 << 1 << int(MessageBox::Warning) << "Errore durante l'operazione.  [12002]";
    // 80, the number localErrors expects for EEXIST, has no text of its own and gets the generic
    // one with the number appended.
    QTest::newRow("file exists shares a bit") << 80 << 1 << int(MessageBox::Warning) << "Errore durante l'operazione.  [80]";
    // 18 and 2 (2 being the number for ENOENT in localErrors) and 65535 return 0 and show nothing,
    // exactly like 0.
    QTest::newRow("no more files is silent") << 18 << 0 << 0 << QString();
    QTest::newRow("file not found is silent") << 2 << 0 << 0 << QString();
    QTest::newRow("65535 is silent") << 65535 << 0 << 0 << QString();
}

void TestWinInet::messages()
{
    QFETCH(int, code);
    QFETCH(int, shown);
    QFETCH(int, icon);
    QFETCH(QString, text);

    // A context is passed on purpose so the last check can prove it never reaches the text.
    QCOMPARE(int(ReportWinInetError(code, QStringLiteral("server.example"))), shown);
    QCOMPARE(MessageBox::history().size(), qsizetype(shown));
    if (shown) {
        const auto& box = MessageBox::history().first();
        QCOMPARE(box.text, text);
        QCOMPARE(int(box.icon), icon);
        // Every box carries the title set in init and only an Ok button.
        QCOMPARE(box.title, QStringLiteral("Ordivo"));
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // The context is never shown.
        QVERIFY(!box.text.contains(QStringLiteral("server.example")));
    }
}

void TestWinInet::extendedErrorShowsTheServerAnswer()
{
    // Stores an FTP reply code with its text; ReportWinInetError shows it for 12003 before its own
    // message.
    setLastResponseInfo(550, QStringLiteral("Failed to open file."));
    QCOMPARE(int(ReportWinInetError(12003, QStringLiteral("ordivo/AB.cab"))), 1);
    const auto& h = MessageBox::history();
    // Two boxes appear although the call returns 1: first the stored reply, then the transfer
    // message.
    QCOMPARE(h.size(), qsizetype(2));
    // The reply box shows a leading blank, the code and the text, under a fixed title of its own
    // rather than the title set in init.
    QCOMPARE(h[0].text, QStringLiteral(" 550 Failed to open file."));
    QCOMPARE(h[0].title, QStringLiteral("Vazuzorov Client"));
    QCOMPARE(h[0].icon, MessageBox::Warning);
    QCOMPARE(h[1].text, QStringLiteral("Errore nel trasferimento del file. L'archivio è probabilmente in uso "
                                       "dall'applicazione. Riprovare fra qualche secondo."));
    QCOMPARE(h[1].title, QStringLiteral("Attenzione."));
    QCOMPARE(h[1].icon, MessageBox::Information);
    // 12003 shows both boxes but leaves the connection up.
    QCOMPARE(m_drops, 0);
}

void TestWinInet::dropsTheConnectionOnlyWhereGoingOnIsPointless_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("drops");
    // Rows are named after their code; each of these four calls the drop callback exactly once.
    for (int code : {12007, 12013, 12014, 12029})
        QTest::addRow("%d", code) << code << 1;
    // These, including 0 and the silent 18, never call it.
    for (int code : {0, 12002, 12003, 12015, 12030, 12031, 12110, 18})
        QTest::addRow("%d", code) << code << 0;
}

void TestWinInet::dropsTheConnectionOnlyWhereGoingOnIsPointless()
{
    QFETCH(int, code);
    QFETCH(int, drops);
    // An empty context is enough because only the callback count is checked.
    ReportWinInetError(code, {});
    QCOMPARE(m_drops, drops);
}

void TestWinInet::localErrors_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("expected");
    // EACCES and EROFS both give 5, and 0 stays 0.
    QTest::newRow("exists") << EEXIST << 80;
    QTest::newRow("missing") << ENOENT << 2;
    QTest::newRow("denied") << EACCES << 5;
    QTest::newRow("read-only medium") << EROFS << 5;
    QTest::newRow("full") << ENOSPC << 112;
    QTest::newRow("none") << 0 << 0;
}

void TestWinInet::localErrors()
{
    QFETCH(int, error);
    QFETCH(int, expected);
    // winErrorForErrno also returns long.
    QCOMPARE(winErrorForErrno(error), long(expected));
}

QTEST_MAIN(TestWinInet)
#include "tst_wininet.moc"
