// Every text shows whole: three-digit quantities and long size names in the rows grid, and the
// captions of every window, measured from what the widgets really draw, at scale 1, 1.5 and 2.
#include "OrdineFixture.h"
#include "TestoDisegnato.h"
#include "data/CopiaLavoro.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QProcess>
#include <QMenu>
#include <QScrollBar>

using namespace ordinetest;

namespace {

// A jacket in seven sizes up to "XXXL", for the rows grid.
const char* kTaglieLunghe = R"SQL(
INSERT INTO Taglie (DITTA, TIPOTAG, DESCRIZIONE, TAGLIA1, TAGLIA2, TAGLIA3, TAGLIA4, TAGLIA5, TAGLIA6, TAGLIA7)
    VALUES ('01', 'TL', 'Lettere', 'XS', 'S', 'M', 'L', 'XL', 'XXL', 'XXXL');
INSERT INTO articoli (articolo, descrizione, famiglia, ditta, stagione, TipoTaglia)
    VALUES ('GB700', 'Giubbotto imbottito', 'Giacche', '01', 'PE27', 'TL');
INSERT INTO Listini (Listino, Descrizione, stagione, ditta, articolo, PrezzoEuro)
    VALUES ('0006', 'Listino base', 'PE27', '01', 'GB700', 1234.5);
INSERT INTO Colori (colore, "desc", Articolo, Ditta) VALUES ('000001', 'Nero', 'GB700', '01');
INSERT INTO VariantiTessuti (IdVariante, IdArticolo, IdDitta, IdStagione) VALUES ('000001', 'GB700', '01', 'PE27');
)SQL";

QString scala()
{
    const QString s = qEnvironmentVariable("QT_SCALE_FACTOR");
    return s.isEmpty() ? QStringLiteral("1") : s;
}

QString descrivi(const QRectF& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x(), 0, 'f', 1).arg(r.y(), 0, 'f', 1).arg(r.width(), 0, 'f', 1).arg(r.height(), 0, 'f', 1);
}

// The text runs a widget draws itself (its children not), in the window's coordinates.
struct Scritta
{
    QWidget* w;
    QString testo;
    QRectF riquadro;
};

bool mostrato(QWidget* w)
{
    return w->isVisible() && w->width() > 0 && w->height() > 0;
}

// A panel in front hides what lies under it: the widget on top at `punto` belongs to another
// branch whose root is a container (a panel with controls) or paints its own ground.
bool coperto(QWidget* w, QWidget* finestra, const QPoint& punto)
{
    QWidget* sopra = finestra->childAt(punto);
    if (!sopra || sopra == w || w->isAncestorOf(sopra) || sopra->isAncestorOf(w))
        return false;
    QWidget* ramo = sopra;
    while (ramo->parentWidget() && !ramo->parentWidget()->isAncestorOf(w))
        ramo = ramo->parentWidget();
    return ramo->autoFillBackground() || !ramo->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty();
}

// Texts that an agent reads in the window: cut, elided or lying over another text are problems.
QStringList problemiDiTesto(QWidget* finestra)
{
    QStringList problemi;
    QVector<Scritta> tutte;
    QList<QWidget*> widgets{finestra};
    widgets += finestra->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (!mostrato(w))
            continue;
        const bool conTesto = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)
                              || qobject_cast<FlatButton*>(w) || qobject_cast<QGroupBox*>(w);
        if (!conTesto)
            continue;
        TestoDisegnato::Dispositivo d(w->size(), w->devicePixelRatioF(), w->logicalDpiX(), w->logicalDpiY());
        w->render(&d, QPoint(), QRegion(), QWidget::RenderFlags());
        const QRectF dentro = QRectF(QPointF(0, 0), QSizeF(w->size())).adjusted(-1, -2, 1, 2);
        for (const TestoDisegnato::Pezzo& p : d.pezzi()) {
            if (p.testo.trimmed().isEmpty())
                continue;
            const QString chi = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
            if (p.testo.contains(QChar(0x2026)))
                problemi << QStringLiteral("%1: \"%2\" elided").arg(chi, p.testo);
            // A box's own text scrolls inside it; a caption must fit.
            if (!qobject_cast<QLineEdit*>(w) && !dentro.contains(p.riquadro))
                problemi << QStringLiteral("%1: \"%2\" drawn at %3, outside %4x%5")
                                .arg(chi, p.testo, descrivi(p.riquadro)).arg(w->width()).arg(w->height());
            // Only what is seen counts: a text under an opaque panel in front is not read.
            const QRect visto = w->visibleRegion().boundingRect().intersected(p.riquadro.toAlignedRect());
            if (visto.isEmpty())
                continue;
            const QPointF o = w->mapTo(finestra, QPoint(0, 0));
            const QRectF inFinestra = QRectF(visto).translated(o);
            if (coperto(w, finestra, inFinestra.center().toPoint()))
                continue;
            tutte.append({w, p.testo, inFinestra});
        }
    }
    for (qsizetype i = 0; i < tutte.size(); ++i)
        for (qsizetype j = i + 1; j < tutte.size(); ++j) {
            const Scritta& a = tutte[i];
            const Scritta& b = tutte[j];
            if (a.w == b.w || a.w->isAncestorOf(b.w) || b.w->isAncestorOf(a.w))
                continue;
            // Glyph boxes carry the font's leading: only a real overlap counts.
            const QRectF x = a.riquadro.adjusted(1, 2, -1, -2).intersected(b.riquadro.adjusted(1, 2, -1, -2));
            if (!x.isEmpty() && x.width() * x.height() > 4)
                problemi << QStringLiteral("\"%1\" (%2) overlaps \"%3\" (%4)")
                                .arg(a.testo, a.w->objectName(), b.testo, b.w->objectName());
        }
    return problemi;
}

} // namespace

class TestLeggibilita : public QObject
{
    Q_OBJECT

    static void allaGriglia(Ambiente& a)
    {
        a.ordine->nuovoOrdine();
        for (const char* tipo : {"consegna", "clienti", "listino"})
            a.ordine->apriRicerca(QString::fromLatin1(tipo));
        QTest::mouseClick(a.ordine->cmdOrdine, Qt::LeftButton);
        QTRY_VERIFY(a.griglia()->isVisible());
        a.griglia()->setFocus();
        QTRY_COMPARE(fuoco(), static_cast<QWidget*>(a.griglia()));
    }

    static void riga(const QString& articolo, const QString& colore, const QStringList& quantita)
    {
        digita(articolo);
        tasto(Qt::Key_Tab);
        digita(colore);
        tasto(Qt::Key_Tab);
        for (int i = 0; i < quantita.size(); ++i) {
            digita(quantita[i]);
            tasto(i + 1 < quantita.size() ? Qt::Key_Tab : Qt::Key_Return);
        }
    }

    // Rows with three-digit quantities under the seven letter sizes, typed as an agent does.
    static void righeLunghe(Ambiente& a)
    {
        Database(a.g.fileAnagrafica()).executeScript(QString::fromLatin1(kTaglieLunghe));
        allaGriglia(a);
        riga(QStringLiteral("gb700"), QStringLiteral("1"),
             {QStringLiteral("120"), QStringLiteral("888"), QStringLiteral("999"), QStringLiteral("100"),
              QStringLiteral("444"), QStringLiteral("888"), QStringLiteral("777")});
        riga(QStringLiteral("gb700"), QStringLiteral("1"), {QStringLiteral("8"), QStringLiteral("88"), QStringLiteral("808")});
        QVERIFY2(MessageBox::history().isEmpty(), qPrintable(messaggi().join('\n')));
        // A row in view again, its sizes in the strips.
        a.griglia()->vaiA(0, colPrimaTaglia + 1);
        QCOMPARE(a.corpo()->nomeTaglia(8), QStringLiteral("XXXL"));
    }

    // Each non-empty cell of the size, total and price columns draws its text once, whole, inside
    // the cell; each size name of the strips likewise inside its heading.
    static void controllaRighe(Ambiente& a)
    {
        GrigliaRighe* g = a.griglia();
        QCoreApplication::processEvents();
        const QVector<TestoDisegnato::Pezzo> pezzi = TestoDisegnato::di(g->viewport());
        int misurate = 0;
        for (int r = 0; r < a.corpo()->modello()->righeDati(); ++r)
            for (int c = colPrimaTaglia; c <= colPrezzo; ++c) {
                if (g->isColumnHidden(c))
                    continue;
                const QString atteso = g->model()->index(r, c).data().toString();
                if (atteso.isEmpty())
                    continue;
                const QRectF cella = g->visualRect(g->model()->index(r, c));
                bool trovato = false;
                for (const TestoDisegnato::Pezzo& p : pezzi) {
                    if (!cella.contains(p.riquadro.center()))
                        continue;
                    QCOMPARE(p.testo, atteso);
                    QVERIFY2(p.riquadro.left() >= cella.left() - 0.01 && p.riquadro.right() <= cella.right() + 1.01,
                             qPrintable(QStringLiteral("scale %1: \"%2\" at %3 in cell %4").arg(scala(), atteso, descrivi(p.riquadro), descrivi(cella))));
                    // A font still read at arm's length.
                    QVERIFY2(p.font.pointSizeF() >= 7 || p.font.pixelSize() >= 9, qPrintable(atteso));
                    trovato = true;
                }
                QVERIFY2(trovato, qPrintable(QStringLiteral("scale %1: \"%2\" not drawn in row %3 column %4").arg(scala(), atteso).arg(r).arg(c)));
                ++misurate;
            }
        QVERIFY(misurate >= 12);

        for (FlexGrid* s : {a.corpo()->flxGrid, a.corpo()->flxGridSotto}) {
            QHeaderView* h = s->horizontalHeader();
            const QVector<TestoDisegnato::Pezzo> testa = TestoDisegnato::di(h->viewport());
            for (int c = 2; c <= 8; ++c) {
                const QString nome = s->textMatrix(0, c);
                const QRectF sezione(h->sectionViewportPosition(c), 0, h->sectionSize(c), h->height());
                bool trovato = false;
                for (const TestoDisegnato::Pezzo& p : testa) {
                    if (!sezione.contains(p.riquadro.center()))
                        continue;
                    QCOMPARE(p.testo, nome);
                    QVERIFY2(p.riquadro.left() >= sezione.left() - 0.01 && p.riquadro.right() <= sezione.right() + 0.01,
                             qPrintable(QStringLiteral("scale %1: \"%2\" at %3 in %4").arg(scala(), nome, descrivi(p.riquadro), descrivi(sezione))));
                    trovato = true;
                }
                QVERIFY2(trovato, qPrintable(QStringLiteral("scale %1: size \"%2\" not drawn").arg(scala(), nome)));
            }
        }
        // Every size column keeps its 420 twips (28 pixels) at every scale: the captions and
        // quantities were made to fit that width, not the column widened to fit them.
        const int quantita = qRound(420 / 15.0);
        for (int c = colPrimaTaglia; c <= colUltimaTaglia; ++c)
            QCOMPARE(g->columnWidth(c), quantita);
    }

    // Runs this program again under another scale factor, for the functions given.
    static void aScala(const QString& fattore, const QStringList& funzioni)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), fattore);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(), funzioni);
        QVERIFY(p.waitForFinished(240000));
        const QString uscita = QString::fromLocal8Bit(p.readAll());
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(uscita.right(4000)));
    }

private slots:
    void init()
    {
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    }

    void righeIntere_data()
    {
        QTest::addColumn<QString>("lingua");
        QTest::newRow("it") << "IT";
        QTest::newRow("en") << "IN";
    }
    void righeIntere()
    {
        QFETCH(QString, lingua);
        Ambiente a(lingua);
        righeLunghe(a);
        controllaRighe(a);
        if (scala() == QLatin1String("1"))
            schermata(a.menu, lingua == QLatin1String("IN") ? QStringLiteral("firstday-rows-en.png")
                                                            : QStringLiteral("firstday-rows-it.png"));
        else if (scala() == QLatin1String("2") && lingua == QLatin1String("IT"))
            schermata(a.menu, QStringLiteral("firstday-hidpi-rows.png"));
    }

    // The windows an agent meets on the first day, each text whole and apart from the others.
    void finestreSenzaTestiTagliati_data()
    {
        QTest::addColumn<QString>("lingua");
        QTest::newRow("it") << "IT";
        QTest::newRow("en") << "IN";
    }
    void finestreSenzaTestiTagliati()
    {
        QFETCH(QString, lingua);
        Ambiente a(lingua);
        QStringList problemi;
        auto guarda = [&](const QString& dove, QWidget* w) {
            QCoreApplication::processEvents();
            for (const QString& p : problemiDiTesto(w))
                problemi << dove + QStringLiteral(": ") + p;
        };
        guarda(QStringLiteral("menu"), a.menu);
        if (scala() == QLatin1String("2") && lingua == QLatin1String("IT"))
            schermata(a.menu, QStringLiteral("firstday-hidpi-menu.png"));
        auto premi = [&](const char* nome) {
            auto* b = a.menu->findChild<FlatButton*>(QString::fromLatin1(nome));
            QVERIFY2(b, nome);
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
            QCoreApplication::processEvents();
        };
        premi("flbSettaggi");
        guarda(QStringLiteral("settings"), a.menu);
        if (scala() == QLatin1String("1"))
            schermata(a.menu, QStringLiteral("settings-%1.png").arg(lingua.toLower()));
        a.menu->pannello(QStringLiteral("frmSettaggi"))->hide();
        premi("flbConsulta");
        guarda(QStringLiteral("consultation"), a.menu);
        premi("fltConsulta_Esci");
        allaGriglia(a);
        guarda(QStringLiteral("rows"), a.menu);
        QTest::mouseClick(a.ordine->cmdTestata, Qt::LeftButton);
        guarda(QStringLiteral("header"), a.menu);
        a.ordine->esci();
        const QList<std::pair<const char*, const char*>> altre{{"flbMostra", "frmVisualizzaOrd"},
                                                              {"flbStatistiche", "frmVisualizzaOrd"},
                                                              {"flbAggiorna", "frmAggiorna"},
                                                              {"flbBackup", "frmAggiorna"}};
        for (const auto& [bottone, finestra] : altre) {
            a.menu->show();
            premi(bottone);
            QWidget* altra = a.finestre->caricata(QString::fromLatin1(finestra));
            QVERIFY2(altra && altra->isVisible(), bottone);
            guarda(QString::fromLatin1(bottone), altra);
            altra->hide();
        }
        QVERIFY2(problemi.isEmpty(), qPrintable(QStringLiteral("scale %1:\n").arg(scala()) + problemi.join(QLatin1Char('\n'))));
    }

    // The same measures with every picture twice and one and a half times as large.
    void aScalaUnoEMezzoEDue_data()
    {
        QTest::addColumn<QString>("fattore");
        QTest::newRow("1.5") << "1.5";
        QTest::newRow("2") << "2";
    }
    void aScalaUnoEMezzoEDue()
    {
        if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
            QSKIP("already running under a scale factor");
        QFETCH(QString, fattore);
        aScala(fattore, {QStringLiteral("righeIntere"), QStringLiteral("finestreSenzaTestiTagliati")});
    }
};

QTEST_MAIN(TestLeggibilita)
#include "tst_leggibilita.moc"
