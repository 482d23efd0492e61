// The consultation panel: browsing in the lookup dialog without confirming, and the colour
// consultation with price and sizes.
#include "ZoomFixture.h"

#include "FlatButton.h"
#include "ui/FlexGrid.h"
#include "shell/frmConsulta.h"
#include "ui/frmZoom.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

using namespace zoomtest;

namespace {

// Owns the panel under test, built on the fixture's Globali, then sizes and shows it before any
// test touches it. Clicks and focus checks need a window that has really appeared, so the
// constructor waits for it. If the window is not exposed in time, only a warning is printed and
// the test goes on.
struct Pannello
{
    frmConsulta pannello;
    explicit Pannello(Globali& g) : pannello(g)
    {
        pannello.resize(700, 380);
        pannello.show();
        if (!QTest::qWaitForWindowExposed(&pannello))
            qWarning("panel not shown");
    }
    // Finds a child of the panel by object name. It returns nullptr when no child of type T has
    // that name, so a renamed widget turns into a null pointer at the call site.
    template <typename T>
    T* w(const char* nome) { return pannello.findChild<T*>(QString::fromLatin1(nome)); }
};

// Holds what guarda's callback records from the lookup dialog. invia starts true, so a test's
// !invia check passes only when the callback actually found the send button hidden.
struct Visto
{
    bool aperto = false;
    bool invia = true;
    QString titolo;
    QString didascalia;
    QStringList codici;
};

// Notes what the dialog shows, then leaves it with Esc.
Visto* guarda()
{
    // Created on the heap because the lambda keeps only the pointer and fills the record later,
    // during the test's click, after guarda has returned. The caller takes ownership through a
    // unique_ptr.
    auto* v = new Visto;
    quandoAperto<frmZoom>([v](frmZoom* d) {
        v->aperto = true;
        // Whether the send button is showing tells a browse-only opening (hidden) apart from one
        // where a row can be sent back.
        v->invia = d->findChild<FlatButton*>(QStringLiteral("cmdInviaZoom"))->isVisible();
        auto* it = d->findChild<QLabel*>(QStringLiteral("lblTestata"));
        auto* en = d->findChild<QLabel*>(QStringLiteral("lblTestataIN"));
        // Only one of the two header labels is visible at a time, so the title is read from
        // whichever one is showing.
        v->titolo = it->isVisible() ? it->text() : en->text();
        auto* l2 = d->findChild<QLabel*>(QStringLiteral("Label2"));
        // A hidden caption is recorded as empty, which is what the browse-only tests expect.
        v->didascalia = l2->isVisible() ? l2->text() : QString();
        auto* grid = d->findChild<FlexGrid*>(QStringLiteral("flxGridZoom"));
        // Row 0 is left out, so codici holds the first column of rows 1 onwards only.
        for (int r = 1; r < grid->rows(); ++r)
            v->codici << grid->textMatrix(r, 0);
        // Nothing can be chosen here.
        QTest::keyClick(grid, Qt::Key_Return);
        // QVERIFY here returns from the lambda, not from the test, but a failure is still recorded
        // against the running test.
        QVERIFY(d->isVisible());
        QTest::keyClick(grid, Qt::Key_Escape);
        // Closing may need a few turns of the event loop, so the hidden state is polled instead of
        // checked once.
        QTRY_VERIFY(!d->isVisible());
    });
    return v;
}

// Sees every lookup dialog that is shown, closing it at once so that a faulty opening cannot hang.
struct ZoomVisti : QObject
{
    int aperti = 0;
    // The filter is installed on the application object, so a Show of any frmZoom is seen wherever
    // it is created. The destructor removes it again, so the filter lives only as long as this
    // stack object.
    ZoomVisti() { qApp->installEventFilter(this); }
    ~ZoomVisti() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Only Show events whose receiver is a frmZoom are counted. Every other event and object
        // passes through untouched.
        if (e->type() == QEvent::Show)
            if (auto* d = qobject_cast<frmZoom*>(o)) {
                ++aperti;
                // The reject is queued on a zero timer with the dialog as context rather than
                // called inside the Show handler. This lets the modal loop start first, and the
                // queued call is dropped if the dialog is destroyed before it runs.
                QTimer::singleShot(0, d, &QDialog::reject);
            }
        // Returning false lets the Show event still reach the dialog.
        return false;
    }
};

} // namespace

class TestConsulta : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Each test starts with an empty message-box history, so history() in a test holds only
        // the messages that test caused.
        MessageBox::autoAnswer(true);
        MessageBox::clearHistory();
    }

    void testiDelPannello()
    {
        Cartella c;
        Pannello p(c.g);
        QCOMPARE(p.pannello.objectName(), QStringLiteral("frmConsulta"));
        QCOMPARE(p.w<QGroupBox>("fraConsulta")->title(), QStringLiteral(" Consulta "));
        // The expected text is compared exactly as the panel shows it, misspelling included.
        QCOMPARE(p.w<FlatButton>("fltConsulta_Art")->text(), QStringLiteral("Aricoli"));
        // The colour-consultation price list starts filled with 0006, while the article box starts
        // empty.
        QCOMPARE(p.w<QLineEdit>("txtConsulta_ListinoxColore")->text(), QStringLiteral("0006"));
        QVERIFY(p.w<QLineEdit>("txtConsulta_ArtxCol")->text().isEmpty());
        QCOMPARE(p.w<QLabel>("Label49")->text(), QStringLiteral("-  Mostra colori per l'articolo inserito nella casella"));
    }

    void sfogliaSenzaConferma_data()
    {
        QTest::addColumn<QString>("pulsante");
        QTest::addColumn<QString>("titolo");
        QTest::addColumn<int>("righe");
        // The expected row counts are the rows the lookup grid holds from row 1 for the data set
        // up by Cartella.
        QTest::newRow("articles") << "fltConsulta_Art" << "   Articoli" << 3;
        QTest::newRow("customers") << "fltConsulta_Cli" << "   Clienti" << 6;
        QTest::newRow("price lists") << "fltConsulta_Lis" << "   Listino" << 2;
    }
    void sfogliaSenzaConferma()
    {
        QFETCH(QString, pulsante);
        QFETCH(QString, titolo);
        QFETCH(int, righe);
        Cartella c;
        Pannello p(c.g);
        // The watcher must be in place before the click, because the dialog opens and closes
        // inside the click.
        std::unique_ptr<Visto> v(guarda());
        QTest::mouseClick(p.pannello.findChild<FlatButton*>(pulsante), Qt::LeftButton);
        QVERIFY(v->aperto);
        // Browsing from the panel never offers the send button, and no message box may appear
        // along the way.
        QVERIFY(!v->invia);
        QCOMPARE(v->titolo, titolo);
        QCOMPARE(v->codici.size(), righe);
        QVERIFY(v->didascalia.isEmpty());
        QVERIFY(MessageBox::history().isEmpty());
    }

    void coloriSenzaArticolo()
    {
        Cartella c;
        Pannello p(c.g);
        // An article made only of spaces counts as no article: the panel shows a message instead
        // of the dialog.
        p.w<QLineEdit>("txtConsulta_ArtxCol")->setText(QStringLiteral("   "));
        // The dialog would be modal: the click returns only after it closed, so what the watcher
        // saw by then is all there is to see.
        ZoomVisti visti;
        QTest::mouseClick(p.w<FlatButton>("fltConsulta_Col"), Qt::LeftButton);
        QCOMPARE(visti.aperti, 0);
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history().constFirst().text, QStringLiteral("Inserire un articolo o modificare selezione."));
        // Focus returns to the article box after the message, so it is polled rather than checked
        // at once.
        QTRY_VERIFY(p.w<QLineEdit>("txtConsulta_ArtxCol")->hasFocus());
    }

    void coloriConPrezzoETaglie_data()
    {
        QTest::addColumn<QString>("lingua");
        QTest::addColumn<QString>("articolo");
        QTest::addColumn<QString>("listino");
        QTest::addColumn<QString>("didascalia");
        QTest::addColumn<QStringList>("codici");
        const QStringList tre{"001", "002", "003"};
        // Lower case and surrounding spaces in the article are normalised, so the caption shows
        // AB120. List 0006 gives a price of 120.50.
        QTest::newRow("lower case typed") << "IT" << " ab120 " << "0006"
                                          << "Art. AB120   Prezzo € 120.50  Taglie:  44 46 48 50" << tre;
        // The leading space in the list code is ignored; list 0007 prices the same article at
        // 100.00.
        QTest::newRow("other list") << "IT" << "AB120" << " 0007" << "Art. AB120   Prezzo € 100.00  Taglie:  44 46 48 50"
                                    << tre;
        // A list with no price for the article still opens the dialog and shows 0.00.
        QTest::newRow("no price in the list") << "IT" << "AB120" << "0099"
                                              << "Art. AB120   Prezzo € 0.00  Taglie:  44 46 48 50" << tre;
        // With no colours the caption ends in a single space before the no-sizes text, and the
        // grid has no rows after row 0.
        QTest::newRow("no colours, no sizes") << "IT" << "ZZ999" << "0006" << "Art. ZZ999   Prezzo € 0.00 Nessuna taglia"
                                              << QStringList{};
        QTest::newRow("english") << "IN" << "ab120" << "0006" << "Prod. AB120   Price € 120.50  Sizes:  44 46 48 50"
                                 << tre;
    }
    void coloriConPrezzoETaglie()
    {
        QFETCH(QString, lingua);
        QFETCH(QString, articolo);
        QFETCH(QString, listino);
        QFETCH(QString, didascalia);
        QFETCH(QStringList, codici);
        // The C locale fixes the decimal point in the expected prices, whatever the host's locale
        // is.
        QLocale::setDefault(QLocale::c());
        Cartella c;
        c.g.gLingua = lingua;
        Pannello p(c.g);
        p.w<QLineEdit>("txtConsulta_ArtxCol")->setText(articolo);
        p.w<QLineEdit>("txtConsulta_ListinoxColore")->setText(listino);
        std::unique_ptr<Visto> v(guarda());
        QTest::mouseClick(p.w<FlatButton>("fltConsulta_Col"), Qt::LeftButton);
        QVERIFY(v->aperto);
        QVERIFY(!v->invia);
        // The English title has no leading spaces, while the Italian one keeps three.
        QCOMPARE(v->titolo, lingua == QLatin1String("IN") ? QStringLiteral("Color") : QStringLiteral("   Colori"));
        QCOMPARE(v->didascalia, didascalia);
        QStringList visti = v->codici;
        // Sorting removes any dependence on the order in which the grid lists the colours.
        visti.sort();
        QCOMPARE(visti, codici);
        QVERIFY(MessageBox::history().isEmpty());
    }

    void invioNellArticoloComeIlPulsante()
    {
        Cartella c;
        Pannello p(c.g);
        auto* txt = p.w<QLineEdit>("txtConsulta_ArtxCol");
        txt->setText(QStringLiteral("AB120"));
        std::unique_ptr<Visto> v(guarda());
        // Return in the article box opens the same colour consultation as the button.
        QTest::keyClick(txt, Qt::Key_Return);
        QVERIFY(v->aperto);
        QVERIFY(v->didascalia.startsWith(QStringLiteral("Art. AB120   Prezzo € ")));
        QCOMPARE(v->codici.size(), 3);
        // What was typed stays for the next consultation.
        QCOMPARE(txt->text(), QStringLiteral("AB120"));
        // The price-list box also keeps its default value after the consultation.
        QCOMPARE(p.w<QLineEdit>("txtConsulta_ListinoxColore")->text(), QStringLiteral("0006"));
    }

    void esciNascondeIlPannello()
    {
        Cartella c;
        Pannello p(c.g);
        // The spy counts the panel's exit signal. Exactly one emission is expected per click,
        // along with the panel being hidden.
        QSignalSpy esci(&p.pannello, &frmConsulta::esciConsultazione);
        QTest::mouseClick(p.w<FlatButton>("fltConsulta_Esci"), Qt::LeftButton);
        QCOMPARE(esci.count(), 1);
        QVERIFY(!p.pannello.isVisible());
    }

    void schermate_data()
    {
        QTest::addColumn<QString>("lingua");
        QTest::newRow("it") << "IT";
        QTest::newRow("en") << "IN";
    }
    void schermate()
    {
        QFETCH(QString, lingua);
        Cartella c;
        c.g.gLingua = lingua;
        // Only the screenshot file name depends on this; IN maps to en, any other language to it.
        const QString suffisso = lingua == QLatin1String("IN") ? QStringLiteral("en") : QStringLiteral("it");
        Pannello p(c.g);
        QCOMPARE(p.w<FlatButton>("fltConsulta_Art")->text(),
                 lingua == QLatin1String("IN") ? QStringLiteral("Products") : QStringLiteral("Aricoli"));
        p.w<QLineEdit>("txtConsulta_ArtxCol")->setText(QStringLiteral("AB120"));
        // Screenshots go to the fixture's folder; a failed save fails the test.
        QVERIFY(p.pannello.grab().save(cartellaSchermate() + QStringLiteral("/consulta_") + suffisso + QStringLiteral(".png")));
        // The colour consultation as the agent sees it.
        quandoAperto<frmZoom>([suffisso](frmZoom* d) {
            // Grabbing happens while the dialog is open, then reject ends its modal loop so the
            // click below can return.
            QVERIFY(d->grab().save(cartellaSchermate() + QStringLiteral("/zoom_consulta_colori_") + suffisso
                                   + QStringLiteral(".png")));
            d->reject();
        });
        // The click opens the dialog, and the callback registered above takes the screenshot and
        // closes it.
        QTest::mouseClick(p.w<FlatButton>("fltConsulta_Col"), Qt::LeftButton);
    }
};

QTEST_MAIN(TestConsulta)
#include "tst_consulta.moc"
