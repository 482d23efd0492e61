// The gallery's pictures of every control are for a person to look at (build/screenshots/veneer).
// What a program can tell about them is checked here: each picture is there and shows something,
// and each state looks different from the state it is meant to be told apart from.
#include "TestFolder.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTest>

namespace {

QString cartella() { return testsupport::buildDir() + QStringLiteral("/screenshots/veneer"); }

QImage leggi(const QString& nome)
{
    return QImage(cartella() + QLatin1Char('/') + nome + QStringLiteral(".png")).convertToFormat(QImage::Format_ARGB32);
}

int colori(const QImage& img)
{
    QSet<QRgb> visti;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            visti.insert(img.pixel(x, y));
    return int(visti.size());
}

} // namespace

class TestGallery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QDir(cartella()).removeRecursively();
        QProcess p;
        p.start(QStringLiteral(VENEER_GALLERY), {QStringLiteral("--screenshots"), cartella()});
        QVERIFY(p.waitForFinished(90000));
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAllStandardError().constData());
        qInfo("pictures for a person to look at: %s", qPrintable(cartella()));
    }

    void ogniFiguraMostraQualcosa_data()
    {
        QTest::addColumn<QString>("nome");
        for (const char* n : {"flatbutton-normal", "flatbutton-hover", "flatbutton-pressed", "flatbutton-disabled",
                              "flatbutton-all", "flatbutton-focus", "flatgrid", "flatgrid-focus",
                              "flattab-hover", "flattab-selected", "flattab-focus", "menubutton-combo-open",
                              "menubutton-combo", "menubutton-menu-open", "menubutton-focus", "tooltip-balloon-right",
                              "tooltip-box-bottom", "tooltip-wordwrap", "splash-halfway", "gallery"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }
    void ogniFiguraMostraQualcosa()
    {
        QFETCH(QString, nome);
        const QImage img = leggi(nome);
        QVERIFY2(!img.isNull(), qPrintable(nome + QStringLiteral(" missing")));
        QVERIFY(img.width() >= 16 && img.height() >= 8);
        // A caption or a picture needs several colours; a blank or one-colour control has one or two.
        QVERIFY2(colori(img) >= 4, qPrintable(QStringLiteral("%1: %2 colours").arg(nome).arg(colori(img))));
    }

    void statiDistinti_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("button hover") << "flatbutton-normal" << "flatbutton-hover";
        QTest::newRow("button pressed") << "flatbutton-normal" << "flatbutton-pressed";
        QTest::newRow("button hover/pressed") << "flatbutton-hover" << "flatbutton-pressed";
        QTest::newRow("button focus") << "flatbutton-normal" << "flatbutton-focus";
        QTest::newRow("grid focus") << "flatgrid" << "flatgrid-focus";
        QTest::newRow("tab hover/selected") << "flattab-hover" << "flattab-selected";
        QTest::newRow("tab focus") << "flattab-selected" << "flattab-focus";
        QTest::newRow("combo focus") << "menubutton-combo" << "menubutton-focus";
        QTest::newRow("tooltip wrap") << "tooltip-balloon-right" << "tooltip-wordwrap";
        QTest::newRow("tooltip styles") << "tooltip-balloon-right" << "tooltip-box-bottom";
    }
    void statiDistinti()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        const QImage ia = leggi(a), ib = leggi(b);
        QVERIFY(!ia.isNull() && !ib.isNull());
        QVERIFY2(ia != ib, qPrintable(a + QStringLiteral(" and ") + b + QStringLiteral(" look the same")));
    }

    void pulsanteInDissolvenzaSoloSfondo()
    {
        // A fading button draws nothing over its background: one colour, and the size of a button.
        const QImage img = leggi(QStringLiteral("flatbutton-fading"));
        QVERIFY(!img.isNull());
        QCOMPARE(img.size(), leggi(QStringLiteral("flatbutton-normal")).size());
        QCOMPARE(colori(img), 1);
    }

    void menuApertiSottoIlPulsante()
    {
        // The open list adds its rows below the closed button.
        QVERIFY(leggi(QStringLiteral("menubutton-combo-open")).height() > leggi(QStringLiteral("menubutton-combo")).height() + 20);
    }
};

QTEST_GUILESS_MAIN(TestGallery)
#include "tst_gallery.moc"
