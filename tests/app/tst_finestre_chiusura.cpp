// Windows closed by the window manager do what their own exit does, the program never lingers
// with no visible window, and the main window after a first run speaks one language throughout.
#include "ui/Lingua.h"
#include "shell/frmMenu.h"
#include "tst_shell_ambiente.h"

#include <QPointer>
#include <QWindow>

namespace {

// What the window manager's close button (or Alt+F4) does: a close asked of the native window.
void chiudiDalGestore(QWidget* finestra)
{
    QVERIFY(finestra && finestra->isVisible());
    QWindow* nativa = finestra->windowHandle();
    QVERIFY(nativa);
    nativa->close();
    assesta();
}

struct Etichettato
{
    QString nome;
    int tag = 0;
    QString testo;
};

// Every control of the window that carries an entry number, in the window's own order.
QVector<Etichettato> etichettati(QWidget* finestra)
{
    QVector<Etichettato> out;
    QList<QWidget*> tutti{finestra};
    tutti += finestra->findChildren<QWidget*>();
    for (QWidget* w : tutti) {
        bool ok = false;
        const int tag = w->property("Tag").toString().trimmed().toInt(&ok);
        if (ok)
            out.append({w->objectName(), tag, testoMostrato(w)});
    }
    return out;
}

} // namespace

class TestChiusura : public QObject
{
    Q_OBJECT

private slots:
    // The archive and the update window: closed by the window manager, they go back to the main
    // window exactly as their exit buttons do; the program goes on.
    void altraFinestraChiusaDalGestore_data()
    {
        QTest::addColumn<QString>("bottone");
        QTest::addColumn<QString>("finestra");
        QTest::addColumn<QString>("lingua");
        QTest::newRow("archive") << "flbMostra" << "frmVisualizzaOrd" << "IT";
        QTest::newRow("statistics") << "flbStatistiche" << "frmVisualizzaOrd" << "IN";
        QTest::newRow("update") << "flbAggiorna" << "frmAggiorna" << "IT";
        QTest::newRow("backup") << "flbBackup" << "frmAggiorna" << "IN";
    }
    void altraFinestraChiusaDalGestore()
    {
        QFETCH(QString, bottone);
        QFETCH(QString, finestra);
        QFETCH(QString, lingua);
        Ambiente a;
        a.configurata(lingua);
        const QPointer<frmMenu> menu = a.finestre->menu();
        menu->show();
        clic(trova(menu, bottone.toLatin1().constData()));
        QPointer<QWidget> altra = a.finestre->caricata(finestra);
        QVERIFY(altra && altra->isVisible());
        QVERIFY(!menu->isVisible());

        chiudiDalGestore(altra);
        QVERIFY(!a.finito);
        QVERIFY(menu && menu->isVisible());
        QVERIFY(altra && !altra->isVisible());

        // And again: the window still opens and leaves the same way.
        clic(trova(menu, bottone.toLatin1().constData()));
        altra = a.finestre->caricata(finestra);
        QVERIFY(altra && altra->isVisible());
        chiudiDalGestore(altra);
        QVERIFY(!a.finito);
        QVERIFY(menu && menu->isVisible());
        // The empty archive says so each time it opens; nothing else is asked or told.
        for (const auto& m : MessageBox::history())
            QCOMPARE(m.text, lingua == QLatin1String("IN") ? QStringLiteral("No order found") : QStringLiteral("Nessun ordine trovato"));
    }

    // Esc leaves the archive, the statistics and the update window as their "Esci" does.
    void escComeEsci_data() { altraFinestraChiusaDalGestore_data(); }
    void escComeEsci()
    {
        QFETCH(QString, bottone);
        QFETCH(QString, finestra);
        QFETCH(QString, lingua);
        Ambiente a;
        a.configurata(lingua);
        const QPointer<frmMenu> menu = a.finestre->menu();
        menu->show();
        clic(trova(menu, bottone.toLatin1().constData()));
        QPointer<QWidget> altra = a.finestre->caricata(finestra);
        QVERIFY(altra && altra->isVisible());
        altra->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(altra));
        QWidget* dove = QApplication::focusWidget() ? QApplication::focusWidget() : altra.data();
        QTest::keyClick(dove, Qt::Key_Escape);
        assesta();
        QVERIFY(!a.finito);
        QVERIFY(altra && !altra->isVisible());
        QVERIFY(menu && menu->isVisible());
    }

    // The main window closed by the window manager ends the program like its "Esci", whatever
    // panel is in front and whatever hidden windows the English texts loaded.
    void menuChiusoDalGestore_data()
    {
        QTest::addColumn<QString>("pannello");
        QTest::addColumn<QString>("lingua");
        for (const char* lingua : {"IT", "IN"}) {
            QTest::addRow("menu %s", lingua) << "" << lingua;
            QTest::addRow("settings %s", lingua) << "flbSettaggi" << lingua;
            QTest::addRow("consultation %s", lingua) << "flbConsulta" << lingua;
        }
    }
    void menuChiusoDalGestore()
    {
        QFETCH(QString, pannello);
        QFETCH(QString, lingua);
        Ambiente a;
        a.configurata(lingua);
        frmMenu* menu = a.finestre->menu();
        menu->show();
        if (!pannello.isEmpty())
            clic(trova(menu, pannello.toLatin1().constData()));
        chiudiDalGestore(menu);
        for (const char* nome : {"frmMenu", "frmVisualizzaOrd", "frmAggiorna", "frmInstall", "frmZoom"})
            QVERIFY2(!a.finestre->caricata(QString::fromLatin1(nome)), nome);
        QVERIFY(a.finito);
    }

    // The first-run window closed by the window manager ends the program like its "Esci".
    void installChiusoDalGestore()
    {
        Ambiente a;
        a.finestre->menu();
        QWidget* install = a.finestre->caricata(QStringLiteral("frmInstall"));
        chiudiDalGestore(install);
        QVERIFY(!a.finestre->caricata(QStringLiteral("frmMenu")));
        QVERIFY(!a.finestre->caricata(QStringLiteral("frmInstall")));
        QVERIFY(a.finito);
    }

    // After the first run the main window shows every tagged control in the stored language,
    // whatever language the first-run window was switched to.
    void linguaDopoPrimoAvvio_data()
    {
        QTest::addColumn<bool>("installInglese");
        QTest::addColumn<QString>("salvata");
        QTest::newRow("Italian install, IT stored") << false << "IT";
        QTest::newRow("English install, IT stored") << true << "IT";
        QTest::newRow("English install, IN stored") << true << "IN";
        QTest::newRow("Italian install, IN stored") << false << "IN";
    }
    void linguaDopoPrimoAvvio()
    {
        QFETCH(bool, installInglese);
        QFETCH(QString, salvata);

        // The design texts, from a main window that never saw English.
        QVector<Etichettato> italiani;
        {
            Ambiente rif;
            rif.configurata(QStringLiteral("IT"));
            italiani = etichettati(rif.finestre->menu());
        }
        QVERIFY2(italiani.size() > 30, qPrintable(QString::number(italiani.size())));

        Ambiente a;
        a.ordini(QStringLiteral("UPDATE settaggi SET Lingua=?1"), {salvata});
        a.finestre->menu();
        QWidget* install = a.finestre->caricata(QStringLiteral("frmInstall"));
        QVERIFY(install && install->isVisible());
        if (installInglese)
            clic(trova(install, "cmdLingua"));
        rispondi(QStringLiteral("001"), QStringLiteral("MARCO BELLINI"));
        clic(trova(install, "cmdAgente"));
        clic(trova(install, "cmdContinua"));
        assesta();
        auto* menu = qobject_cast<frmMenu*>(a.finestre->caricata(QStringLiteral("frmMenu")));
        QVERIFY(menu && menu->isVisible());
        QCOMPARE(a.g.gLingua, salvata);

        const QVector<Etichettato> visti = etichettati(menu);
        QCOMPARE(visti.size(), italiani.size());
        const bool inglese = salvata == QLatin1String("IN");
        for (qsizetype i = 0; i < visti.size(); ++i) {
            QCOMPARE(visti[i].nome, italiani[i].nome);
            const QString atteso = inglese ? testoInglese(visti[i].tag) : italiani[i].testo;
            QVERIFY2(visti[i].testo == atteso,
                     qPrintable(QStringLiteral("%1 shows \"%2\", expected \"%3\"").arg(visti[i].nome, visti[i].testo, atteso)));
        }
    }
};

QTEST_MAIN(TestChiusura)
#include "tst_finestre_chiusura.moc"
