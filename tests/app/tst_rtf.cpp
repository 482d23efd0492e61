// The RTF reader: characters and escapes, skipped destinations, formatting, the files real word
// processors write, and damaged input.
#include "print/DocumentoStampa.h"
#include "print/LettoreRtf.h"

#include "TestFolder.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextImageFormat>
#include <QProcess>
#include <QPageSize>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {

// The text as read, paragraphs joined by line feeds, every other character as it is.
QString testoDi(const QByteArray& rtf)
{
    QTextDocument doc;
    // A failed read yields the marker text instead of an empty string, so a case that expects
    // empty text cannot pass when the input was rejected.
    if (!LettoreRtf::leggi(rtf, doc))
        return QStringLiteral("<not rtf>");
    QStringList blocchi;
    // Each block is one paragraph, so the join turns every paragraph break into a single line
    // feed, and no trailing empty paragraph is added.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocchi << b.text();
    return blocchi.join(QLatin1Char('\n'));
}

// Words and paragraph breaks, without the blanks and empty lines a reader may place differently.
QStringList paragrafi(const QString& testo)
{
    QStringList out;
    QString t = testo;
    // The byte order mark is dropped, line separators from \line count as paragraph breaks, and
    // non-breaking spaces count as blanks, so only words and breaks are compared.
    t.remove(QChar(0xFEFF));
    t.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
    t.replace(QChar(0x00A0), QLatin1Char(' '));
    for (QString riga : t.split(QLatin1Char('\n'))) {
        // simplified() collapses runs of blanks and trims the ends; lines left empty are then
        // skipped, so blank paragraphs never count.
        riga = riga.simplified();
        if (!riga.isEmpty())
            out << riga;
    }
    return out;
}

// The format of the first character of `parola` in the document.
QTextCharFormat formatoDi(const QTextDocument& doc, const QString& parola)
{
    // find() returns a null cursor when the word is absent; the default format returned then fails
    // every property check.
    const QTextCursor c = doc.find(parola);
    if (c.isNull())
        return QTextCharFormat();
    QTextCursor inizio(c);
    // A cursor's charFormat() is the format of the character before its position, so moving one
    // past the start yields the format of the word's first character, not of whatever precedes it.
    inizio.setPosition(c.selectionStart() + 1);
    return inizio.charFormat();
}

// The block alignment of the paragraph holding the first match of `parola`, or an empty alignment
// when the word is not found.
Qt::Alignment allineamentoDi(const QTextDocument& doc, const QString& parola)
{
    const QTextCursor c = doc.find(parola);
    return c.isNull() ? Qt::Alignment() : c.block().blockFormat().alignment();
}

// Returns an empty array when the file cannot be opened; callers check for emptiness to report a
// missing data file.
QByteArray leggiFile(const QString& percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

} // namespace

// Each slot is a test; the slots ending in _data supply rows to the slot of the same name without
// the suffix.
class TestRtf : public QObject
{
    Q_OBJECT
private slots:
    void caratteri_data();
    void caratteri();
    void nonRtf();
    void formattazione();
    void paragrafiEIndenti();
    void fileDiLibreOffice();
    void fileDiPandoc();
    void convertitoDaLibreOffice();
    void tabulazioniEPagine();
    void immagini_data();
    void immagini();
    void ingressiOstili_data();
    void ingressiOstili();
    void annidamentoProfondo();
    void fixtureDelFuzzer();
    void moltePartiInUnParagrafo_data();
    void moltePartiInUnParagrafo();
    void immaginiEntroIlBudget_data();
    void immaginiEntroIlBudget();
    void troppeFamiglie();
};

void TestRtf::caratteri_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("atteso");
    // The expected è is kept as its own string and substituted in.
    const QString e = QStringLiteral("è");
    QTest::newRow("plain") << QByteArray("{\\rtf1\\ansi Hello world}") << QStringLiteral("Hello world");
    // Characters outside the ASCII range, escaped as \'hh, are decoded by the code page that
    // \ansicpg names.
    QTest::newRow("cp1252 hex") << QByteArray("{\\rtf1\\ansi\\ansicpg1252 perch\\'e8 \\'80 \\'93x\\'94}")
                                << QStringLiteral("perché € “x”").replace(QStringLiteral("é"), e);
    QTest::newRow("cp1250 hex") << QByteArray("{\\rtf1\\ansi\\ansicpg1250 \\'9a\\'e8}") << QStringLiteral("šč");
    // The font's \fcharset overrides the document's \ansicpg, so the same escaped byte reads as a
    // Cyrillic letter here.
    QTest::newRow("font charset wins") << QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f1\\fcharset204 X;}}\\f1 \\'c4}")
                                       << QStringLiteral("Д");
    QTest::newRow("unicode uc1") << QByteArray("{\\rtf1 pu\\u242?; \\u8364\\'80 10}") << QStringLiteral("può; € 10");
    QTest::newRow("unicode uc2") << QByteArray("{\\rtf1\\uc2 a\\u233\\'e9\\'e9b}") << QStringLiteral("aéb");
    QTest::newRow("unicode uc0") << QByteArray("{\\rtf1\\uc0 a\\u233 b}") << QStringLiteral("aéb");
    QTest::newRow("uc scoped to group") << QByteArray("{\\rtf1{\\uc2 \\u233xx}\\u233?y}") << QStringLiteral("ééy");
    // Negative values are read as unsigned 16-bit: -3913 + 65536 = 61623, which is 0xF0B7.
    QTest::newRow("negative unicode") << QByteArray("{\\rtf1 \\u-3913?}") << QString(QChar(0xF0B7));
    QTest::newRow("surrogate pair") << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}") << QStringLiteral("😀");
    // \~ is a non-breaking space, \- an optional hyphen that produces no character, and escaped
    // braces and backslash stand for themselves.
    QTest::newRow("symbols") << QByteArray("{\\rtf1 a\\~b\\-c\\{d\\}e\\\\f}") << QStringLiteral("a\u00A0bc{d}e\\f");
    QTest::newRow("named") << QByteArray("{\\rtf1 \\lquote x\\rquote  \\ldblquote y\\rdblquote  a\\emdash b\\endash c\\bullet}")
                           << QStringLiteral("‘x’ “y” a—b–c•");
    QTest::newRow("tab and line") << QByteArray("{\\rtf1 a\\tab b\\line c}") << QStringLiteral("a\tb\u2028c");
    QTest::newRow("par") << QByteArray("{\\rtf1 a\\par b\\par}") << QStringLiteral("a\nb");
    // Raw CR and LF in the source are not text; only a backslash before a line feed makes a
    // paragraph break.
    QTest::newRow("newline is not text") << QByteArray("{\\rtf1 a\r\nb}") << QStringLiteral("ab");
    QTest::newRow("escaped newline is par") << QByteArray("{\\rtf1 a\\\nb}") << QStringLiteral("a\nb");
    // A \* group with an unknown control word is skipped entirely, nested groups included.
    QTest::newRow("star destination") << QByteArray("{\\rtf1 a{\\*\\unknown hidden{\\b more}}b}") << QStringLiteral("ab");
    QTest::newRow("known destinations") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}"
                                                      "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}text}")
                                        << QStringLiteral("text");
    // \bin6 makes the next six bytes raw data, so braces and backslashes inside them must not
    // affect group nesting; the text then resumes with c.
    QTest::newRow("picture with bin") << QByteArray("{\\rtf1 a{\\pict\\wmetafile8 \\bin6 }{}\\x b}c}")
                                      << QStringLiteral("ac");
    // Of a field, only the \fldrslt text is kept; the instruction is dropped whether or not it
    // carries \*.
    QTest::newRow("field keeps result") << QByteArray("{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt shown}} end}")
                                        << QStringLiteral("see shown end");
    QTest::newRow("field instruction unstarred") << QByteArray("{\\rtf1 {\\field{\\fldinst PAGE}{\\fldrslt 3}}}")
                                                 << QStringLiteral("3");
    QTest::newRow("header footer footnote") << QByteArray("{\\rtf1{\\header H}{\\footer F}a{\\footnote N}b}") << QStringLiteral("ab");
    QTest::newRow("hidden text") << QByteArray("{\\rtf1 a\\v hidden\\v0 b}") << QStringLiteral("ab");
    // Each \cell ends a paragraph, so a two-by-two table reads as four paragraphs in row order.
    QTest::newRow("table cells as paragraphs")
        << QByteArray("{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl A\\cell B\\cell\\row\\intbl C\\cell D\\cell\\row}")
        << QStringLiteral("A\nB\nC\nD");
    QTest::newRow("list text kept") << QByteArray("{\\rtf1{\\listtext 1.\\tab}Item}") << QStringLiteral("1.\tItem");
    // A byte order mark and blanks before the opening brace are accepted.
    QTest::newRow("bom and blanks before") << QByteArray("\xEF\xBB\xBF \r\n{\\rtf1 ok}") << QStringLiteral("ok");
    QTest::newRow("u without number") << QByteArray("{\\rtf1 a\\u b\\u-x}") << QStringLiteral("ab-x");
    // Reading stops at the brace closing the outer group; anything after it is ignored.
    QTest::newRow("after the closing brace") << QByteArray("{\\rtf1 a}b{\\b c}\\par d") << QStringLiteral("a");
    // Double-byte code pages: two bytes make one character, escaped or not.
    QTest::newRow("cp932") << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'83\\'5c}") << QStringLiteral("あソ");
    // An escaped backslash can be the second byte of a double-byte pair.
    QTest::newRow("cp932 second byte escaped") << QByteArray("{\\rtf1\\ansicpg932 \\'83\\\\x}") << QStringLiteral("ソx");
    // A plain byte after a lead byte completes the pair; here ` turns the pair into a full-width
    // A.
    QTest::newRow("cp932 second byte plain") << QByteArray("{\\rtf1\\ansicpg932 \\'82`A}") << QStringLiteral("ＡA");
    QTest::newRow("cp932 half-width") << QByteArray("{\\rtf1\\ansicpg932 \\'b1}") << QStringLiteral("ｱ");
    QTest::newRow("cp936") << QByteArray("{\\rtf1\\ansicpg936 \\'d6\\'d0\\'ce\\'c4}") << QStringLiteral("中文");
    QTest::newRow("cp949") << QByteArray("{\\rtf1\\ansicpg949 \\'c7\\'d1\\'b1\\'db}") << QStringLiteral("한글");
    QTest::newRow("cp950") << QByteArray("{\\rtf1\\ansicpg950 \\'a4\\'a4\\'a4\\'e5}") << QStringLiteral("中文");
    QTest::newRow("font charset 128")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f1\\fcharset128 MS Mincho;}}\\f1 \\'82\\'a0{\\f0 \\'e8}}")
        << QStringLiteral("あè");
    // A lead byte whose pair is cut by \par is dropped instead of being joined to the next byte.
    QTest::newRow("first byte cut by a paragraph") << QByteArray("{\\rtf1\\ansicpg932 \\'82\\par x}") << QStringLiteral("\nx");
    QTest::newRow("unicode with double-byte fallback")
        << QByteArray("{\\rtf1\\ansicpg932\\uc2 \\u12354\\'82\\'a0 x}") << QStringLiteral("あ x");
}

void TestRtf::caratteri()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, atteso);
    // One comparison per row of caratteri_data.
    QCOMPARE(testoDi(rtf), atteso);
}

void TestRtf::nonRtf()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("old"));
    QVERIFY(!LettoreRtf::leggi(QByteArray("plain text, not rtf"), doc));
    QVERIFY(!LettoreRtf::leggi(QByteArray(), doc));
    // leggi clears the document even when it rejects the input.
    QVERIFY(doc.isEmpty()); // nothing of the old content survives a failed read
}

void TestRtf::formattazione()
{
    const QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman{\\*\\falt Times} Times New Roman;}}"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}"
        "\\fs20 normal {\\b bold} {\\i italic} {\\ul under}\\ulnone  {\\f1\\fs36 big} {\\cf2 navy} after\\par"
        "\\plain plainword\\par}";
    QTextDocument doc;
    QVERIFY(LettoreRtf::leggi(rtf, doc));
    const QTextCharFormat normale = formatoDi(doc, QStringLiteral("normal"));
    // \fs counts half-points: \fs20 gives 10 pt, and \fs36 later gives 18 pt.
    QCOMPARE(normale.fontPointSize(), 10.0);
    QCOMPARE(normale.fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
    // Text outside the \b group stays at normal weight, so formatting does not leak out of a
    // closed group.
    QVERIFY(normale.fontWeight() < QFont::Bold);
    QCOMPARE(formatoDi(doc, QStringLiteral("bold")).fontWeight(), int(QFont::Bold));
    QVERIFY(formatoDi(doc, QStringLiteral("italic")).fontItalic());
    QVERIFY(!formatoDi(doc, QStringLiteral("bold")).fontItalic());
    QVERIFY(formatoDi(doc, QStringLiteral("under")).fontUnderline());
    QVERIFY(!formatoDi(doc, QStringLiteral("after")).fontUnderline());
    const QTextCharFormat grande = formatoDi(doc, QStringLiteral("big"));
    QCOMPARE(grande.fontPointSize(), 18.0);
    QCOMPARE(grande.fontFamilies().toStringList().value(0), QStringLiteral("Times New Roman"));
    QCOMPARE(formatoDi(doc, QStringLiteral("navy")).foreground().color(), QColor(0, 0, 128));
    // Colour set inside a group must leave no foreground property at all once the group closes,
    // not just a default colour.
    QVERIFY(!formatoDi(doc, QStringLiteral("after")).hasProperty(QTextFormat::ForegroundBrush));
    // \plain goes back to the default font and 12 pt.
    QCOMPARE(formatoDi(doc, QStringLiteral("plainword")).fontPointSize(), 12.0);
}

void TestRtf::paragrafiEIndenti()
{
    // Lengths are in twips, twenty to a point: \li720 is 36 pt, \ri360 18 pt, \fi-360 -18 pt,
    // \sb240 12 pt and \sa120 6 pt.
    const QByteArray rtf = "{\\rtf1\\pard\\qc centred\\par\\pard\\qr right\\par\\pard\\qj\\li720\\ri360\\fi-360\\sb240\\sa120 "
                           "justified\\par\\pard plain\\par}";
    QTextDocument doc;
    QVERIFY(LettoreRtf::leggi(rtf, doc));
    QCOMPARE(allineamentoDi(doc, QStringLiteral("centred")), Qt::AlignHCenter);
    QCOMPARE(allineamentoDi(doc, QStringLiteral("right")), Qt::AlignRight);
    const QTextBlockFormat j = doc.find(QStringLiteral("justified")).block().blockFormat();
    QCOMPARE(j.alignment(), Qt::AlignJustify);
    QCOMPARE(j.leftMargin(), 36.0);
    QCOMPARE(j.rightMargin(), 18.0);
    QCOMPARE(j.textIndent(), -18.0);
    QCOMPARE(j.topMargin(), 12.0);
    QCOMPARE(j.bottomMargin(), 6.0);
    const QTextBlockFormat p = doc.find(QStringLiteral("plain")).block().blockFormat();
    // \pard resets alignment and indents, so the last paragraph inherits nothing from the
    // justified one.
    QCOMPARE(p.alignment(), Qt::AlignLeft);
    QCOMPARE(p.leftMargin(), 0.0);
}

void TestRtf::fileDiLibreOffice()
{
    const QString dir = testsupport::testDataDir() + QStringLiteral("/rtf");
    const QByteArray rtf = leggiFile(dir + QStringLiteral("/letterhead.rtf"));
    // The RTF and its expected text come from the shared test data folder; an empty read means the
    // file is missing.
    QVERIFY2(!rtf.isEmpty(), "shared letterhead.rtf missing");
    QTextDocument doc;
    QVERIFY(LettoreRtf::leggi(rtf, doc));
    // Only words and paragraph breaks are compared, because the reference text may place blanks
    // and empty lines differently.
    QCOMPARE(paragrafi(doc.toPlainText()), paragrafi(QString::fromUtf8(leggiFile(dir + QStringLiteral("/letterhead.txt")))));
    const QTextCharFormat titolo = formatoDi(doc, QStringLiteral("Maglificio"));
    QCOMPARE(titolo.fontWeight(), int(QFont::Bold));
    QCOMPARE(titolo.fontPointSize(), 20.0);
    QCOMPARE(titolo.foreground().color(), QColor(75, 75, 47));
    QCOMPARE(titolo.fontFamilies().toStringList().value(0), QStringLiteral("Liberation Serif"));
    QCOMPARE(allineamentoDi(doc, QStringLiteral("Maglificio")), Qt::AlignHCenter);
    QCOMPARE(formatoDi(doc, QStringLiteral("Via dell")).fontPointSize(), 9.0);
    QVERIFY(formatoDi(doc, QStringLiteral("Collezione")).fontItalic());
    QCOMPARE(allineamentoDi(doc, QStringLiteral("Collezione")), Qt::AlignRight);
}

void TestRtf::fileDiPandoc()
{
    const QString dir = testsupport::testDataDir() + QStringLiteral("/rtf");
    const QByteArray rtf = leggiFile(dir + QStringLiteral("/condizioni-pandoc.rtf"));
    QVERIFY2(!rtf.isEmpty(), "shared condizioni-pandoc.rtf missing");
    QTextDocument doc;
    QVERIFY(LettoreRtf::leggi(rtf, doc));
    QCOMPARE(paragrafi(doc.toPlainText()),
             paragrafi(QString::fromUtf8(leggiFile(dir + QStringLiteral("/condizioni-pandoc.txt")))));
    QCOMPARE(formatoDi(doc, QStringLiteral("CONDIZIONI")).fontPointSize(), 16.0);
    QCOMPARE(formatoDi(doc, QStringLiteral("2. Consegna")).fontWeight(), int(QFont::Bold));
    QVERIFY(formatoDi(doc, QStringLiteral("I termini di consegna")).fontWeight() < QFont::Bold);
    QVERIFY(formatoDi(doc, QStringLiteral("trascorso tale")).fontUnderline());
}

// A document written here, turned into RTF by LibreOffice, read back to the same text and styles.
void TestRtf::convertitoDaLibreOffice()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // Without LibreOffice installed the test fails instead of being skipped.
    QVERIFY2(!soffice.isEmpty(), "soffice (libreoffice-writer-nogui) is needed for this test");
    QTemporaryDir tmp;
    const QString html = tmp.filePath(QStringLiteral("prova.html"));
    {
        QFile f(html);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The HTML mixes paragraph styles, accented letters, symbols, a CJK character, a table and
        // a line break, each checked below after the round trip through RTF.
        f.write(QStringLiteral(
                    "<html><head><meta charset=\"utf-8\"></head><body>"
                    "<p align=\"center\"><b><font size=\"6\">Condizioni di prova</font></b></p>"
                    "<p>Primo paragrafo con <i>corsivo</i>, <u>sottolineato</u> e <font color=\"#c00000\">rosso</font>.</p>"
                    "<p align=\"right\">Città: Forlì – prezzo 12 € «netto» “tra virgolette” ß Ω 中</p>"
                    "<table border=\"1\"><tr><td>Cella A</td><td>Cella B</td></tr></table>"
                    "<p>Ultima riga<br>dopo un a capo</p></body></html>")
                    .toUtf8());
    }
    QProcess p;
    p.setWorkingDirectory(tmp.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With HOME and UserInstallation pointing inside the temporary folder, LibreOffice uses a
    // fresh profile and does not touch the user's own.
    env.insert(QStringLiteral("HOME"), tmp.path()); // a private LibreOffice profile
    p.setProcessEnvironment(env);
    p.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                      QStringLiteral("-env:UserInstallation=file://") + tmp.filePath(QStringLiteral("profilo")),
                      QStringLiteral("--infilter=HTML (StarWriter)"), QStringLiteral("--convert-to"),
                      QStringLiteral("rtf:Rich Text Format"), QStringLiteral("--outdir"),
                      tmp.path(), html});
    // The wait is 180000 ms, three minutes, for a cold start of LibreOffice.
    QVERIFY(p.waitForFinished(180000));
    const QByteArray rtf = leggiFile(tmp.filePath(QStringLiteral("prova.rtf")));
    // On failure the converter's standard error becomes the message, since a missing or non-RTF
    // output means the conversion itself failed.
    QVERIFY2(rtf.startsWith("{\\rtf"), p.readAllStandardError().constData());

    QTextDocument doc;
    QVERIFY(LettoreRtf::leggi(rtf, doc));
    const QStringList testo = paragrafi(doc.toPlainText());
    QCOMPARE(testo.value(0), QStringLiteral("Condizioni di prova"));
    QVERIFY(testo.contains(QStringLiteral("Primo paragrafo con corsivo, sottolineato e rosso.")));
    QVERIFY(testo.contains(QStringLiteral("Città: Forlì – prezzo 12 € «netto» “tra virgolette” ß Ω 中")));
    QVERIFY(testo.contains(QStringLiteral("Cella A")));
    QVERIFY(testo.contains(QStringLiteral("Cella B")));
    QVERIFY(testo.contains(QStringLiteral("Ultima riga")));
    QVERIFY(testo.contains(QStringLiteral("dopo un a capo")));

    QCOMPARE(formatoDi(doc, QStringLiteral("Condizioni di prova")).fontWeight(), int(QFont::Bold));
    // The HTML font size reaches the RTF only approximately, so only a lower bound is checked.
    QVERIFY(formatoDi(doc, QStringLiteral("Condizioni di prova")).fontPointSize() > 16);
    QCOMPARE(allineamentoDi(doc, QStringLiteral("Condizioni di prova")), Qt::AlignHCenter);
    QVERIFY(formatoDi(doc, QStringLiteral("corsivo")).fontItalic());
    QVERIFY(formatoDi(doc, QStringLiteral("sottolineato")).fontUnderline());
    QCOMPARE(formatoDi(doc, QStringLiteral("rosso")).foreground().color(), QColor(0xc0, 0, 0));
    QVERIFY(formatoDi(doc, QStringLiteral("Primo")).fontWeight() < QFont::Bold);
    QCOMPARE(allineamentoDi(doc, QStringLiteral("Città")), Qt::AlignRight);
}

void TestRtf::tabulazioniEPagine()
{
    // The stops are written out of order and must come back sorted: 1440 twips is 72 pt, 3000 is
    // 150 pt (centre), 5000 is 250 pt (right).
    const QByteArray rtf = "{\\rtf1\\deftab1134\\pard\\tx1440\\tqr\\tx5000\\tqc\\tx3000 a\\tab b\\tab c\\page "
                           "\\pard d\\tab e\\par"
                           "\\pard\\tx-50\\tx99999999 f\\par}";
    QTextDocument doc;
    QVERIFY(LettoreRtf::leggi(rtf, doc));
    // \deftab1134 gives 1134 / 20 = 56.7 pt between default stops.
    QCOMPARE(doc.defaultTextOption().tabStopDistance(), 56.7); // 1134 twips
    const QTextBlock primo = doc.begin();
    QCOMPARE(primo.text(), QStringLiteral("a\tb\tc"));
    const QList<QTextOption::Tab> tab = primo.blockFormat().tabPositions();
    QCOMPARE(tab.size(), 3);
    QCOMPARE(tab[0].position, 72.0);
    QCOMPARE(tab[0].type, QTextOption::LeftTab);
    QCOMPARE(tab[1].position, 150.0);
    QCOMPARE(tab[1].type, QTextOption::CenterTab);
    QCOMPARE(tab[2].position, 250.0);
    QCOMPARE(tab[2].type, QTextOption::RightTab);
    // \page sets the break after the paragraph it ends, the one holding a, b and c.
    QCOMPARE(primo.blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_AlwaysAfter);
    // \pard drops the stops and the break belongs to the paragraph \page ended.
    const QTextBlock secondo = primo.next();
    QCOMPARE(secondo.text(), QStringLiteral("d\te"));
    QVERIFY(secondo.blockFormat().tabPositions().isEmpty());
    QCOMPARE(secondo.blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_Auto);
    // Positions beyond any paper are clamped.
    const QList<QTextOption::Tab> estremi = secondo.next().blockFormat().tabPositions();
    QCOMPARE(estremi.size(), 2);
    QCOMPARE(estremi[0].position, 0.0);
    // -50 twips is clamped to 0 and 99999999 twips to 1584 pt, which is 31680 twips.
    QCOMPARE(estremi[1].position, 1584.0);
    // Without \deftab the half inch of RTF, not Qt's few points.
    QTextDocument senza;
    QVERIFY(LettoreRtf::leggi("{\\rtf1 a\\tab b}", senza));
    // RTF's default half inch is 720 twips, 36 pt.
    QCOMPARE(senza.defaultTextOption().tabStopDistance(), 36.0);
}

namespace {

QByteArray esadecimale(const QByteArray& dati)
{
    // Hexadecimal picture data, two characters per byte.
    QByteArray hex = dati.toHex();
    // After each insert the next line break lands 65 characters on, 64 hex digits plus the line
    // feed just added.
    for (qsizetype i = 64; i < hex.size(); i += 65)
        hex.insert(i, '\n'); // lines as word processors wrap them
    return hex;
}

QByteArray immagineCodificata(const char* formato)
{
    // A 40 by 20 picture filled with red, so the decoded image can be checked by size and colour.
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(QColor(200, 0, 0));
    QByteArray dati;
    QBuffer b(&dati);
    b.open(QIODevice::WriteOnly);
    img.save(&b, formato);
    return dati;
}

} // namespace

void TestRtf::immagini_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("testo");
    // Expected shown size of the picture in points; 0 means no image may be in the document.
    QTest::addColumn<double>("larghezza"); // points; 0 = no picture
    QTest::addColumn<double>("altezza");
    const QByteArray png = immagineCodificata("PNG");
    const QByteArray jpeg = immagineCodificata("JPEG");
    const QString oggetto(QChar::ObjectReplacementCharacter);
    // Only the PNG of \shppict is used and the \nonshppict metafile is skipped; \picwgoal1200 and
    // \pichgoal600 give 60 by 30 pt.
    QTest::newRow("word png with wmf fallback")
        << QByteArray("{\\rtf1 Logo {\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn x}{\\sv 1}}}\\pngblip\\picw40\\pich20"
                      "\\picwgoal1200\\pichgoal600\n" + esadecimale(png) + "}}{\\nonshppict{\\pict\\wmetafile8 0102}} fine}")
        << QStringLiteral("Logo %1 fine").arg(oggetto) << 60.0 << 30.0;
    // Without goal sizes the pixels count 15 twips each: 40 px is 600 twips, 30 pt, halved by
    // \picscalex50 to 15 pt; 20 px is 300 twips, doubled by \picscaley200 to 30 pt.
    QTest::newRow("jpeg by its pixels, scaled")
        << QByteArray("{\\rtf1 {\\pict\\jpegblip\\picscalex50\\picscaley200 " + esadecimale(jpeg) + "}}")
        << oggetto << 15.0 << 30.0;
    // The data after \bin is the raw PNG, its byte count given by png.size(); 40 by 20 px at 15
    // twips each gives 30 by 15 pt.
    QTest::newRow("png as binary")
        << QByteArray("{\\rtf1 a{\\pict\\pngblip\\bin" + QByteArray::number(png.size()) + " " + png + "}b}")
        << QStringLiteral("a%1b").arg(oggetto) << 30.0 << 15.0;
    // Metafile-only pictures and PNG data that cannot be decoded leave no object character in the
    // text.
    QTest::newRow("metafile only") << QByteArray("{\\rtf1 a{\\pict\\wmetafile8\\picwgoal1000 0102ff}b}") << QStringLiteral("ab")
                                   << 0.0 << 0.0;
    QTest::newRow("damaged png") << QByteArray("{\\rtf1 a{\\pict\\pngblip 89504e470d0a1a0a0000}b}") << QStringLiteral("ab")
                                 << 0.0 << 0.0;
    // A goal width of 999999999 twips is clamped to 1584 pt; the height of 600 twips stays 30 pt.
    QTest::newRow("size beyond any paper")
        << QByteArray("{\\rtf1 {\\pict\\pngblip\\picwgoal999999999\\pichgoal600 " + esadecimale(png) + "}}") << oggetto
        << 1584.0 << 30.0;
}

// PNG and JPEG pictures, a logo above all, become images of the document at their stated size.
void TestRtf::immagini()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, testo);
    QFETCH(double, larghezza);
    QFETCH(double, altezza);
    QTextDocument doc;
    QVERIFY(LettoreRtf::leggi(rtf, doc));
    QCOMPARE(doc.toPlainText(), testo);
    const QTextCursor c = doc.find(QString(QChar::ObjectReplacementCharacter));
    if (larghezza == 0) {
        QVERIFY(c.isNull());
        return;
    }
    QVERIFY(!c.isNull());
    QTextCursor dopo(c);
    // The cursor at the selection end reports the format of the object character itself, which
    // carries the image format.
    dopo.setPosition(c.selectionEnd());
    const QTextImageFormat f = dopo.charFormat().toImageFormat();
    QVERIFY(f.isValid());
    QCOMPARE(f.width(), larghezza);
    QCOMPARE(f.height(), altezza);
    // The image is stored as a document resource under the format's name.
    const QImage img = doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
    QCOMPARE(img.size(), QSize(40, 20));
    // The centre pixel must still be red after encoding and decoding, which allows for JPEG's
    // losses.
    QVERIFY(qRed(img.pixel(20, 10)) > 150 && qGreen(img.pixel(20, 10)) < 60);
}

// Damaged files a reader must get through with what it could read, and the text it reads.
void TestRtf::ingressiOstili_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("atteso");
    // An unclosed group keeps the text read so far.
    QTest::newRow("never closed") << QByteArray("{\\rtf1 abc") << QStringLiteral("abc");
    QTest::newRow("too many closing braces") << QByteArray("{\\rtf1 a}}}}}b") << QStringLiteral("a");
    // Each row must still read successfully, with an empty text where nothing readable remains.
    QTest::newRow("lone backslash at the end") << QByteArray("{\\rtf1 \\") << QString();
    QTest::newRow("hex escape cut short") << QByteArray("{\\rtf1 \\'") << QString();
    QTest::newRow("hex escape not hex") << QByteArray("{\\rtf1 \\'zz ok}") << QStringLiteral("zz ok");
    QTest::newRow("u at the end") << QByteArray("{\\rtf1 \\u") << QString();
    QTest::newRow("number beyond any range, its fallback skipped")
        << QByteArray("{\\rtf1 \\u99999999999999999999 xy}") << QStringLiteral("y");
    // \bin longer than the input consumes the rest, so no text remains.
    QTest::newRow("binary longer than the file") << QByteArray("{\\rtf1 \\bin999999999 x}") << QString();
    QTest::newRow("absurd fallback count") << QByteArray("{\\rtf1 \\uc999999 \\u233 abc}") << QStringLiteral("é");
    QTest::newRow("sizes out of range") << QByteArray("{\\rtf1 \\fs-5 \\fs999999999 x}") << QStringLiteral("x");
    QTest::newRow("colour beyond the table")
        << QByteArray("{\\rtf1{\\colortbl;\\red999\\green-3;}\\cf1 x\\cf77 y}") << QStringLiteral("xy");
    QTest::newRow("unknown font") << QByteArray("{\\rtf1 \\f99 unknown font}") << QStringLiteral("unknown font");
    QTest::newRow("font table cut short") << QByteArray("{\\rtf1{\\fonttbl{\\f0") << QString();
    QTest::newRow("long text") << QByteArray("{\\rtf1 " + QByteArray(5000, 'a') + "}") << QString(5000, QLatin1Char('a'));
    QTest::newRow("control word longer than any")
        << QByteArray("{\\rtf1\\" + QByteArray(5000, 'z') + "123 x}") << QStringLiteral("x");
    QTest::newRow("lengths beyond any page") << QByteArray("{\\rtf1\\ansi \\sb20000000 x\\par \\sb20000000 y\\par}")
                                             << QStringLiteral("x\ny");
    QTest::newRow("negative lengths") << QByteArray("{\\rtf1\\li-2147483648\\fi-99999999 z}") << QStringLiteral("z");
    QTest::newRow("lead byte at the end") << QByteArray("{\\rtf1\\ansicpg936 a\\'d6") << QStringLiteral("a");
    // An invalid double-byte pair gives one replacement character, and the b after it is kept.
    QTest::newRow("invalid pair") << QByteArray("{\\rtf1\\ansicpg949 \\'c7\\'01b}") << QStringLiteral("\uFFFDb");
    QTest::newRow("picture never closed") << QByteArray("{\\rtf1 a{\\pict\\pngblip 89504e") << QStringLiteral("a");
}

void TestRtf::ingressiOstili()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, atteso);
    QTextDocument doc;
    QVERIFY(LettoreRtf::leggi(rtf, doc));
    QStringList blocchi;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        blocchi << b.text();
        // Every length stays within what paper can be.
        const QTextBlockFormat f = b.blockFormat();
        for (double v : {f.topMargin(), f.bottomMargin(), f.leftMargin(), f.rightMargin(), f.textIndent()})
            QVERIFY2(std::abs(v) <= 1584.0, qPrintable(QString::number(v)));
        for (auto it = b.begin(); !it.atEnd(); ++it)
            QVERIFY(it.fragment().charFormat().fontPointSize() <= 1638.0);
    }
    QCOMPARE(blocchi.join(QLatin1Char('\n')), atteso);
    // Laying out at a wide text width must complete and give a size that is not negative.
    doc.setTextWidth(8000);
    QVERIFY(doc.size().height() >= 0);
}

// Nesting far deeper than any word processor writes, then text.
void TestRtf::annidamentoProfondo()
{
    QByteArray profondo = "{\\rtf1 ";
    // 200000 nested groups each way; the reader must neither overflow its stack nor lose the text
    // after the groups close.
    profondo += QByteArray(200000, '{') + "deep" + QByteArray(200000, '}') + "after}";
    QCOMPARE(testoDi(profondo), QStringLiteral("deepafter"));
}

// Inputs the fuzzer found or that stand for the damage it looks for: each must read without fault.
void TestRtf::fixtureDelFuzzer()
{
    const QDir dir(testsupport::sourceDir() + QStringLiteral("/tests/app/fixtures/rtf-crash"));
    QVERIFY2(dir.exists(), "fixture folder tests/app/fixtures/rtf-crash missing");
    // Every file in the fixture folder is read; an empty folder fails instead of passing with
    // nothing tested.
    const QStringList file = dir.entryList(QDir::Files);
    QVERIFY2(!file.isEmpty(), "fixture folder tests/app/fixtures/rtf-crash is empty");
    // What some of them must read as (paragraphs joined by line feeds).
    const QMap<QString, QString> attesi = {
        {QStringLiteral("sb-huge.rtf"), QStringLiteral("x\ny")},
        {QStringLiteral("dbcs-cut.rtf"), QStringLiteral("あ8")},
        {QStringLiteral("unterminated.rtf"), QStringLiteral("abc")},
        {QStringLiteral("uc-huge.rtf"), QStringLiteral("A")},
        {QStringLiteral("bin-huge.rtf"), QString()},
    };
    for (const QString& nome : file) {
        const QByteArray dati = leggiFile(dir.filePath(nome));
        QTextDocument doc;
        if (!LettoreRtf::leggi(dati, doc))
            LettoreRtf::leggi(QByteArray("{\\rtf1 ") + dati, doc);
        QStringList blocchi;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            blocchi << b.text();
        const QString testo = blocchi.join(QLatin1Char('\n'));
        if (attesi.contains(nome))
            QVERIFY2(testo == attesi.value(nome), qPrintable(nome + QStringLiteral(": ") + testo));
        // No character the file did not mean: no NUL, no half of a surrogate pair.
        for (qsizetype i = 0; i < testo.size(); ++i) {
            QVERIFY2(testo.at(i) != QChar(0), qPrintable(nome));
            if (testo.at(i).isHighSurrogate())
                QVERIFY2(i + 1 < testo.size() && testo.at(i + 1).isLowSurrogate(), qPrintable(nome));
            else if (testo.at(i).isLowSurrogate())
                QVERIFY2(i > 0 && testo.at(i - 1).isHighSurrogate(), qPrintable(nome));
        }
        doc.setTextWidth(8000);
        QVERIFY2(doc.size().height() >= 0, qPrintable(nome));
        // And printed: laid out in twips on pages, it ends, within the pages it can fill.
        DocumentoStampa stampa(QPageSize(QPageSize::A4));
        stampa.setMargini(900, 800, 2000);
        stampa.iniziaDocumento();
        // Printing the document must end within ten A4 pages, whatever lengths the file states.
        stampa.stampaTestoRicco(doc);
        stampa.terminaDocumento();
        QVERIFY2(stampa.numeroPagine() <= 10, qPrintable(nome));
    }
}

void TestRtf::moltePartiInUnParagrafo_data()
{
    QTest::addColumn<QByteArray>("parte");
    QTest::addColumn<QString>("testo");
    // Each part makes two runs of different format, so n parts give 2n formats in one paragraph.
    QTest::newRow("bold on and off") << QByteArray("\\b x\\b0 x") << QStringLiteral("xx");
    QTest::newRow("size changes") << QByteArray("\\fs20 a\\fs22 b") << QStringLiteral("ab");
}

// Word processors write thousands of runs in one paragraph: the document is edited as one block
// (laid out once by whoever shows it), and every run is there, in order, with its own format.
void TestRtf::moltePartiInUnParagrafo()
{
    QFETCH(QByteArray, parte);
    QFETCH(QString, testo);
    const int n = 10000;
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < n; ++i)
        rtf += parte;
    rtf += "\\par}";
    QTextDocument doc;
    // Creating the layout first means every change to the document triggers layout work, as in a
    // preview already on screen.
    doc.documentLayout(); // a document already shown, as a preview's is
    int cambi = 0;
    // Each contentsChange signal is one edit; fewer than ten show the paragraph was inserted in a
    // few large steps, not run by run.
    connect(&doc, &QTextDocument::contentsChange, this, [&cambi] { ++cambi; });
    QVERIFY(LettoreRtf::leggi(rtf, doc));
    QVERIFY2(cambi < 10, qPrintable(QString::number(cambi)));
    QCOMPARE(doc.blockCount(), 1);
    QCOMPARE(doc.begin().text(), testo.repeated(n));
    // No two neighbouring runs may merge, since each pair differs in weight or size.
    QCOMPARE(doc.begin().textFormats().size(), 2 * n);

    // Printed, every run reaches the pages.
    DocumentoStampa stampa(QPageSize(QPageSize::A4));
    stampa.iniziaDocumento();
    QVERIFY(stampa.stampaTestoRicco(doc));
    stampa.terminaDocumento();
    int caratteri = 0;
    for (int p = 0; p < stampa.numeroPagine(); ++p)
        caratteri += static_cast<int>(stampa.testoPagina(p).count(testo.front()) + stampa.testoPagina(p).count(testo.back()));
    QCOMPARE(caratteri, testo.front() == testo.back() ? 2 * 2 * n : 2 * n);
}

// A PNG of w x h pixels, as RTF's hexadecimal picture data with the size it is shown at.
QByteArray pngDi(int w, int h, int goalTwips)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QByteArray dati;
    QBuffer b(&dati);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    // The same goal is written for width and height; with no goal the picture is shown by its
    // pixels.
    const QByteArray goal = goalTwips > 0 ? "\\picwgoal" + QByteArray::number(goalTwips) + "\\pichgoal" + QByteArray::number(goalTwips) : QByteArray();
    return "{\\pict\\pngblip" + goal + " " + esadecimale(dati) + "}";
}

void TestRtf::immaginiEntroIlBudget_data()
{
    QTest::addColumn<int>("lato");       // pixels a side
    QTest::addColumn<int>("mostrato");   // twips a side, 0 = by its pixels
    QTest::addColumn<int>("quante");
    QTest::addColumn<int>("tenute");
    QTest::addColumn<int>("latoTenuto"); // pixels a side of what the document keeps
    // 3000 x 3000 is 9 million pixels: two fit the budget of 24 million, the rest are left out.
    QTest::newRow("large pictures beyond the budget") << 3000 << 0 << 4 << 2 << 3000;
    // Shown an inch wide, a picture is kept at what an inch needs at 300 dpi.
    QTest::newRow("large picture shown small") << 2000 << 1440 << 1 << 1 << 300;
    // At 200 pixels the logo is below what an inch at 300 dpi needs, so it is kept unchanged.
    QTest::newRow("logo as it is") << 200 << 1440 << 3 << 3 << 200;
}

// The pictures of a document decode to a bounded number of pixels in all, each kept at the size it
// is shown at; what was left out is counted for the agent to be told.
void TestRtf::immaginiEntroIlBudget()
{
    QFETCH(int, lato);
    QFETCH(int, mostrato);
    QFETCH(int, quante);
    QFETCH(int, tenute);
    QFETCH(int, latoTenuto);
    const QByteArray pict = pngDi(lato, lato, mostrato);
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < quante; ++i)
        rtf += pict + "\\par ";
    rtf += "}";
    QTextDocument doc;
    LettoreRtf::Resoconto r;
    QVERIFY(LettoreRtf::leggi(rtf, doc, &r));
    // The report counts the pictures left out.
    QCOMPARE(r.immaginiTolte, quante - tenute);
    QCOMPARE(static_cast<int>(doc.toPlainText().count(QChar::ObjectReplacementCharacter)), tenute);
    const QTextCursor c = doc.find(QString(QChar::ObjectReplacementCharacter));
    QTextCursor dopo(c);
    dopo.setPosition(c.selectionEnd());
    const QTextImageFormat f = dopo.charFormat().toImageFormat();
    const QImage img = doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
    QCOMPARE(img.size(), QSize(latoTenuto, latoTenuto));
    // Shown at its stated size whatever it is kept at.
    QCOMPARE(f.width(), mostrato > 0 ? mostrato / 20.0 : std::min(lato * 15.0, 31680.0) / 20.0);
}

// Each font family costs a search of the system's fonts: beyond the bound, text takes the
// default font, and the families left out are counted.
void TestRtf::troppeFamiglie()
{
    const int n = 100;
    QByteArray tabella = "{\\fonttbl";
    QByteArray testo;
    for (int i = 0; i < n; ++i) {
        tabella += "{\\f" + QByteArray::number(i) + " Famiglia" + QByteArray::number(i) + ";}";
        testo += "\\f" + QByteArray::number(i) + " p" + QByteArray::number(i) + " ";
    }
    QTextDocument doc;
    LettoreRtf::Resoconto r;
    // Every family is declared in the table and then used once, in order, so only the first
    // kMaxFamiglie may get a family.
    QVERIFY(LettoreRtf::leggi("{\\rtf1\\deff0" + tabella + "}" + testo + "}", doc, &r));
    QCOMPARE(r.famiglieTolte, n - LettoreRtf::kMaxFamiglie);
    QSet<QString> usate;
    for (auto it = doc.begin().begin(); !it.atEnd(); ++it)
        for (const QString& f : it.fragment().charFormat().fontFamilies().toStringList())
            usate.insert(f);
    QCOMPARE(static_cast<int>(usate.size()), LettoreRtf::kMaxFamiglie);
    // Families within the bound keep their name unchanged; p99 lies beyond it and carries no
    // family, yet its text is kept.
    QCOMPARE(formatoDi(doc, QStringLiteral("p3")).fontFamilies().toStringList(), QStringList{QStringLiteral("Famiglia3")});
    QVERIFY(formatoDi(doc, QStringLiteral("p99")).fontFamilies().toStringList().isEmpty());
    QVERIFY(doc.toPlainText().contains(QStringLiteral("p99")));
}

QTEST_MAIN(TestRtf)
#include "tst_rtf.moc"
