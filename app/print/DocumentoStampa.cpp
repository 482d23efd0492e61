/*
 * Builds a printable document measured in twips (1440 per inch) as a list of pages, each holding
 * ready-placed elements: text boxes, lines, backgrounds and slices of laid-out rich text. Callers
 * start with iniziaDocumento and then print paragraphs, tables, rich text and lines. A cursor
 * (m_x, m_y) moves down the page, and posizionaRiga opens a new page when a line would pass the
 * usable bottom. A table is collected in a TabellaStampa and laid out into rows only when it is
 * closed, by the next table or by terminaDocumento. Overlay mode sends new elements to an existing
 * page without paging. stampa and scriviPdf replay the pages through disegnaPagina, which scales
 * twips to the device's resolution.
 */
#include "print/DocumentoStampa.h"

#include "print/LettoreRtf.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// Room between a cell's edge and its text, in twips.
constexpr double kPaddingCella = 30;
// Vertical room above and below a cell's text, in twips: a row is at least its text height plus
// twice this.
constexpr double kPaddingVerticale = 15;
// Limits that keep a damaged caller from asking for absurd work.
constexpr int kMaxRighe = 1000000;
// Caps column widths and row heights in twips, as kMaxRighe caps the body rows setRighe accepts.
constexpr int kMaxLarghezza = 1000000;
// The text layout computes in 26.6 fixed point: past about 33 million units its positions overflow
// and it never finishes. A rich text is laid out in pieces whose height, at worst, stays far below.
constexpr double kAltezzaPezzo = 8000000;
// Marks a paragraph after which the page breaks.
constexpr int kInterruzioneDopo = QTextFormat::UserProperty + 1;

// Turns CRLF and lone CR into LF. CRLF must go first, or each "\r\n" would become two line feeds
// and add an empty line.
QString senzaCr(QString testo)
{
    testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    testo.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return testo;
}

// One visual line of a text and its height, which is the font's line spacing.
struct RigaTesto
{
    QString testo;
    double altezza;
};

// The visual lines of a text at a width: line feeds break, long lines wrap at blanks (and, for
// running text, inside a word longer than the line; a table cell keeps its numbers whole).
QVector<RigaTesto> righeDi(const QString& testo, const QFont& carattere, double larghezza,
                           QTextOption::WrapMode modo = QTextOption::WrapAtWordBoundaryOrAnywhere)
{
    QVector<RigaTesto> righe;
    const QFontMetricsF fm(carattere);
    const double interlinea = fm.lineSpacing();
    for (const QString& paragrafo : senzaCr(testo).split(QLatin1Char('\n'))) {
        // An empty paragraph still yields a line of full height, so blank lines take room; a
        // paragraph that fits needs no layout.
        if (paragrafo.isEmpty() || fm.horizontalAdvance(paragrafo) <= larghezza) {
            righe.push_back({paragrafo, interlinea});
            continue;
        }
        QTextLayout layout(paragrafo, carattere);
        QTextOption opzioni;
        opzioni.setWrapMode(modo);
        layout.setTextOption(opzioni);
        layout.beginLayout();
        for (;;) {
            QTextLine linea = layout.createLine();
            if (!linea.isValid())
                break;
            // The layout gets a width of at least one unit even when the room is zero or negative.
            linea.setLineWidth(std::max(1.0, larghezza));
            // Each line's text is cut from the paragraph by the start and length the layout chose.
            righe.push_back({paragrafo.mid(linea.textStart(), linea.textLength()), interlinea});
        }
        layout.endLayout();
    }
    return righe;
}

// A cell's own alignment wins; Colonna defers to the column format: centred if its entry had '^',
// otherwise left.
int flagsAllineamento(Allineamento a, bool colonnaCentrata)
{
    switch (a) {
    case Allineamento::Sinistra:
        return Qt::AlignLeft;
    case Allineamento::Centro:
        return Qt::AlignHCenter;
    case Allineamento::Destra:
        return Qt::AlignRight;
    case Allineamento::Colonna:
        break;
    }
    return colonnaCentrata ? Qt::AlignHCenter : Qt::AlignLeft;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TabellaStampa

TabellaStampa::TabellaStampa(const QString& formato, const QString& intestazione, const QString& corpo,
                             const QFont& carattere, double dimensione)
    : m_carattere(carattere), m_dimensione(dimensione)
{
    // Entries are separated by '|', and empty ones are skipped. Each may start with any of
    // "^<>=+~", but only '^' has an effect (centred); the rest is a width in twips. For example
    // "^1200|<800" gives a centred 1200 column and a left 800 column; a non-number gives width 0.
    for (QString voce : formato.split(QLatin1Char('|'))) {
        voce = voce.trimmed();
        if (voce.isEmpty())
            continue;
        Colonna c;
        while (!voce.isEmpty() && QStringLiteral("^<>=+~").contains(voce.front())) {
            if (voce.front() == QLatin1Char('^'))
                c.centrata = true;
            voce.remove(0, 1);
        }
        c.larghezza = std::clamp(voce.toInt(), 0, kMaxLarghezza);
        m_colonne.push_back(c);
    }
    // Row 0 holds the titles and body rows are 1..m_righe; titles past the last column are
    // dropped.
    m_celle.resize(1);
    m_celle[0].resize(m_colonne.size());
    m_conIntestazione = !intestazione.isEmpty();
    const QStringList titoli = intestazione.split(QLatin1Char('|'));
    for (int c = 0; c < m_colonne.size() && c < titoli.size(); ++c)
        m_celle[0][c].testo = titoli.at(c);
    // Each line of the body is a row and '|' separates its cells. Rows are sized first, so filling
    // never goes out of range.
    if (!corpo.isEmpty()) {
        const QStringList righe = senzaCr(corpo).split(QLatin1Char('\n'));
        setRighe(righe.size());
        for (int r = 0; r < righe.size(); ++r) {
            const QStringList celle = righe.at(r).split(QLatin1Char('|'));
            for (int c = 0; c < m_colonne.size() && c < celle.size(); ++c)
                m_celle[r + 1][c].testo = celle.at(c);
        }
    }
}

// The table's width is the sum of its column widths, used for the header background and the bottom
// rules.
int TabellaStampa::larghezza() const
{
    int somma = 0;
    for (const Colonna& c : m_colonne)
        somma += c.larghezza;
    return somma;
}

void TabellaStampa::setRighe(int righe)
{
    // Keeps one extra row for the titles. Resizing keeps the cells already filled, and every row
    // gets the current column count.
    m_righe = std::clamp(righe, 0, kMaxRighe);
    m_celle.resize(m_righe + 1);
    for (auto& riga : m_celle)
        riga.resize(m_colonne.size());
}

// Rows count from 0 (the title row), columns from 1. An out-of-range request returns m_scarto,
// emptied on every such call, so writes to it are discarded.
CellaStampa& TabellaStampa::cella(int r, int c)
{
    if (r < 0 || r > m_righe || c < 1 || c > m_colonne.size()) {
        m_scarto = CellaStampa();
        return m_scarto;
    }
    return m_celle[r][c - 1];
}

// Same ranges as cella, but null instead of a scratch cell.
const CellaStampa* TabellaStampa::cellaSe(int r, int c) const
{
    if (r < 0 || r > m_righe || c < 1 || c > m_colonne.size())
        return nullptr;
    return &m_celle[r][c - 1];
}

void TabellaStampa::setAltezzaRiga(int r, int twips)
{
    m_altezze[r] = std::clamp(twips, 0, kMaxLarghezza);
}

// ---------------------------------------------------------------------------------------------
// DocumentoStampa

DocumentoStampa::DocumentoStampa(const QPageSize& carta) : m_carta(carta.isValid() ? carta : QPageSize(QPageSize::A4))
{
    // From the paper's own definition, so A4 is 210 × 297 mm exactly rather than rounded inches.
    const QSizeF mm = m_carta.size(QPageSize::Millimeter);
    // Papers defined in inches (Letter) use their inch size. Metric papers convert at 25.4 mm per
    // inch: A4's 210 mm gives 210 × 1440 / 25.4 = 11905.5, rounded to 11906, and 297 mm gives
    // 16838.
    const QSizeF pollici = m_carta.size(QPageSize::Inch);
    const bool metrica = m_carta.definitionUnits() == QPageSize::Millimeter;
    m_pagina = metrica ? QSizeF(std::round(mm.width() * 1440 / 25.4), std::round(mm.height() * 1440 / 25.4))
                       : QSizeF(std::round(pollici.width() * 1440), std::round(pollici.height() * 1440));
}

DocumentoStampa::~DocumentoStampa() = default;

QPageSize DocumentoStampa::cartaPredefinita()
{
    // Prefers the default printer's paper; without a printer or a valid size it picks Letter for
    // US imperial locales and A4 otherwise.
    const QPrinterInfo stampante = QPrinterInfo::defaultPrinter();
    if (!stampante.isNull()) {
        const QPageSize carta = stampante.defaultPageSize();
        if (carta.isValid())
            return carta;
    }
    if (QLocale::system().measurementSystem() == QLocale::ImperialUSSystem)
        return QPageSize(QPageSize::Letter);
    return QPageSize(QPageSize::A4);
}

QFont DocumentoStampa::caratterePerTwips(const QString& nome, double punti, bool grassetto)
{
    QFont f(nome);
    // The size in twips is set as pixels, since painting later scales twips to the device: 10
    // points become 200, and never less than 1.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(punti * 20))));
    f.setBold(grassetto);
    // Linear metrics, so the layout does not depend on the device's resolution.
    f.setHintingPreference(QFont::PreferNoHinting);
    // Kerning off keeps widths additive, so measured lines match what is drawn.
    f.setKerning(false);
    return f;
}

void DocumentoStampa::setMargini(double sinistro, double superiore, double inferiore)
{
    // Each margin is kept between zero and half the page's extent in its direction.
    m_margineSinistro = std::clamp(sinistro, 0.0, m_pagina.width() / 2);
    m_margineSuperiore = std::clamp(superiore, 0.0, m_pagina.height() / 2);
    m_margineInferiore = std::clamp(inferiore, 0.0, m_pagina.height() / 2);
}

void DocumentoStampa::iniziaDocumento()
{
    // Starting drops any pending table without laying it out, leaves overlay mode and opens page
    // one with the cursor at the top-left margins.
    m_pagine.clear();
    m_tabella.reset();
    m_sovrapposta = -1;
    m_corrente = -1;
    m_inCorso = true;
    m_pagine.push_back(Pagina());
    m_corrente = 0;
    m_x = m_margineSinistro;
    m_y = m_margineSuperiore;
}

void DocumentoStampa::terminaDocumento()
{
    // Acts once per started document. A pending table is laid out before the last page is closed,
    // so its rows land on pages that still get header and footer.
    if (!m_inCorso)
        return;
    if (m_tabella)
        chiudiTabella();
    chiudiPagina();
    m_inCorso = false;
}

void DocumentoStampa::nuovaPagina()
{
    // Ignored before start and during an overlay. The current page is closed first, which adds its
    // header and footer.
    if (!m_inCorso || m_sovrapposta >= 0)
        return;
    chiudiPagina();
    m_pagine.push_back(Pagina());
    m_corrente = m_pagine.size() - 1;
    m_x = m_margineSinistro;
    m_y = m_margineSuperiore;
}

DocumentoStampa::Pagina& DocumentoStampa::paginaCorrente()
{
    // During an overlay every element goes to the overlaid page.
    if (m_sovrapposta >= 0)
        return m_pagine[m_sovrapposta];
    if (m_corrente < 0) {
        // Printing before the document was started opens it, as the component did.
        iniziaDocumento();
    }
    return m_pagine[m_corrente];
}

void DocumentoStampa::aggiungi(Elemento elemento)
{
    paginaCorrente().elementi.push_back(std::move(elemento));
}

// No paging during an overlay. Calling paginaCorrente opens the document if needed. A page breaks
// only when the line passes the usable bottom and the cursor is below the top margin by more than
// half a twip.
void DocumentoStampa::posizionaRiga(double altezza)
{
    if (m_sovrapposta >= 0)
        return;
    paginaCorrente();
    // A line taller than the page goes where it is rather than opening pages for ever.
    if (m_y + altezza > fondoUtile() && m_y > m_margineSuperiore + 0.5)
        nuovaPagina();
}

// Closing a page adds its header and footer. m_primaIntestazione and m_primaPiede run first, with
// the document, so they can add elements or change those texts. Both use the footer font. The
// header's lines end 100 twips above the top margin, clamped at the top edge: a 1440 margin with
// two 240-twip lines starts at 1440 − 480 − 100 = 860.
void DocumentoStampa::chiudiPagina()
{
    if (m_corrente < 0 || m_corrente >= m_pagine.size())
        return;
    const double larghezza = m_pagina.width() - m_margineSinistro - margineDestro();
    if (m_primaIntestazione)
        m_primaIntestazione(*this);
    if (!m_intestazione.isEmpty()) {
        const QFont f = caratterePerTwips(m_nomePiede, m_dimensionePiede);
        const auto righe = righeDi(m_intestazione, f, larghezza);
        double altezza = 0;
        for (const auto& r : righe)
            altezza += r.altezza;
        double y = std::max(0.0, m_margineSuperiore - altezza - 100);
        for (const auto& r : righe) {
            m_pagine[m_corrente].elementi.push_back(
                Testo{QRectF(m_margineSinistro, y, larghezza, r.altezza), r.testo, f, Qt::AlignLeft | Qt::AlignTop, Qt::black});
            y += r.altezza;
        }
        m_pagine[m_corrente].conIntestazione = true;
    }
    if (m_primaPiede)
        m_primaPiede(*this);
    if (!m_piede.isEmpty()) {
        const QFont f = caratterePerTwips(m_nomePiede, m_dimensionePiede);
        // The footer starts 100 twips below the bottom margin's line and grows downward;
        // fondoPiede records where it ends.
        double y = m_pagina.height() - m_margineInferiore + 100;
        for (const auto& r : righeDi(m_piede, f, larghezza)) {
            m_pagine[m_corrente].elementi.push_back(
                Testo{QRectF(m_margineSinistro, y, larghezza, r.altezza), r.testo, f, Qt::AlignLeft | Qt::AlignTop, Qt::black});
            y += r.altezza;
        }
        m_pagine[m_corrente].conPiede = true;
        m_pagine[m_corrente].fondoPiede = y;
    }
}

// Wraps at the room from the cursor's x to the right margin. Each line checks for room before it
// is placed, so a paragraph can run over several pages; x then returns to the left margin.
void DocumentoStampa::stampaParagrafo(const QString& testo)
{
    const QFont f = caratterePerTwips(m_nome, m_dimensione, m_grassetto);
    const double larghezza = std::max(1.0, m_pagina.width() - margineDestro() - m_x);
    for (const auto& r : righeDi(testo, f, larghezza)) {
        posizionaRiga(r.altezza);
        aggiungi(Testo{QRectF(m_x, m_y, larghezza, r.altezza), r.testo, f, Qt::AlignLeft | Qt::AlignTop, Qt::black});
        m_y += r.altezza;
    }
    m_x = m_margineSinistro;
}

// The RTF is read into a document by LettoreRtf, then laid out like any rich text.
bool DocumentoStampa::stampaTestoRicco(const QByteArray& rtf)
{
    QTextDocument documento;
    LettoreRtf::leggi(rtf, documento);
    return stampaTestoRicco(documento);
}

// Copies the source into pieces converted to twips, pages each piece line by line and adds the
// slices to the pages. It returns false when kMaxPagineTestoRicco new pages were opened, and what
// is left is not printed.
bool DocumentoStampa::stampaTestoRicco(const QTextDocument& sorgente)
{
    paginaCorrente();
    const double x = m_x;
    const double larghezza = std::max(1.0, m_pagina.width() - margineDestro() - x);
    const double altezzaUtile = std::max(1.0, fondoUtile() - m_margineSuperiore);
    // Characters and pictures no taller than the room of a page, lengths no longer than it.
    const int maxPixel = std::max(1, static_cast<int>(altezzaUtile / 2));
    const QFont base = sorgente.defaultFont();
    // A base without a point size prints at 12 points; otherwise its twip size never exceeds
    // maxPixel.
    const double puntiBase = base.pointSizeF() > 0 ? std::min(base.pointSizeF(), maxPixel / 20.0) : 12;
    // The default tab distance goes from points to twips, kept between 20 twips and the line
    // width.
    const double tab = std::clamp(sorgente.defaultTextOption().tabStopDistance() * 20, 20.0, larghezza);

    // Points and point lengths of the read document become twips, clamped. The second value is the
    // height one character of the format can take at worst (alone on its line).
    auto carattere = [&](const QTextCharFormat& origine) -> std::pair<QTextCharFormat, double> {
        // Pictures are scaled to fit the width and the page's room, keeping their ratio and never
        // enlarged. For example, 600 × 300 points is 12000 × 6000 twips; in a 9000 width the scale
        // is 0.75, giving 9000 × 4500.
        if (origine.isImageFormat()) {
            QTextImageFormat f = origine.toImageFormat();
            const double w = std::max(1.0, f.width() * 20), h = std::max(1.0, f.height() * 20);
            const double scala = std::min({1.0, larghezza / w, altezzaUtile / h});
            f.setWidth(w * scala);
            f.setHeight(h * scala);
            return {f, h * scala + 2.0 * maxPixel};
        }
        QTextCharFormat f = origine;
        const double punti = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : puntiBase;
        // The size is clamped before ×20 so huge values cannot overflow, then kept within
        // 1..maxPixel. It becomes a pixel size as caratterePerTwips does, and its worst line
        // height counts as twice that.
        const int pixel = std::clamp(static_cast<int>(std::lround(std::clamp(punti, 0.0, 1e6) * 20)), 1, maxPixel);
        f.clearProperty(QTextFormat::FontPointSize);
        f.setProperty(QTextFormat::FontPixelSize, pixel);
        f.setProperty(QTextFormat::FontHintingPreference, QFont::PreferNoHinting);
        return {f, 2.0 * pixel};
    };
    auto paragrafo = [&](QTextBlockFormat fb) {
        // Margins go to twips. The left margin takes at most three quarters of the width and the
        // right one what is left of that. The indent may go negative down to the left margin, so a
        // hanging indent stays on the page.
        const double sinistro = std::clamp(fb.leftMargin() * 20, 0.0, larghezza * 0.75);
        const double destro = std::clamp(fb.rightMargin() * 20, 0.0, larghezza * 0.75 - sinistro);
        fb.setLeftMargin(sinistro);
        fb.setRightMargin(destro);
        fb.setTextIndent(std::clamp(fb.textIndent() * 20, -sinistro, larghezza - sinistro - destro));
        fb.setTopMargin(std::clamp(fb.topMargin() * 20, 0.0, altezzaUtile));
        fb.setBottomMargin(std::clamp(fb.bottomMargin() * 20, 0.0, altezzaUtile));
        QList<QTextOption::Tab> tabs = fb.tabPositions();
        for (auto& t : tabs)
            t.position = std::clamp(t.position * 20, 0.0, larghezza);
        fb.setTabPositions(tabs);
        // A page break after the paragraph is kept in a private property, and the format's own
        // policy is reset to Auto. Only impagina breaks pages, against this document's pages.
        const bool dopo = fb.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter;
        fb.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        fb.setProperty(kInterruzioneDopo, dopo);
        return fb;
    };

    // Laid out in pieces whose height, at worst, stays far below what the text layout can count:
    // each piece costs time in its own size, so a long text costs time linear in its length.
    const int primaPagina = m_pagine.size();
    bool completo = true;
    bool interruzione = false; // a page break waiting for what follows
    // Fixes a piece's width and places its lines. Slices [daY, finoA) of the piece go onto the
    // current page at the cursor, and m_y follows them.
    auto impagina = [&](const std::shared_ptr<QTextDocument>& doc) {
        doc->setTextWidth(larghezza);
        QAbstractTextDocumentLayout* layout = doc->documentLayout();
        const double altezza = layout->documentSize().height();
        double daY = 0;
        double fineRighe = 0; // bottom of the last line placed
        // An empty span adds nothing but still moves the cursor and the slice start.
        auto emetti = [&](double finoA) {
            if (finoA > daY)
                aggiungi(TestoRicco{doc, daY, finoA, QPointF(x, m_y)});
            m_y += finoA - daY;
            daY = finoA;
        };
        // In an overlay the whole piece goes onto that page as one slice, with no page breaks.
        if (m_sovrapposta >= 0) {
            emetti(altezza);
            return;
        }
        {
            for (QTextBlock b = doc->begin(); b.isValid() && completo; b = b.next()) {
                const QRectF rb = layout->blockBoundingRect(b);
                const QTextLayout* tl = b.layout();
                for (int i = 0; tl && i < tl->lineCount(); ++i) {
                    const QTextLine linea = tl->lineAt(i);
                    const double sopra = rb.top() + linea.y();
                    const double sotto = sopra + linea.height();
                    // True when the line would start below the top margin, i.e. the page already
                    // holds something.
                    const bool sottoIlTitolo = m_y + (sopra - daY) > m_margineSuperiore + 0.5;
                    const bool nonEntra = m_y + (sotto - daY) > fondoUtile() && sottoIlTitolo;
                    // A page break at the top of a page already empty makes no blank page.
                    if (nonEntra || (interruzione && sottoIlTitolo)) {
                        // The page ends with the last line; the blank before the next one stays
                        // behind, so no slice reaches into the bottom margin.
                        emetti(std::max(daY, fineRighe));
                        // Counts only the pages opened by this call, so the cap bounds one rich
                        // text.
                        if (m_pagine.size() - primaPagina >= kMaxPagineTestoRicco) {
                            completo = false;
                            break;
                        }
                        nuovaPagina();
                        paginaCorrente();
                        // The next slice starts at this line's top, so the gap above it is not
                        // carried to the new page.
                        daY = sopra;
                    }
                    // A pending break is used up by the first line after it, whether or not that
                    // line opened a page.
                    interruzione = false;
                    fineRighe = sotto;
                }
                // The flag lives outside impagina, so a break after a piece's last paragraph still
                // applies to the next piece.
                if (b.blockFormat().boolProperty(kInterruzioneDopo))
                    interruzione = true;
            }
        }
        if (completo) {
            // The spacing after the last line moves what follows, with nothing to draw.
            emetti(std::max(daY, fineRighe));
            // The cursor also moves past the spacing below the last line; in total it moves by the
            // piece's remaining height.
            m_y += std::max(0.0, altezza - daY);
        }
    };

    std::shared_ptr<QTextDocument> pezzo;
    QTextCursor cursore;
    // stima is the worst-case height of the current piece, estimated from character counts; a
    // piece is closed before it would pass kAltezzaPezzo.
    double stima = 0;
    bool primoBlocco = true;
    bool pezzoVuoto = true;
    // Each piece is filled in one edit: laid out once when it is paged, not again for every run.
    auto chiudiPezzo = [&] {
        cursore.endEditBlock();
        impagina(pezzo);
    };
    // Pages the previous piece before making a new one, with no margin, the twip base font and the
    // tab distance.
    auto nuovoPezzo = [&] {
        if (pezzo)
            chiudiPezzo();
        pezzo = std::make_shared<QTextDocument>();
        pezzo->setUndoRedoEnabled(false);
        pezzo->setDocumentMargin(0);
        pezzo->setDefaultFont(caratterePerTwips(base.family(), puntiBase));
        QTextOption opzioni = pezzo->defaultTextOption();
        opzioni.setTabStopDistance(tab);
        pezzo->setDefaultTextOption(opzioni);
        cursore = QTextCursor(pezzo.get());
        cursore.beginEditBlock();
        stima = 0;
        pezzoVuoto = true;
        primoBlocco = true;
    };
    // A fresh piece already has an empty first block, so its format is set instead of inserting a
    // blank paragraph before it.
    auto apriBlocco = [&](const QTextBlockFormat& fb, const QTextCharFormat& fc) {
        if (primoBlocco) {
            cursore.setBlockFormat(fb);
            cursore.setBlockCharFormat(fc);
            primoBlocco = false;
        } else {
            cursore.insertBlock(fb, fc);
        }
    };

    // A run of text with one format and the worst height of each of its characters.
    struct Frammento
    {
        QString testo;
        QTextCharFormat formato;
        double alto;
    };
    QVector<Frammento> frammenti;
    nuovoPezzo();
    for (QTextBlock b = sorgente.begin(); b.isValid() && completo; b = b.next()) {
        const QTextBlockFormat fb = paragrafo(b.blockFormat());
        const auto [fcBlocco, altaRiga] = carattere(b.charFormat());
        // The worst height of the paragraph with no text: its margins plus one line of its own
        // format.
        const double margini = fb.topMargin() + fb.bottomMargin() + altaRiga;
        frammenti.clear();
        double totale = margini;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            if (!fr.isValid())
                continue;
            const auto [fc, alto] = carattere(fr.charFormat());
            // The document keeps a long run of text in several fragments: one run here, so that a
            // paragraph split between pieces is split at a blank.
            if (!frammenti.isEmpty() && !fc.isImageFormat() && frammenti.back().formato == fc)
                frammenti.back().testo += fr.text();
            else
                frammenti.push_back({fr.text(), fc, alto});
            // Every character counts at its worst height: 1000 characters at 12 points (240 twips,
            // worst 480) add 480000, far below a piece.
            totale += fr.length() * alto;
        }
        // A paragraph starts a new piece rather than being split, unless it is larger than a piece.
        if (!primoBlocco && stima + totale > kAltezzaPezzo)
            nuovoPezzo();
        apriBlocco(fb, fcBlocco);
        stima += margini;
        for (const auto& [testo, fc, alto] : frammenti) {
            if (fc.isImageFormat()) {
                // Pictures are found by name in the piece's own resources, so each is copied from
                // the source.
                const QUrl nome(fc.toImageFormat().name());
                pezzo->addResource(QTextDocument::ImageResource, nome, sorgente.resource(QTextDocument::ImageResource, nome));
            }
            qsizetype da = 0;
            while (da < testo.size()) {
                qsizetype n = testo.size() - da;
                // What fits in the room left: with stima at 7999000 and 480 per character, n =
                // 1000 / 480 → 2. The search looks back at most 199 characters for a blank.
                if (stima + n * alto > kAltezzaPezzo) {
                    n = static_cast<qsizetype>(std::max(0.0, (kAltezzaPezzo - stima) / alto));
                    // Cut after a blank where one is near, so no word is split between pieces; a
                    // piece with little room left is closed instead.
                    bool bianco = false;
                    for (qsizetype k = n; k > 1 && k > n - 200; --k)
                        if (testo.at(da + k - 1).isSpace()) {
                            n = k;
                            bianco = true;
                            break;
                        }
                    // Without a blank, a piece that already has content is closed. Only an empty
                    // piece is cut inside a word, so each pass makes progress.
                    if (!bianco && !pezzoVuoto)
                        n = 0;
                    if (n == 0) {
                        // This piece is full: the paragraph goes on in the next one.
                        nuovoPezzo();
                        // The continuation carries neither the top margin nor the first-line
                        // indent; only its bottom margin and one line are counted.
                        QTextBlockFormat seguito = fb;
                        seguito.setTopMargin(0);
                        seguito.setTextIndent(0);
                        apriBlocco(seguito, fcBlocco);
                        stima += fb.bottomMargin() + altaRiga;
                        if (fc.isImageFormat()) {
                            const QUrl nome(fc.toImageFormat().name());
                            pezzo->addResource(QTextDocument::ImageResource, nome,
                                               sorgente.resource(QTextDocument::ImageResource, nome));
                        }
                        // The same run is tried again, now in the fresh piece.
                        continue;
                    }
                    // A cut never separates the two halves of a surrogate pair.
                    if (n > 1 && testo.at(da + n - 1).isHighSurrogate())
                        --n;
                }
                cursore.insertText(testo.mid(da, n), fc);
                pezzoVuoto = false;
                stima += n * alto;
                da += n;
            }
        }
    }
    // After the page cap the last piece is not paged.
    if (completo)
        chiudiPezzo();
    m_x = m_margineSinistro;
    return completo;
}

// A pending table is laid out first. The new one takes the current font name, size and bold. The
// returned reference lasts until the next aggiungiTabella, chiudiTabella or iniziaDocumento.
TabellaStampa& DocumentoStampa::aggiungiTabella(const QString& formato, const QString& intestazione,
                                                const QString& corpo, const QColor& sfondoIntestazione)
{
    if (m_tabella)
        chiudiTabella();
    m_tabella = std::make_unique<TabellaStampa>(formato, intestazione, corpo, QFont(m_nome), m_dimensione);
    m_tabella->setGrassetto(m_grassetto);
    m_tabella->setSfondoIntestazione(sfondoIntestazione);
    return *m_tabella;
}

void DocumentoStampa::chiudiTabella()
{
    if (!m_tabella)
        return;
    // Moving the table out leaves m_tabella empty while its rows are placed.
    std::unique_ptr<TabellaStampa> t = std::move(m_tabella);
    const QVector<TabellaStampa::Colonna>& colonne = t->formatoColonne();
    const QString famiglia = t->carattere().family();

    struct Piazzata
    {
        int colonna;
        double x, larghezza;
        QFont carattere;
        int flags;
        const CellaStampa* cella;
    };
    QVector<Piazzata> piazzate;
    // The title row prints only when titles were given. A row's height is the largest of its set
    // height and each cell's text height plus vertical padding.
    for (int r = t->conIntestazione() ? 0 : 1; r <= t->righe(); ++r) {
        piazzate.clear();
        double altezza = t->altezzaRiga(r);
        double x = m_margineSinistro;
        for (int c = 1; c <= colonne.size();) {
            const CellaStampa* cella = t->cellaSe(r, c);
            // The span is kept within the columns left: with 4 columns, a cell at column 3 with
            // span 5 covers 2. The covered cells are skipped because c advances by the span.
            const int span = std::clamp(cella->span, 1, static_cast<int>(colonne.size()) - c + 1);
            double larghezza = 0;
            for (int k = c; k < c + span; ++k)
                larghezza += colonne[k - 1].larghezza;
            // A size of zero or less falls back to the table's size.
            const double punti = cella->dimensione > 0 ? cella->dimensione : t->dimensione();
            const QFont f = caratterePerTwips(famiglia, punti, cella->grassetto.value_or(t->grassetto()));
            const QFontMetricsF fm(f);
            const double utile = std::max(1.0, larghezza - 2 * kPaddingCella);
            double alta = fm.lineSpacing();
            // Text on one line that fits takes one line spacing; otherwise it wraps at blanks
            // only, so numbers stay whole, within the width minus padding.
            const bool suPiuRighe = cella->testo.contains(QLatin1Char('\n')) || cella->testo.contains(QLatin1Char('\r'));
            if (suPiuRighe || fm.horizontalAdvance(cella->testo) > utile) {
                alta = 0;
                for (const auto& riga : righeDi(cella->testo, f, utile, QTextOption::WordWrap))
                    alta += riga.altezza;
            }
            altezza = std::max(altezza, alta + 2 * kPaddingVerticale);
            piazzate.push_back({c, x, larghezza, f,
                                flagsAllineamento(cella->allineamento, colonne[c - 1].centrata) | Qt::AlignVCenter
                                    | Qt::TextWordWrap,
                                cella});
            x += larghezza;
            c += span;
        }
        // No row is taller than a page's room: one that would be keeps what fits, from its top.
        const double stanza = std::max(1.0, fondoUtile() - m_margineSuperiore);
        const bool tagliata = altezza > stanza;
        if (tagliata) {
            altezza = stanza;
            for (Piazzata& p : piazzate)
                p.flags = (p.flags & ~Qt::AlignVertical_Mask) | Qt::AlignTop;
        }
        // The row's full height is known before placing, so a page break comes before the row,
        // never inside it.
        posizionaRiga(altezza);
        // The title row's background spans the whole table width.
        if (r == 0 && t->sfondoIntestazione().isValid())
            aggiungi(Sfondo{QRectF(m_margineSinistro, m_y, t->larghezza(), altezza), t->sfondoIntestazione()});
        for (const Piazzata& p : piazzate) {
            if (p.cella->testo.isEmpty())
                continue;
            QRectF riquadro(p.x + kPaddingCella, m_y, std::max(1.0, p.larghezza - 2 * kPaddingCella), altezza);
            aggiungi(Testo{riquadro, p.cella->testo, p.carattere, p.flags, Qt::black, tagliata});
        }
        // With a border, each row gets a grey rule 10 twips thick along its bottom.
        if (t->bordo()) {
            const QColor grigio(128, 128, 128);
            aggiungi(Linea{QPointF(m_margineSinistro, m_y + altezza),
                           QPointF(m_margineSinistro + t->larghezza(), m_y + altezza), grigio, 10});
        }
        m_y += altezza;
    }
    m_x = m_margineSinistro;
}

void DocumentoStampa::disegnaLinea(double x1, double y1, double x2, double y2)
{
    // Draws in twips with the current pen, without moving the cursor.
    aggiungi(Linea{QPointF(x1, y1), QPointF(x2, y2), m_penna, 10});
}

bool DocumentoStampa::iniziaSovrapposizione(int pagina)
{
    // Pages count from 1 and only existing pages can be overlaid. x returns to the left margin; y
    // stays where it was.
    if (pagina < 1 || pagina > m_pagine.size())
        return false;
    m_sovrapposta = pagina - 1;
    m_x = m_margineSinistro;
    return true;
}

void DocumentoStampa::terminaSovrapposizione()
{
    m_sovrapposta = -1;
}

// Gives the text of the page's text boxes and of the rich-text lines whose tops fall in each
// slice, joined by line feeds in element order.
QString DocumentoStampa::testoPagina(int indice) const
{
    QStringList parti;
    if (indice < 0 || indice >= m_pagine.size())
        return QString();
    for (const Elemento& e : m_pagine[indice].elementi) {
        if (const auto* t = std::get_if<Testo>(&e)) {
            parti << t->testo;
        } else if (const auto* rt = std::get_if<TestoRicco>(&e)) {
            // The lines of the slice that lands on this page.
            QStringList righe;
            QAbstractTextDocumentLayout* layout = rt->documento->documentLayout();
            for (QTextBlock b = rt->documento->begin(); b.isValid(); b = b.next()) {
                const QRectF rb = layout->blockBoundingRect(b);
                const QTextLayout* tl = b.layout();
                for (int i = 0; tl && i < tl->lineCount(); ++i) {
                    const QTextLine l = tl->lineAt(i);
                    const double sopra = rb.top() + l.y();
                    // A half-twip tolerance puts a line that starts exactly on a slice edge in the
                    // slice below it.
                    if (sopra >= rt->daY - 0.5 && sopra < rt->aY - 0.5)
                        righe << b.text().mid(l.textStart(), l.textLength());
                }
            }
            parti << righe.join(QLatin1Char('\n'));
        }
    }
    return parti.join(QLatin1Char('\n'));
}

// Only the plain text boxes, with their boxes and fonts; rich-text slices are left out.
QVector<DocumentoStampa::Testo> DocumentoStampa::testiPagina(int indice) const
{
    QVector<Testo> testi;
    if (indice < 0 || indice >= m_pagine.size())
        return testi;
    for (const Elemento& e : m_pagine[indice].elementi)
        if (const auto* t = std::get_if<Testo>(&e))
            testi.push_back(*t);
    return testi;
}

void DocumentoStampa::disegnaPagina(QPainter& painter, int indice, double dpiX, double dpiY) const
{
    if (indice < 0 || indice >= m_pagine.size())
        return;
    painter.save();
    // One twip is dpi/1440 device units, so all elements are drawn in twips.
    painter.scale(dpiX / 1440.0, dpiY / 1440.0);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const Elemento& e : m_pagine[indice].elementi) {
        if (const auto* t = std::get_if<Testo>(&e)) {
            painter.setFont(t->carattere);
            painter.setPen(t->colore);
            if (t->ritaglia) {
                painter.save();
                painter.setClipRect(t->riquadro, Qt::IntersectClip);
                painter.drawText(t->riquadro, t->allineamento, t->testo);
                painter.restore();
            } else {
                painter.drawText(t->riquadro, t->allineamento, t->testo);
            }
        } else if (const auto* l = std::get_if<Linea>(&e)) {
            painter.setPen(QPen(l->colore, l->spessore));
            painter.drawLine(l->da, l->a);
        } else if (const auto* s = std::get_if<Sfondo>(&e)) {
            painter.fillRect(s->riquadro, s->colore);
        } else if (const auto* rt = std::get_if<TestoRicco>(&e)) {
            painter.save();
            // The slice's top (daY) is moved onto its position on the page. It is clipped to the
            // slice, so lines of the neighbouring slices do not show.
            painter.translate(rt->posizione.x(), rt->posizione.y() - rt->daY);
            const QRectF taglio(0, rt->daY, rt->documento->textWidth(), rt->aY - rt->daY);
            painter.setClipRect(taglio);
            QAbstractTextDocumentLayout::PaintContext contesto;
            contesto.clip = taglio;
            // Rich text draws in black whatever the palette.
            contesto.palette.setColor(QPalette::Text, Qt::black);
            rt->documento->documentLayout()->draw(&painter, contesto);
            painter.restore();
        }
    }
    painter.restore();
}

void DocumentoStampa::preparaStampante(QPrinter& printer) const
{
    printer.setPageSize(m_carta);
    printer.setPageOrientation(QPageLayout::Portrait);
    // Full page with zero margins puts the twip origin at the paper's corner, as the layout
    // assumes.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

void DocumentoStampa::stampa(QPrinter& printer) const
{
    QPainter painter;
    if (m_pagine.isEmpty() || !painter.begin(&printer))
        return;
    int da = 1, a = m_pagine.size();
    // A page range counts from 1; a "to" page of 0 means up to the last page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        da = std::max(1, printer.fromPage());
        a = std::min(a, printer.toPage() > 0 ? printer.toPage() : a);
    }
    for (int p = da; p <= a; ++p) {
        if (p > da)
            printer.newPage();
        disegnaPagina(painter, p - 1, printer.logicalDpiX(), printer.logicalDpiY());
    }
    painter.end();
}

bool DocumentoStampa::scriviPdf(const QString& percorso, QString* errore) const
{
    // QSaveFile writes aside and replaces the file only on commit, so a failed export leaves any
    // earlier file in place.
    QSaveFile file(percorso);
    if (!file.open(QIODevice::WriteOnly)) {
        if (errore)
            *errore = file.errorString();
        return false;
    }
    {
        // The writer is scoped so it finishes the PDF before the commit; the title is the file's
        // base name.
        QPdfWriter writer(&file);
        writer.setPageSize(m_carta);
        writer.setPageOrientation(QPageLayout::Portrait);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("Ordivo"));
        writer.setTitle(QFileInfo(percorso).completeBaseName());
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (errore)
                *errore = QStringLiteral("PDF");
            file.cancelWriting();
            return false;
        }
        for (int i = 0; i < m_pagine.size(); ++i) {
            if (i > 0)
                writer.newPage();
            disegnaPagina(painter, i, writer.logicalDpiX(), writer.logicalDpiY());
        }
        painter.end();
    }
    if (!file.commit()) {
        if (errore)
            *errore = file.errorString();
        return false;
    }
    return true;
}

// Sets a cell in one call; the column counts from 1, and an out-of-range cell is written to the
// discarded scratch cell.
void scriviCella(TabellaStampa& t, int r, int c, const QString& testo, double punti, bool grassetto,
                 Allineamento allineamento, int span)
{
    CellaStampa& cella = t.cella(r, c);
    cella.testo = testo;
    cella.dimensione = punti;
    cella.grassetto = grassetto;
    cella.allineamento = allineamento;
    cella.span = span;
}
