// The settings panel: read-only and edit states, the lookups and their knock-ons, save and cancel.
#include "data/Ordini.h"
#include "shell/frmMenu.h"
#include "shell/frmSettaggi.h"
#include "tst_shell_ambiente.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The lookup answers by kind, as the master data would.
void rispondiPerTipo()
{
    // The answerer chooses the row by the opening's kind. A kind not in the table gets an empty
    // code and description from QHash::value's default.
    Ricerca::setRisponditore([](Globali& g, const Ricerca::Apertura& a) {
        // Being static, the table is built once and shared by every later lookup.
        static const QHash<QString, std::pair<QString, QString>> righe{
            {QStringLiteral("ditta"), {QStringLiteral("02"), QStringLiteral("BERTOLINI KIDS S.R.L.")}},
            {QStringLiteral("agente"), {QStringLiteral("101"), QStringLiteral("LUCA RINALDI")}},
            {QStringLiteral("stagione"), {QStringLiteral("AI27"), QStringLiteral("AUTUNNO/INVERNO 2027")}}};
        g.gValoreZoom = righe.value(a.kind).first;
        g.gDescrizioneZoom = righe.value(a.kind).second;
        return true;
    });
}

}

// The environment is held in a member so the helpers can reach it, and cleanup drops it after each
// test, so every test starts from a fresh data folder.
class TestSettaggi : public QObject
{
    Q_OBJECT

    std::unique_ptr<Ambiente> m_a;
    frmMenu* m_menu = nullptr;

    // Controls are looked up among the menu's children, which also covers those of the settings
    // panel.
    template <typename T = QWidget>
    T* w(const char* nome) { return trova<T>(m_menu, nome); }
    frmSettaggi* pannello() { return m_menu->settaggi(); }

    // apri builds a configured installation, runs the optional SQL, shows the menu and opens the
    // panel with flbSettaggi.
    void apri(const QString& preparazione = QString())
    {
        m_a = std::make_unique<Ambiente>();
        m_a->configurata();
        if (!preparazione.isEmpty())
            m_a->ordini(preparazione);
        m_menu = m_a->finestre->menu();
        m_menu->show();
        // The history is cleared before the click, so messages from opening the menu are not
        // counted by the tests.
        MessageBox::clearHistory();
        clic(w("flbSettaggi"));
        QVERIFY(pannello()->isVisible());
    }

    // riga reads the settings row straight from the orders file. It shows what was really saved,
    // whatever the panel displays.
    Settaggi riga() { return *leggiSettaggi(m_a->g.fileOrdini(), QStringLiteral("IT")); }

private slots:
    void cleanup()
    {
        m_a.reset();
        m_menu = nullptr;
    }

    // The panel opens read-only, filled from the settings. cmdModificaSettaggi enables the
    // lookups, options and first-number box, and keeps the prior company ("01") and first number
    // ("1") in copie.
    void letturaEModifica()
    {
        apri();
        // The panel holds the settings from the start.
        QCOMPARE(w<QLineEdit>("txtDitta")->text(), QStringLiteral("CONFEZIONI BERTOLINI S.P.A."));
        QCOMPARE(w<QLineEdit>("txtAgente")->text(), QStringLiteral("MARCO BELLINI"));
        QCOMPARE(w<QLineEdit>("txtStagione")->text(), QStringLiteral("PRIMAVERA/ESTATE 2027"));
        QVERIFY(w<QRadioButton>("Option3")->isChecked());
        QVERIFY(w<QCheckBox>("chkLingua_0")->isChecked());
        // Reading the settings again keeps the title strip's " - " between agent and season.
        QCOMPARE(w<QLabel>("lblDescAgente")->text(), QStringLiteral("MARCO BELLINI   -  "));
        QCOMPARE(w<QLabel>("lblStagione")->text(), QStringLiteral("PRIMAVERA/ESTATE 2027"));
        QVERIFY(w<QLabel>("lblStagione")->x() >= w<QLabel>("lblDescAgente")->x() + w<QLabel>("lblDescAgente")->width());
        QVERIFY(m_menu->pannello(QStringLiteral("frmMostraMenu"))->isVisible());
        for (const char* n : {"cmdDitta", "cmdAgente", "cmdStagione", "Option1", "chkCompattaAnagrafica", "chkLingua_1"})
            QVERIFY2(!w(n)->isEnabled(), n);
        QVERIFY(w<QLineEdit>("txtPrimoNumero")->isReadOnly());
        clic(w("cmdModificaSettaggi"));
        for (const char* n : {"cmdDitta", "cmdAgente", "cmdStagione", "Option1", "chkCompattaAnagrafica", "chkLingua_1"})
            QVERIFY2(w(n)->isEnabled(), n);
        QVERIFY(!w<QLineEdit>("txtPrimoNumero")->isReadOnly());
        QCOMPARE(m_menu->settaggi()->copie().gDittaPrec, QStringLiteral("01"));
        QCOMPARE(m_menu->settaggi()->copie().gPrimoNumeroPrec, QStringLiteral("1"));
    }

    // With gDitta cleared before editing, only the company lookup is enabled. Agent, season and
    // the options stay disabled.
    void modificaSenzaDitta()
    {
        apri();
        m_a->g.gDitta.clear();
        clic(w("cmdModificaSettaggi"));
        QVERIFY(w("cmdDitta")->isEnabled());
        for (const char* n : {"cmdAgente", "cmdStagione", "Option2", "chkNonCancellaSuServer", "chkLingua_0"})
            QVERIFY2(!w(n)->isEnabled(), n);
    }

    // A new company clears agent and season, both in Globali and in their boxes. It also disables
    // its own button and enables the agent lookup.
    void sceltaDittaSvuotaAgenteEStagione()
    {
        apri();
        rispondiPerTipo();
        clic(w("cmdModificaSettaggi"));
        clic(w("cmdDitta"));
        QCOMPARE(Ricerca::storia().last().titoloIt, QStringLiteral("  Ditta"));
        QCOMPARE(Ricerca::storia().last().titoloEn, QStringLiteral("Enterprise"));
        QCOMPARE(m_a->g.gDitta, QStringLiteral("02"));
        QCOMPARE(w<QLineEdit>("txtDitta")->text(), QStringLiteral("BERTOLINI KIDS S.R.L."));
        QVERIFY(m_a->g.gAgente.isEmpty());
        QVERIFY(m_a->g.gStagione.isEmpty());
        QVERIFY(w<QLineEdit>("txtAgente")->text().isEmpty());
        QVERIFY(w<QLineEdit>("txtStagione")->text().isEmpty());
        QVERIFY(w("cmdAgente")->isEnabled());
        QVERIFY(!w("cmdDitta")->isEnabled());
        QVERIFY(w("cmdStagione")->isEnabled()); // the season box had a value

        // Saving is refused until an agent and a season are chosen again.
        clic(w("cmdSalvaSettaggi"));
        QCOMPARE(testiMostrati().last(),
                 QStringLiteral("Prima di procedere al salvataggio delle impostazioni è necessario selezionare Agente valido"));
        QVERIFY(pannello()->isVisible());
        QCOMPARE(riga().ditta, QStringLiteral("01"));

        clic(w("cmdStagione"));
        QCOMPARE(testiMostrati().last(),
                 QStringLiteral("Prima di procedere alla selezione della Stagione è necessario selezionare Agente valido"));
        // A season lookup refused for lack of an agent moves the focus to the agent button.
        QCOMPARE(m_menu->focusWidget(), w("cmdAgente"));

        clic(w("cmdAgente"));
        QCOMPARE(m_a->g.gAgente, QStringLiteral("101"));
        QVERIFY(!w("cmdAgente")->isEnabled());
        QVERIFY(w("cmdStagione")->isEnabled());
        clic(w("cmdSalvaSettaggi"));
        QCOMPARE(testiMostrati().last(),
                 QStringLiteral("Prima di procedere al salvataggio delle impostazioni è necessario selezionare una Stagione valida"));
        clic(w("cmdStagione"));
        QCOMPARE(m_a->g.gStagione, QStringLiteral("AI27"));

        // Clearing here makes the final check see only the messages of the successful save.
        MessageBox::clearHistory();
        clic(w("cmdSalvaSettaggi"));
        QCOMPARE(testiMostrati(), QStringList{QStringLiteral("Riavviare Ordivo per rendere effettive le modifiche.")});
        QVERIFY(!pannello()->isVisible());
        const Settaggi s = riga();
        QCOMPARE(s.ditta, QStringLiteral("02"));
        QCOMPARE(s.agente, QStringLiteral("101"));
        QCOMPARE(s.stagione, QStringLiteral("AI27"));
        QCOMPARE(w<QLabel>("lblDescAgente")->text(), QStringLiteral("LUCA RINALDI   -  "));
        QCOMPARE(w<QLabel>("lblStagione")->text(), QStringLiteral("AUTUNNO/INVERNO 2027"));
    }

    // Cancelling, with no message, puts back the company, agent, season and first number held from
    // before editing. The compaction box is left as changed.
    void annullaRipristina()
    {
        apri();
        rispondiPerTipo();
        clic(w("cmdModificaSettaggi"));
        w<QCheckBox>("chkCompattaAnagrafica")->click();
        w<QLineEdit>("txtPrimoNumero")->setText(QStringLiteral("77"));
        clic(w("cmdDitta"));
        clic(w("cmdAnnullaSettaggi"));
        QVERIFY(MessageBox::history().isEmpty());
        QCOMPARE(m_a->g.gDitta, QStringLiteral("01"));
        QCOMPARE(m_a->g.gAgente, QStringLiteral("001"));
        QCOMPARE(m_a->g.gStagione, QStringLiteral("PE27"));
        QCOMPARE(w<QLineEdit>("txtPrimoNumero")->text(), QStringLiteral("1"));
        // The options stay as changed, and that is what the update run reads.
        QVERIFY(m_menu->compattaAnagrafica());
        QVERIFY(!pannello()->isVisible());
        QVERIFY(m_menu->pannello(QStringLiteral("frmMostraMenu"))->isVisible());
        // Nothing was written.
        QCOMPARE(riga().ditta, QStringLiteral("01"));
        QVERIFY(!riga().compattaAnagrafica);
    }

    // With settings missing and no prior copies, cancel is refused and the panel stays. The
    // message depends on whether gAgente is still set.
    void annullaSenzaImpostazioni()
    {
        apri();
        m_a->g.gSettaggiMancanti = true;
        m_menu->settaggi()->copie().gDittaPrec.clear();
        m_menu->settaggi()->copie().gAgentePrec.clear();
        m_menu->settaggi()->copie().gStagionePrec.clear();
        clic(w("cmdAnnullaSettaggi"));
        QCOMPARE(testiMostrati(), QStringList{QStringLiteral("E' necessario salvare le impostazioni per proseguire")});
        QVERIFY(pannello()->isVisible());
        MessageBox::clearHistory();
        m_a->g.gAgente.clear();
        clic(w("cmdAnnullaSettaggi"));
        QCOMPARE(testiMostrati(), QStringList{QStringLiteral("E' necessario selezionare un'agente")});
    }

    // Saving without editing writes back the values read, including the three set directly in the
    // database.
    void salvaSenzaModifiche()
    {
        apri(QStringLiteral("UPDATE settaggi SET num_primo_ordine=250, chkNonCancellaSuServer=1, tipoaggiornamento='O'"));
        clic(w("cmdSalvaSettaggi"));
        QCOMPARE(testiMostrati(), QStringList{QStringLiteral("Riavviare Ordivo per rendere effettive le modifiche.")});
        const Settaggi s = riga();
        QCOMPARE(s.ditta, QStringLiteral("01"));
        QCOMPARE(s.agente, QStringLiteral("001"));
        QCOMPARE(s.numPrimoOrdine, QStringLiteral("250"));
        QVERIFY(s.nonCancellaSuServer);
        QCOMPARE(s.tipoAggiornamento, QStringLiteral("O"));
        QCOMPARE(s.lingua, QStringLiteral("IT"));
    }

    // Only 1..999999 is saved; anything else is refused with its message and nothing is written.
    void primoNumero_data()
    {
        // salvato is what the row must hold afterwards, and an empty value means refusal.
        // Surrounding blanks are trimmed, and the language decides which refusal text appears.
        QTest::addColumn<QString>("lingua");
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("salvato"); // empty: refused
        QTest::newRow("lowest") << "IT" << "1" << "1";
        QTest::newRow("highest, blanks around") << "IT" << " 999999 " << "999999";
        QTest::newRow("twenty digits") << "IT" << "99999999999999999999" << "";
        QTest::newRow("negative") << "IT" << "-3" << "";
        QTest::newRow("seven digits") << "IN" << "1000000" << "";
        QTest::newRow("zero") << "IN" << "0" << "";
        QTest::newRow("empty") << "IN" << "" << "";
        QTest::newRow("letters") << "IT" << "12ab" << "";
    }
    // The box is emptied and filled through key events. The comparison shows it accepted every
    // character, so any refusal comes from saving, not from the box.
    void primoNumero()
    {
        QFETCH(QString, lingua);
        QFETCH(QString, testo);
        QFETCH(QString, salvato);
        apri(QStringLiteral("UPDATE settaggi SET num_primo_ordine=250"));
        m_a->g.gLingua = lingua;
        clic(w("cmdModificaSettaggi"));
        auto* box = w<QLineEdit>("txtPrimoNumero");
        box->setFocus();
        QTest::keySequence(box, QKeySequence::SelectAll);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, testo);
        QCOMPARE(box->text(), testo);
        clic(w("cmdSalvaSettaggi"));
        if (salvato.isEmpty()) {
            QCOMPARE(testiMostrati(), QStringList{lingua == QLatin1String("IN")
                                                      ? QStringLiteral("The first order number must be a whole number from 1 to 999999.")
                                                      : QStringLiteral("Il numero di partenza ordine deve essere un numero intero da 1 a 999999.")});
            QVERIFY(pannello()->isVisible());
            QCOMPARE(riga().numPrimoOrdine, QStringLiteral("250"));
        } else {
            // An accepted value produces only the restart notice, and the panel closes.
            QCOMPARE(testiMostrati().size(), 1); // the restart notice
            QVERIFY(!pannello()->isVisible());
            QCOMPARE(riga().numPrimoOrdine, salvato);
        }
    }

    // An unknown tipoaggiornamento 'X' checks none of the three options, and the menu reports "E".
    // Saving stores "E".
    void linguaETipo()
    {
        apri(QStringLiteral("UPDATE settaggi SET tipoaggiornamento='X'"));
        for (const char* n : {"Option1", "Option2", "Option3"})
            QVERIFY2(!w<QRadioButton>(n)->isChecked(), n);
        QCOMPARE(m_menu->tipoAggiornamento(), QStringLiteral("E"));
        clic(w("cmdModificaSettaggi"));
        // The pair acts as one choice; unchecking leaves both clear.
        w<QCheckBox>("chkLingua_1")->click();
        QVERIFY(w<QCheckBox>("chkLingua_1")->isChecked());
        QVERIFY(!w<QCheckBox>("chkLingua_0")->isChecked());
        w<QCheckBox>("chkLingua_1")->click();
        QVERIFY(!w<QCheckBox>("chkLingua_0")->isChecked());
        QVERIFY(!w<QCheckBox>("chkLingua_1")->isChecked());
        clic(w("cmdSalvaSettaggi"));
        // The restart notice speaks the language in force before the change.
        QCOMPARE(testiMostrati(), QStringList{QStringLiteral("Riavviare Ordivo per rendere effettive le modifiche.")});
        // The language saved is "IN" even though the second click left both boxes clear.
        QCOMPARE(riga().lingua, QStringLiteral("IN"));
        QCOMPARE(riga().tipoAggiornamento, QStringLiteral("E"));
    }

    // The table is renamed after the panel has loaded, so only the write can fail. The result is
    // one critical box and the panel left open.
    void salvataggioFallito()
    {
        apri();
        // A database that lost its settings table: the save must say it failed, not ask for a restart.
        m_a->ordini(QStringLiteral("ALTER TABLE settaggi RENAME TO settaggi_vecchi"));
        clic(w("cmdSalvaSettaggi"));
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history().first().icon, MessageBox::Critical);
        QVERIFY(!testiMostrati().contains(QStringLiteral("Riavviare Ordivo per rendere effettive le modifiche.")));
        QVERIFY(pannello()->isVisible());
    }

    // Command2 asks to confirm, compacts and reports the end. No _BU copy is left, and the order
    // row survives.
    void recuperoSpazio()
    {
        apri();
        m_a->ordini(QStringLiteral("INSERT INTO ORDNETT (NETT_RIFORDINE) VALUES ('000007')"));
        clic(w("Command2"));
        QCOMPARE(testiMostrati(), (QStringList{QStringLiteral("Premere OK per avvio operazioni"),
                                               QStringLiteral("Operazione terminata!")}));
        QVERIFY(!QFileInfo::exists(m_a->g.fileOrdini() + QStringLiteral("_BU")));
        QCOMPARE(m_a->valoreOrdini(QStringLiteral("SELECT NETT_RIFORDINE FROM ORDNETT")).toString(),
                 QStringLiteral("000007"));
    }

    // On a broken file the second box is critical. The file keeps its exact bytes and no _BU copy
    // is left.
    void recuperoSpazioFallito()
    {
        apri();
        QFile f(m_a->g.fileOrdini());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a database");
        f.close();
        clic(w("Command2"));
        QCOMPARE(MessageBox::history().size(), 2);
        QCOMPARE(MessageBox::history().last().icon, MessageBox::Critical);
        QVERIFY(MessageBox::history().last().text.startsWith(QStringLiteral("Recupero spazio non riuscito")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("not a database"));
        QVERIFY(!QFileInfo::exists(m_a->g.fileOrdini() + QStringLiteral("_BU")));
    }
};

QTEST_MAIN(TestSettaggi)
#include "tst_shell_settaggi.moc"
