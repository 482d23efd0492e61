// The command line's sink: log lines on standard output, messages and questions on standard
// error, every question answered yes; and an update run that reports through it, with no message
// box involved.
#include "SyncFixture.h"

#include "ui/MessageBox.h"
#include "sync/Aggiornamento.h"
#include "sync/AggiornamentoRiga.h"

#include <cstdio>

using namespace syncfixture;

namespace {

// A FILE* whose text can be read back.
class FileProva
{
public:
    FileProva() : m_f(std::tmpfile()) {}
    ~FileProva()
    {
        if (m_f)
            std::fclose(m_f);
    }
    FileProva(const FileProva&) = delete;
    FileProva& operator=(const FileProva&) = delete;
    std::FILE* get() const { return m_f; }
    QString testo() const
    {
        std::fflush(m_f);
        std::rewind(m_f);
        QByteArray b;
        char buf[4096];
        while (const size_t n = std::fread(buf, 1, sizeof buf, m_f))
            b.append(buf, qsizetype(n));
        return QString::fromUtf8(b);
    }

private:
    std::FILE* m_f;
};

} // namespace

class TestSegnalazioni : public QObject
{
    Q_OBJECT

private slots:
    void rigaDiComando_data()
    {
        QTest::addColumn<int>("pulsanti");
        QTest::addColumn<bool>("siPredefinito");
        QTest::newRow("OK/Cancel, OK by default") << int(SegnalazioniSync::Pulsanti::OkAnnulla) << true;
        QTest::newRow("OK/Cancel, Cancel by default") << int(SegnalazioniSync::Pulsanti::OkAnnulla) << false;
        QTest::newRow("Yes/No, No by default") << int(SegnalazioniSync::Pulsanti::SiNo) << false;
    }
    void rigaDiComando()
    {
        QFETCH(int, pulsanti);
        QFETCH(bool, siPredefinito);
        FileProva out, err;
        SegnalazioniRiga s(out.get(), err.get());
        s.riga(QStringLiteral("Inizio aggiornamento."));
        s.messaggio(SegnalazioniSync::Icona::Avviso, QStringLiteral("Ordivo"), QStringLiteral("Server non trovato. [12007]"));
        // Nobody answers on the command line: the question is printed and taken as yes.
        QVERIFY(s.domanda(SegnalazioniSync::Icona::Domanda, QStringLiteral("Attenzione"), QStringLiteral("Continuare? è così"),
                          SegnalazioniSync::Pulsanti(pulsanti), siPredefinito));
        s.riga(QStringLiteral("AGGIORNAMENTO COMPLETATO!"));
        QCOMPARE(out.testo(), QStringLiteral("Inizio aggiornamento.\nAGGIORNAMENTO COMPLETATO!\n"));
        QCOMPARE(err.testo(), QStringLiteral("[Ordivo] Server non trovato. [12007]\n[Attenzione] Continuare? è così\n"));
    }

    // A run refused by its settings reports through the sink it was given: the reasons as log lines
    // and once as a message, no box shown.
    void esecuzioneRiferisceAlSink()
    {
        QTemporaryDir tmp;
        const QString dir = nuovaCartella(tmp);
        QSettings(dir + QStringLiteral("/ordivo.ini"), QSettings::IniFormat).setValue(QStringLiteral("Update/FtpPort"), 70000);
        MessageBox::clearHistory();
        MessageBox::autoAnswer(true);
        FileProva out, err;
        SegnalazioniRiga s(out.get(), err.get());
        Aggiornamento run(dir, QStringLiteral("01"), false, ServerAggiornamento::leggi(dir), OpzioniAggiornamento{}, s);
        QVERIFY(!run.esegui());
        MessageBox::autoAnswer(false);
        QVERIFY(MessageBox::history().isEmpty());
        const QString riga = QStringLiteral("ordivo.ini: [Update] FtpPort=70000 non è accettato");
        QVERIFY2(out.testo().startsWith(riga), qPrintable(out.testo()));
        QVERIFY2(err.testo().startsWith(QStringLiteral("[Ordivo] ") + riga), qPrintable(err.testo()));
    }
};

QTEST_MAIN(TestSegnalazioni)
#include "tst_segnalazioni.moc"
