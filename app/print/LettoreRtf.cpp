/*
 * Reads RTF bytes into a QTextDocument in one pass. Lettore walks the bytes: braces save and
 * restore a Stato on a stack, control words and symbols are parsed by controllo and simbolo and
 * handled by parolaDiControllo, which either gives the group a destination (font table, colour
 * table, picture, skipped) or changes character and paragraph settings. Text bytes are decoded
 * through the code page of the current font or of the document, using Qt's decoders or iconv, and
 * aggiungiTesto gathers them into runs of equal format in m_pezzi until fineParagrafo inserts the
 * whole paragraph as one block. Picture hex data collects in m_immagine and becomes an inline
 * image when its group closes. LettoreRtf::leggi checks the header, clears the document, runs the
 * reader and reports pictures and font families that were left out.
 */
#include "print/LettoreRtf.h"

#include <QColor>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTextImageFormat>
#include <QTextOption>
#include <QUrl>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <optional>
#include <cmath>
#include <cstdint>
#include <limits>

#include <iconv.h>

namespace {

// Windows-1252 above 0x7F where it differs from Latin-1 (0x80-0x9F); 0 = undefined there.
constexpr std::array<char16_t, 32> kCp1252Alti = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Deeper nesting than any word processor writes; beyond it groups are counted, not kept.
constexpr int kMaxProfondita = 2000;

// Lengths (indents, spacing, tab stops, picture sizes) beyond any paper are damage: 22 inches in
// twips, more than the long side of A3. Kept small so that sums of them stay far from the limits
// of the text layout's fixed-point arithmetic.
constexpr int kMaxTwips = 31680;
// Tab stops a paragraph may carry; word processors write a handful.
constexpr int kMaxTab = 64;
// The tab width when the file names none (RTF's own default, half an inch).
constexpr int kTabPredefinito = 720;

// Clamps an RTF length to ±kMaxTwips, so \li99999 becomes 31680 and a negative indent beyond it
// becomes -31680.
int lunghezza(int twips)
{
    return std::clamp(twips, -kMaxTwips, kMaxTwips);
}

// Where the current group's content goes: shown text, discarded, font-table names, colour-table
// entries or the hex bytes of a picture. It is part of Stato, so it ends when its group closes.
enum class Destinazione { Testo, Salta, TabellaFont, TabellaColori, Immagine };

// The settings saved on each '{' and restored on the matching '}', so what a group changes ends
// with the group.
struct Stato
{
    Destinazione dest = Destinazione::Testo;
    // Characters.
    int font = -1;
    // Font size in half-points, RTF's unit for \fs: 24 is 12 pt.
    int mezziPunti = 24;
    bool grassetto = false, corsivo = false, sottolineato = false, barrato = false, nascosto = false;
    // Index into m_colori; 0 and indexes with no valid entry leave the text in its default colour.
    int colore = 0;
    int uc = 1;
    // Paragraph (twips).
    Qt::Alignment allineamento = Qt::AlignLeft;
    // All in twips; fineParagrafo divides by 20 to get the points the block format takes.
    int rientroSx = 0, rientroDx = 0, primaRiga = 0, spazioPrima = 0, spazioDopo = 0;
    QList<QTextOption::Tab> tab; // positions in twips
    // Set by \tqr, \tqdec or \tqc; the next \tx uses it and sets it back to a left tab.
    QTextOption::TabType tipoTab = QTextOption::LeftTab; // of the next \tx

    // \plain: back to the document's default font at 12 pt with no emphasis or colour.
    void azzeraCaratteri(int fontPredefinito)
    {
        font = fontPredefinito;
        mezziPunti = 24;
        grassetto = corsivo = sottolineato = barrato = nascosto = false;
        colore = 0;
    }
    // \pard: the paragraph's alignment, indents, spacing and tab stops back to their defaults.
    void azzeraParagrafo()
    {
        allineamento = Qt::AlignLeft;
        rientroSx = rientroDx = primaRiga = spazioPrima = spazioDopo = 0;
        tab.clear();
        tipoTab = QTextOption::LeftTab;
    }
};

// An entry of the font table, keyed by the number of its \f.
struct Font
{
    QString nome;
    // Set by \fcharset or \cpg; when non-zero it replaces the \ansicpg code page for bytes written
    // in this font.
    int codepage = 0; // 0 = the document's
};

// Maps an RTF \fcharset to a Windows code page, for example 204 to 1251; 0 means the document's
// code page, also for charsets not listed.
int codepageDaCharset(int charset)
{
    switch (charset) {
    case 0: case 1: return 0;
    case 2: return 0; // symbol fonts: their bytes are glyph numbers, read as Latin
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 0;
    }
}

// Code pages whose characters may take two bytes; byteCodificato holds a first byte until its
// second arrives for these only.
bool doppioByte(int codepage)
{
    return codepage == 932 || codepage == 936 || codepage == 949 || codepage == 950;
}

// The first byte of a two-byte character in a double-byte code page.
bool primoDiDue(int codepage, unsigned char b)
{
    // Code page 932 has lead bytes in two ranges; the others lead with any byte from 0x81 to 0xFE,
    // so 0xA0 starts a pair in 936 but stands alone in 932.
    if (codepage == 932)
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    return b >= 0x81 && b <= 0xFE;
}

// A code page through glibc's iconv, for what Qt's converters do not know (the double-byte pages
// among them). One character at a time: its one or two bytes in, the character out.
class Iconv
{
public:
    // Code page 10000 is named MACINTOSH, the others CP followed by their number; a failed
    // iconv_open leaves the (iconv_t)-1 that valido() tests.
    explicit Iconv(int codepage)
    {
        const QByteArray nome = codepage == 10000 ? QByteArray("MACINTOSH") : "CP" + QByteArray::number(codepage);
        m_cd = iconv_open("UTF-8", nome.constData());
    }
    ~Iconv()
    {
        if (valido())
            iconv_close(m_cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool valido() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Empty when the bytes are no character of the code page.
    QString decodifica(const char* byte, size_t n)
    {
        // A character here is one or two bytes; anything else, or a converter that failed to open,
        // gives no text.
        if (!valido() || n == 0 || n > 2)
            return QString();
        // Resets the converter's shift state, so a character that failed before cannot affect this
        // one.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char ingresso[2] = {byte[0], n > 1 ? byte[1] : '\0'};
        char uscita[16];
        char* pin = ingresso;
        char* pout = uscita;
        size_t restoIn = n, restoOut = sizeof uscita;
        // A conversion that stops early, or leaves input unread, counts as no character.
        if (iconv(m_cd, &pin, &restoIn, &pout, &restoOut) == static_cast<size_t>(-1) || restoIn != 0)
            return QString();
        return QString::fromUtf8(uscita, pout - uscita);
    }

private:
    iconv_t m_cd;
};

// A picture being read: PNG and JPEG are shown, other kinds (metafiles, bitmaps) skipped.
struct Immagine
{
    enum class Tipo { Altro, Png, Jpeg } tipo = Tipo::Altro;
    QByteArray dati;
    int larghezza = 0, altezza = 0; // \picwgoal, \pichgoal (twips)
    // Set by \picscalex and \picscaley, clamped to 1..1000.
    int scalaX = 100, scalaY = 100; // percent
};

// Names of destinations whose content is never shown.
const QSet<QByteArray>& destinazioniDaSaltare()
{
    // Built once, on first use, and shared by every reader.
    static const QSet<QByteArray> nomi = {
        "stylesheet", "info", "object", "header", "headerl", "headerr", "headerf", "footer", "footerl",
        "footerr", "footerf", "footnote", "fldinst", "annotation", "atnid", "atnauthor", "atntime", "atnref",
        "xe", "tc", "txe", "rxe", "bkmkstart", "bkmkend", "filetbl", "revtbl", "listtable", "listoverridetable",
        "pgdsctbl", "rsidtbl", "generator", "themedata", "colorschememapping", "datastore", "latentstyles",
        "nonshppict", "shpinst", "shp", "company", "operator", "title", "author", "doccomm",
        "keywords", "subject", "userprops", "xmlnstbl", "ftnsep", "ftnsepc", "aftnsep", "aftnsepc",
        "template", "background", "defchp", "defpap", "pnseclvl", "listpicture", "mmathPr", "formfield",
        "datafield", "buptim", "creatim", "revtim", "printim", "nextfile", "private", "comment", "hlinkbase"};
    return nomi;
}

// Holds a reference to the bytes and to the document, so both must outlive it; leggi() is meant to
// be called once.
class Lettore
{
public:
    Lettore(const QByteArray& dati, QTextDocument& doc) : m_dati(dati), m_doc(doc), m_cursore(&doc) {}

    void leggi()
    {
        // One edit for the whole document: the text is laid out once, by whoever shows it, not
        // again for every run inserted into a paragraph.
        m_cursore.beginEditBlock();
        const char* p = m_dati.constData();
        const qsizetype n = m_dati.size();
        qsizetype i = 0;
        // Reading stops at the end of the data or once the outermost group has closed.
        while (i < n && !m_finito) {
            const unsigned char c = static_cast<unsigned char>(p[i]);
            if (c == '{') {
                apriGruppo();
                ++i;
            } else if (c == '}') {
                chiudiGruppo();
                ++i;
            } else if (c == '\\') {
                i = controllo(i + 1);
            } else if (m_stato.dest == Destinazione::Immagine) {
                datoImmagine(c);
                ++i;
            } else if (c == '\r' || c == '\n') {
                ++i;
            } else {
                m_inizioGruppo = false;
                if (c == '\t')
                    carattere(QChar(u'\t'));
                else if (c >= 0x80 || m_primoByte >= 0)
                    byteCodificato(c);
                else
                    carattere(QChar(static_cast<char16_t>(c)));
                ++i;
            }
        }
        // The last paragraph is added only if it holds text.
        fineParagrafo(false);
        m_cursore.endEditBlock();
        // Qt's own default tab is a few points wide; a document tabs the way its file says.
        QTextOption opzioni = m_doc.defaultTextOption();
        // Twips to points: the RTF default of 720 gives tab stops every 36 pt.
        opzioni.setTabStopDistance(m_tabPredefinito / 20.0);
        m_doc.setDefaultTextOption(opzioni);
    }

private:
    // ---- groups
    void apriGruppo()
    {
        m_saltaFallback = 0;
        m_primoByte = -1;
        // Beyond the limit nothing is saved, so formatting changed inside such a group stays in
        // force after it closes.
        if (m_pila.size() >= kMaxProfondita) {
            ++m_eccesso;
            return;
        }
        m_pila.push_back(m_stato);
        m_inizioGruppo = true;
        m_asterisco = false;
    }

    void chiudiGruppo()
    {
        m_saltaFallback = 0;
        m_primoByte = -1;
        // Closing braces first pay off the groups that were only counted, so the stack is popped
        // only for groups it saved.
        if (m_eccesso > 0) {
            --m_eccesso;
            return;
        }
        // A '}' with nothing open is ignored.
        if (m_pila.isEmpty())
            return;
        // A nested font entry such as {\f1 Arial;} closes inside the font table; its name is
        // stored here even when its ';' is missing.
        if (m_stato.dest == Destinazione::TabellaFont && m_pila.back().dest == Destinazione::TabellaFont)
            chiudiNomeFont();
        // Decided before the state is restored: a picture ends only when the group leaving \pict
        // closes, not an inner group within it.
        const bool fineImmagine = m_stato.dest == Destinazione::Immagine && m_pila.back().dest != Destinazione::Immagine;
        m_stato = m_pila.back();
        m_pila.pop_back();
        m_inizioGruppo = false;
        m_asterisco = false;
        // Runs after the restore, so the picture is checked against the destination and hidden
        // flag of the group around it.
        if (fineImmagine)
            inserisciImmagine();
        // What follows the document's closing brace is not part of it.
        if (m_pila.isEmpty())
            m_finito = true;
    }

    // ---- control words and symbols; returns the index after them
    qsizetype controllo(qsizetype i)
    {
        const char* p = m_dati.constData();
        const qsizetype n = m_dati.size();
        // A backslash at the very end of the data is ignored.
        if (i >= n)
            return i;
        const unsigned char c = static_cast<unsigned char>(p[i]);
        // Anything but an ASCII letter after the backslash is a control symbol.
        if (!std::isalpha(c) || c >= 0x80) {
            return simbolo(i);
        }
        QByteArray parola;
        while (i < n && std::isalpha(static_cast<unsigned char>(p[i])) && static_cast<unsigned char>(p[i]) < 0x80) {
            // Every letter is consumed, but only the first 32 are kept, which no word handled here
            // exceeds.
            if (parola.size() < 32)
                parola.append(p[i]);
            ++i;
        }
        bool conParametro = false;
        bool negativo = false;
        long long valore = 0;
        // A minus counts only when a digit follows; otherwise it stays in the text.
        if (i < n && p[i] == '-' && i + 1 < n && std::isdigit(static_cast<unsigned char>(p[i + 1]))) {
            negativo = true;
            ++i;
        }
        while (i < n && std::isdigit(static_cast<unsigned char>(p[i]))) {
            conParametro = true;
            // Digits beyond this stop growing the value, so a long number cannot overflow before
            // the clamp to int below.
            if (valore < 100000000000LL)
                valore = valore * 10 + (p[i] - '0');
            ++i;
        }
        // One space after a control word is its delimiter, not text.
        if (i < n && p[i] == ' ')
            ++i;
        if (negativo)
            valore = -valore;
        valore = std::clamp<long long>(valore, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        // \bin carries raw bytes that must not be read as RTF.
        if (parola == "bin") {
            // \binN takes the next N bytes raw, clamped to what remains: \bin5 with 3 bytes left
            // takes 3. Only a picture keeps them.
            const long long salta = std::clamp<long long>(valore, 0, n - i);
            if (m_stato.dest == Destinazione::Immagine)
                m_immagine.dati.append(p + i, static_cast<qsizetype>(salta));
            return i + salta;
        }
        parolaDiControllo(parola, conParametro, static_cast<int>(valore));
        return i;
    }

    qsizetype simbolo(qsizetype i)
    {
        const char* p = m_dati.constData();
        const qsizetype n = m_dati.size();
        const char c = p[i];
        const bool eraInizio = m_inizioGruppo;
        m_inizioGruppo = false;
        // Any other escape drops a lead byte still waiting for its second.
        if (c != '\'' && c != '\\' && c != '{' && c != '}')
            m_primoByte = -1;
        switch (c) {
        case '*':
            // \* marks a destination only as the group's first item; elsewhere it is ignored.
            if (eraInizio) {
                m_asterisco = true;
                m_inizioGruppo = true; // the destination's name still counts as the group's first word
            }
            return i + 1;
        case '\'': {
            // Both hex digits must exist and be valid; otherwise only the quote is skipped and the
            // next bytes are read as text.
            if (i + 2 < n) {
                const int alto = esadecimale(p[i + 1]);
                const int basso = esadecimale(p[i + 2]);
                if (alto >= 0 && basso >= 0) {
                    byteCodificato(static_cast<unsigned char>(alto * 16 + basso));
                    return i + 3;
                }
            }
            return std::min(n, i + 1);
        }
        case '\\': case '{': case '}':
            // Also the second byte of a double-byte character, escaped because it is one of these.
            if (m_primoByte >= 0)
                byteCodificato(static_cast<unsigned char>(c));
            else
                carattere(QChar(static_cast<char16_t>(c)));
            return i + 1;
        case '~':
            carattere(QChar(0x00A0));
            return i + 1;
        case '_':
            carattere(QChar(0x2011));
            return i + 1;
        case '\t':
            carattere(QChar(u'\t'));
            return i + 1;
        // A backslash followed by CR or LF is a paragraph break, like \par.
        case '\r': case '\n':
            fineParagrafo(true);
            return i + 1;
        default:
            return i + 1; // \- optional hyphen, \: index entry, \| and the unknown
        }
    }

    static int esadecimale(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    void parolaDiControllo(const QByteArray& w, bool conParametro, int v)
    {
        const bool eraInizio = m_inizioGruppo;
        const bool asterisco = m_asterisco;
        m_inizioGruppo = false;
        m_asterisco = false;
        m_primoByte = -1;
        Stato& s = m_stato;
        // A toggle with no parameter or a non-zero one turns on: \b and \b1 turn bold on, \b0
        // turns it off.
        const bool acceso = !conParametro || v != 0;

        // Destinations.
        if (eraInizio) {
            // Word's wrapper around a picture: its content is read, the fallback beside it is not.
            if (w == "shppict" && s.dest != Destinazione::Salta)
                return;
            // A picture inside a font table, colour table, skipped group or other picture is
            // skipped whole, its hex data with it.
            if (w == "pict") {
                if (s.dest == Destinazione::Testo) {
                    s.dest = Destinazione::Immagine;
                    m_immagine = Immagine();
                    m_nibble = -1;
                } else {
                    s.dest = Destinazione::Salta;
                }
                return;
            }
            if (w == "fonttbl") {
                s.dest = Destinazione::TabellaFont;
                return;
            }
            if (w == "colortbl") {
                s.dest = Destinazione::TabellaColori;
                m_coloreInCorso = QColor();
                return;
            }
            // Listed destinations are skipped with or without \*, and any unknown destination
            // marked with \* is skipped too.
            if (destinazioniDaSaltare().contains(w) || (asterisco && s.dest != Destinazione::Salta)) {
                s.dest = Destinazione::Salta;
                return;
            }
        }
        if (s.dest == Destinazione::Salta)
            return;
        if (s.dest == Destinazione::Immagine) {
            if (w == "pngblip") m_immagine.tipo = Immagine::Tipo::Png;
            else if (w == "jpegblip") m_immagine.tipo = Immagine::Tipo::Jpeg;
            else if (w == "emfblip" || w == "wmetafile" || w == "dibitmap" || w == "wbitmap" || w == "macpict"
                     || w == "pmmetafile")
                m_immagine.tipo = Immagine::Tipo::Altro;
            else if (w == "picwgoal") m_immagine.larghezza = std::clamp(v, 0, kMaxTwips);
            else if (w == "pichgoal") m_immagine.altezza = std::clamp(v, 0, kMaxTwips);
            else if (w == "picscalex") m_immagine.scalaX = std::clamp(v, 1, 1000);
            else if (w == "picscaley") m_immagine.scalaY = std::clamp(v, 1, 1000);
            return;
        }
        if (s.dest == Destinazione::TabellaColori) {
            if (w == "red") m_coloreInCorso.setRed(std::clamp(v, 0, 255));
            else if (w == "green") m_coloreInCorso.setGreen(std::clamp(v, 0, 255));
            else if (w == "blue") m_coloreInCorso.setBlue(std::clamp(v, 0, 255));
            // An entry starts invalid; the first red, green or blue component makes it a colour,
            // with the other two components at 0 until they arrive.
            if (!m_coloreInCorso.isValid() && (w == "red" || w == "green" || w == "blue")) {
                // A component given first makes the entry a real colour.
                const int r = w == "red" ? std::clamp(v, 0, 255) : 0;
                const int g = w == "green" ? std::clamp(v, 0, 255) : 0;
                const int b = w == "blue" ? std::clamp(v, 0, 255) : 0;
                m_coloreInCorso = QColor(r, g, b);
            }
            return;
        }
        if (s.dest == Destinazione::TabellaFont) {
            // Each \fN in the font table ends the previous entry's name and starts entry N.
            if (w == "f") {
                chiudiNomeFont();
                m_fontInCorso = v;
                m_nomeFont.clear();
            } else if (w == "fcharset" && m_fontInCorso >= 0) {
                // operator[] creates the entry if its name has not been read yet.
                m_font[m_fontInCorso].codepage = codepageDaCharset(v);
            } else if (w == "cpg" && m_fontInCorso >= 0) {
                m_font[m_fontInCorso].codepage = v;
            }
            return;
        }

        // Document settings.
        if (w == "ansicpg") { m_codepage = v; return; }
        if (w == "deftab") { if (v > 0) m_tabPredefinito = std::min(v, kMaxTwips); return; }
        // \deff also sets the current font when none is chosen yet.
        if (w == "deff") { m_fontPredefinito = v; if (s.font < 0) s.font = v; return; }
        if (w == "uc") { s.uc = std::clamp(v, 0, 16); return; }
        if (w == "u") {
            if (!conParametro)
                return; // a damaged \u stands for no character
            int codice = v;
            if (codice < 0)
                codice += 65536;
            m_saltaFallback = 0;
            if (codice >= 0 && codice <= 0xFFFF)
                aggiungiTesto(QChar(static_cast<char16_t>(codice)));
            m_saltaFallback = s.uc;
            return;
        }

        // Paragraphs and breaks.
        if (w == "page") { fineParagrafo(true, true); return; }
        if (w == "par" || w == "sect" || w == "column") { fineParagrafo(true); return; }
        // Table layout is not kept: cells and rows end the paragraph only when it holds text, so
        // each non-empty cell becomes its own paragraph.
        if (w == "cell" || w == "row" || w == "nestcell" || w == "nestrow") { fineParagrafo(false); return; }
        if (w == "line") { carattere(QChar(QChar::LineSeparator)); return; }
        if (w == "tab") { carattere(QChar(u'\t')); return; }
        if (w == "pard") { s.azzeraParagrafo(); return; }
        if (w == "ql") { s.allineamento = Qt::AlignLeft; return; }
        if (w == "qc") { s.allineamento = Qt::AlignHCenter; return; }
        if (w == "qr") { s.allineamento = Qt::AlignRight; return; }
        if (w == "qj") { s.allineamento = Qt::AlignJustify; return; }
        if (w == "li") { s.rientroSx = lunghezza(v); return; }
        if (w == "ri") { s.rientroDx = lunghezza(v); return; }
        if (w == "fi") { s.primaRiga = lunghezza(v); return; }
        if (w == "sb") { s.spazioPrima = lunghezza(v); return; }
        if (w == "sa") { s.spazioDopo = lunghezza(v); return; }
        // Tab stops: the kind comes before the position it qualifies. Decimal tabs align by the
        // right edge, near enough for the figures of a letterhead.
        if (w == "tqr" || w == "tqdec") { s.tipoTab = QTextOption::RightTab; return; }
        if (w == "tqc") { s.tipoTab = QTextOption::CenterTab; return; }
        if (w == "tx") {
            // Stops beyond kMaxTab are dropped, but the pending tab kind is still reset.
            if (s.tab.size() < kMaxTab) {
                QTextOption::Tab t;
                t.position = std::clamp(v, 0, kMaxTwips);
                t.type = s.tipoTab;
                s.tab.push_back(t);
            }
            s.tipoTab = QTextOption::LeftTab;
            return;
        }
        if (w == "tb") { s.tipoTab = QTextOption::LeftTab; return; } // a bar, not a stop

        // Characters.
        if (w == "plain") { s.azzeraCaratteri(m_fontPredefinito); return; }
        if (w == "f") { s.font = v; return; }
        // \fs without a parameter restores 12 pt; otherwise the size is clamped to 2..3276
        // half-points, 1 to 1638 pt.
        if (w == "fs") { s.mezziPunti = conParametro ? std::clamp(v, 2, 3276) : 24; return; }
        if (w == "b") { s.grassetto = acceso; return; }
        if (w == "i") { s.corsivo = acceso; return; }
        if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "ulwave" || w == "uldash" || w == "ulth") {
            s.sottolineato = acceso;
            return;
        }
        if (w == "ulnone") { s.sottolineato = false; return; }
        if (w == "strike") { s.barrato = acceso; return; }
        if (w == "v") { s.nascosto = acceso; return; }
        // The index is checked only when a format is built.
        if (w == "cf") { s.colore = v; return; }

        // Named characters.
        static const QHash<QByteArray, char16_t> nominati = {
            {"emdash", 0x2014}, {"endash", 0x2013}, {"lquote", 0x2018}, {"rquote", 0x2019},
            {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"bullet", 0x2022}, {"emspace", 0x2003},
            {"enspace", 0x2002}, {"qmspace", 0x2005}};
        // Words not handled here are ignored.
        const auto it = nominati.constFind(w);
        if (it != nominati.constEnd())
            carattere(QChar(it.value()));
    }

    // ---- text
    void byteCodificato(unsigned char b)
    {
        if (m_saltaFallback > 0) {
            --m_saltaFallback;
            return;
        }
        if (m_stato.dest == Destinazione::Salta || m_stato.dest == Destinazione::Immagine)
            return;
        // The current font's own code page wins over the document's.
        int cp = m_codepage;
        const auto f = m_font.constFind(m_stato.font);
        if (f != m_font.constEnd() && f->codepage != 0)
            cp = f->codepage;
        if (doppioByte(cp)) {
            // A character is its two bytes together; a first byte whose second never comes is dropped.
            if (m_primoByte >= 0) {
                const char coppia[2] = {static_cast<char>(m_primoByte), static_cast<char>(b)};
                m_primoByte = -1;
                const QString c = iconvPer(cp).decodifica(coppia, 2);
                if (c.isEmpty()) {
                    aggiungiTesto(QChar(QChar::ReplacementCharacter));
                } else {
                    for (const QChar q : c)
                        aggiungiTesto(q);
                }
                return;
            }
            if (primoDiDue(cp, b)) {
                m_primoByte = b;
                return;
            }
            // A byte that cannot start a pair and is ASCII is taken as it is.
            if (b < 0x80) {
                aggiungiTesto(QChar(static_cast<char16_t>(b)));
                return;
            }
            const char uno = static_cast<char>(b);
            const QString c = iconvPer(cp).decodifica(&uno, 1);
            // A single high byte of a double-byte page, for example a half-width katakana in 932,
            // goes through iconv alone.
            aggiungiTesto(c.size() == 1 ? c.front() : QChar(QChar::ReplacementCharacter));
            return;
        }
        aggiungiTesto(decodifica(b, cp));
    }

    // One converter per code page, kept for the whole reading; a converter that failed to open is
    // kept too, so it is not reopened for every byte.
    Iconv& iconvPer(int cp)
    {
        auto it = m_iconv.find(cp);
        if (it == m_iconv.end())
            it = m_iconv.insert(cp, std::make_shared<Iconv>(cp));
        return **it;
    }

    // Code page 0 is read as 1252; 28591 is Latin-1, so there 0x80 is U+0080, while under 1252 it
    // is the euro sign from kCp1252Alti.
    QChar decodifica(unsigned char b, int cp)
    {
        if (b < 0x80)
            return QChar(static_cast<char16_t>(b));
        if (cp == 1252 || cp == 0 || cp == 28591) {
            if (b >= 0x80 && b < 0xA0 && (cp == 1252 || cp == 0)) {
                const char16_t u = kCp1252Alti[b - 0x80];
                return u ? QChar(u) : QChar(0xFFFD);
            }
            return QChar(static_cast<char16_t>(b));
        }
        auto it = m_decodificatori.find(cp);
        // Qt names the page "windows-N" (or "macintosh"); if Qt does not know it, iconv is tried,
        // and if iconv cannot open it either the byte is shown as Latin-1.
        if (it == m_decodificatori.end()) {
            const QByteArray nome = cp == 10000 ? QByteArray("macintosh") : "windows-" + QByteArray::number(cp);
            it = m_decodificatori.insert(cp, std::make_shared<QStringDecoder>(nome.constData()));
        }
        QStringDecoder& dec = **it;
        if (!dec.isValid()) {
            const char byte = static_cast<char>(b);
            const QString s = iconvPer(cp).decodifica(&byte, 1);
            if (s.size() == 1)
                return s.front();
            return iconvPer(cp).valido() ? QChar(QChar::ReplacementCharacter) : QChar(static_cast<char16_t>(b));
        }
        const char byte = static_cast<char>(b);
        const QString s = dec.decode(QByteArrayView(&byte, 1));
        // Each byte is decoded on its own, so no state carries over to the next one.
        dec.resetState();
        return s.size() == 1 ? s.front() : QChar(0xFFFD);
    }

    void carattere(QChar c)
    {
        // A tab or line break is not swallowed as fallback; it ends the pending fallback instead.
        if (m_saltaFallback > 0 && c != QChar(QChar::LineSeparator) && c != QChar(u'\t')) {
            // A plain character of a \u fallback.
            --m_saltaFallback;
            return;
        }
        m_saltaFallback = 0;
        m_inizioGruppo = false;
        aggiungiTesto(c);
    }

    void aggiungiTesto(QChar c)
    {
        // Only the Testo destination reaches the paragraph; the tables take their entries from the
        // text, and everything else is dropped.
        switch (m_stato.dest) {
        case Destinazione::Salta:
        case Destinazione::Immagine:
            return;
        case Destinazione::TabellaColori:
            // ';' ends a colour entry, so an empty first entry (\colortbl;) is index 0 and stays
            // invalid.
            if (c == QLatin1Char(';')) {
                m_colori.push_back(m_coloreInCorso);
                m_coloreInCorso = QColor();
            }
            return;
        case Destinazione::TabellaFont:
            if (c == QLatin1Char(';'))
                chiudiNomeFont();
            else if (m_fontInCorso >= 0 && m_nomeFont.size() < 256)
                m_nomeFont.append(c);
            return;
        case Destinazione::Testo:
            break;
        }
        // Hidden text (\v) is dropped.
        if (m_stato.nascosto)
            return;
        // Building a format for every character would cost more than the rest of the reading.
        const ChiaveFormato chiave = chiaveCorrente();
        // A new run starts whenever the format key changes; the key counts the table sizes because
        // formatoCorrente reads those tables.
        if (m_pezzi.isEmpty() || !m_chiaveUltimo || !(*m_chiaveUltimo == chiave)) {
            m_pezzi.push_back({QString(), formatoCorrente()});
            m_chiaveUltimo = chiave;
        }
        m_pezzi.back().first.append(c);
    }

    // The state formatoCorrente depends on, compared for each character instead of building a
    // QTextCharFormat.
    struct ChiaveFormato
    {
        int font, mezziPunti, colore;
        bool grassetto, corsivo, sottolineato, barrato;
        qsizetype colori, nomi;
        bool operator==(const ChiaveFormato&) const = default;
    };
    ChiaveFormato chiaveCorrente() const
    {
        return {m_stato.font, m_stato.mezziPunti, m_stato.colore, m_stato.grassetto, m_stato.corsivo,
                m_stato.sottolineato, m_stato.barrato, m_colori.size(), m_font.size()};
    }

    // Two hex digits make one byte; spaces, line feeds and other non-hex bytes are skipped, and a
    // final lone digit is dropped.
    void datoImmagine(unsigned char c)
    {
        const int h = esadecimale(static_cast<char>(c));
        if (h < 0)
            return;
        if (m_nibble < 0) {
            m_nibble = h;
        } else {
            m_immagine.dati.append(static_cast<char>(m_nibble * 16 + h));
            m_nibble = -1;
        }
    }

    // The picture just closed, into the paragraph, at its stated size (else 96 pixels an inch).
    void inserisciImmagine()
    {
        // Moved out and reset so the next picture starts empty.
        Immagine im = std::move(m_immagine);
        m_immagine = Immagine();
        // Metafiles, bitmaps, empty data, pictures outside shown text and hidden pictures are not
        // inserted.
        if (im.tipo == Immagine::Tipo::Altro || im.dati.isEmpty() || m_stato.dest != Destinazione::Testo
            || m_stato.nascosto)
            return;
        QBuffer dati(&im.dati);
        dati.open(QIODevice::ReadOnly);
        QImageReader lettore(&dati, im.tipo == Immagine::Tipo::Png ? "PNG" : "JPEG");
        // A logo is a few hundred pixels a side; a header claiming a giant picture is not decoded.
        lettore.setAllocationLimit(64);
        // Read from the image's header without decoding it; an empty size means it cannot be read.
        const QSize dichiarata = lettore.size();
        if (dichiarata.isEmpty())
            return;
        // The document's pictures share one budget of decoded pixels; one beyond it is left out.
        const qint64 pixel = qint64(dichiarata.width()) * dichiarata.height();
        // A picture beyond the remaining budget is counted in the report and left out; the budget
        // is spent only by pictures that pass.
        if (pixel > m_pixelRestanti) {
            ++m_resoconto.immaginiTolte;
            return;
        }
        m_pixelRestanti -= pixel;
        // Without \picwgoal, 15 twips a pixel (1440/96): 200 px gives 3000 twips, then the scale
        // percent, clamped to 1..kMaxTwips.
        const double larghezza =
            std::clamp((im.larghezza > 0 ? im.larghezza : dichiarata.width() * 15.0) * im.scalaX / 100.0, 1.0, double(kMaxTwips));
        const double altezza =
            std::clamp((im.altezza > 0 ? im.altezza : dichiarata.height() * 15.0) * im.scalaY / 100.0, 1.0, double(kMaxTwips));
        // Kept at the pixels its shown size needs, never more than it has.
        const QSize mostrata(std::max(1, static_cast<int>(std::ceil(larghezza * LettoreRtf::kDpiImmagini / 1440.0))),
                             std::max(1, static_cast<int>(std::ceil(altezza * LettoreRtf::kDpiImmagini / 1440.0))));
        if (mostrata.width() < dichiarata.width() || mostrata.height() < dichiarata.height())
            lettore.setScaledSize(dichiarata.scaled(mostrata.boundedTo(dichiarata), Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        QImage immagine;
        if (!lettore.read(&immagine) || immagine.isNull())
            return;
        // Each picture gets its own resource name, counted from 1.
        const QString nome = QStringLiteral("rtf-immagine-%1").arg(++m_immagini);
        m_doc.addResource(QTextDocument::ImageResource, QUrl(nome), immagine);
        QTextImageFormat f;
        f.setName(nome);
        // Twips to points, the unit the document is laid out in.
        f.setWidth(larghezza / 20.0);
        f.setHeight(altezza / 20.0);
        // The picture is a run of its own; the key is cleared so the next text starts a new run.
        m_pezzi.push_back({QString(QChar::ObjectReplacementCharacter), f});
        m_chiaveUltimo.reset();
    }

    // Only a non-empty trimmed name replaces the one stored; the buffer is cleared either way.
    void chiudiNomeFont()
    {
        if (m_fontInCorso >= 0) {
            const QString nome = m_nomeFont.trimmed();
            if (!nome.isEmpty())
                m_font[m_fontInCorso].nome = nome;
        }
        m_nomeFont.clear();
    }

    QTextCharFormat formatoCorrente()
    {
        QTextCharFormat f;
        // No \f chosen yet means the \deff font.
        const int font = m_stato.font >= 0 ? m_stato.font : m_fontPredefinito;
        const auto it = m_font.constFind(font);
        if (it != m_font.constEnd() && !it->nome.isEmpty()) {
            // Every family costs a search of the system's fonts when laid out: a few dozen per
            // document, the rest in the default font.
            if (m_famiglie.contains(it->nome) || m_famiglie.size() < LettoreRtf::kMaxFamiglie) {
                m_famiglie.insert(it->nome);
                f.setFontFamilies({it->nome});
            } else {
                m_famiglieTolte.insert(it->nome);
            }
        }
        // Half-points to points: 24 becomes 12.
        f.setFontPointSize(m_stato.mezziPunti / 2.0);
        f.setFontWeight(m_stato.grassetto ? QFont::Bold : QFont::Normal);
        f.setFontItalic(m_stato.corsivo);
        f.setFontUnderline(m_stato.sottolineato);
        f.setFontStrikeOut(m_stato.barrato);
        // Index 0 is RTF's automatic colour, so it sets no foreground.
        if (m_stato.colore > 0 && m_stato.colore < m_colori.size() && m_colori[m_stato.colore].isValid())
            f.setForeground(m_colori[m_stato.colore]);
        return f;
    }

    // Ends the paragraph being read. `sempre`: also an empty one (\par); otherwise only when it has
    // text (a table cell whose paragraph already ended leaves nothing behind).
    void fineParagrafo(bool sempre, bool pagina = false)
    {
        m_primoByte = -1;
        if (!sempre && m_pezzi.isEmpty())
            return;
        QTextBlockFormat fb;
        if (!m_stato.tab.isEmpty()) {
            // Twips to points, then sorted because a file may list stops out of order; stable, so
            // equal positions keep their order.
            QList<QTextOption::Tab> tab = m_stato.tab;
            for (QTextOption::Tab& t : tab)
                t.position /= 20.0;
            std::stable_sort(tab.begin(), tab.end(),
                             [](const QTextOption::Tab& a, const QTextOption::Tab& b) { return a.position < b.position; });
            fb.setTabPositions(tab);
        }
        if (pagina)
            fb.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
        fb.setAlignment(m_stato.allineamento);
        fb.setLeftMargin(m_stato.rientroSx / 20.0);
        fb.setRightMargin(m_stato.rientroDx / 20.0);
        fb.setTextIndent(m_stato.primaRiga / 20.0);
        fb.setTopMargin(m_stato.spazioPrima / 20.0);
        fb.setBottomMargin(m_stato.spazioDopo / 20.0);
        // The document already has one empty block; the first paragraph takes it over instead of
        // inserting another, which would leave a blank first line.
        if (m_primoBlocco) {
            m_cursore.setBlockFormat(fb);
            m_primoBlocco = false;
        } else {
            m_cursore.insertBlock(fb, formatoCorrente());
        }
        if (m_pezzi.isEmpty()) {
            // The empty line keeps the size in force, as a word processor shows it.
            m_cursore.setBlockCharFormat(formatoCorrente());
        }
        for (const auto& [testo, fmt] : m_pezzi)
            m_cursore.insertText(testo, fmt);
        m_pezzi.clear();
        m_chiaveUltimo.reset();
    }

    // A reference: the bytes belong to the caller.
    const QByteArray& m_dati;
    QTextDocument& m_doc;
    QTextCursor m_cursore;
    Stato m_stato;
    QVector<Stato> m_pila;
    // Groups opened beyond kMaxProfondita and not yet closed.
    int m_eccesso = 0;
    bool m_inizioGruppo = false;
    bool m_asterisco = false;
    int m_saltaFallback = 0;
    // The code page until \ansicpg names another.
    int m_codepage = 1252;
    int m_fontPredefinito = 0;
    QHash<int, Font> m_font;
    int m_fontInCorso = -1;
    QString m_nomeFont;
    QVector<QColor> m_colori;
    QColor m_coloreInCorso;
    // The runs of the paragraph being read, each with its format, inserted by fineParagrafo.
    QVector<std::pair<QString, QTextCharFormat>> m_pezzi;
    // True until the first paragraph has used the document's initial block.
    bool m_primoBlocco = true;
    QHash<int, std::shared_ptr<QStringDecoder>> m_decodificatori;
    QHash<int, std::shared_ptr<Iconv>> m_iconv;
    int m_primoByte = -1; // first byte of a double-byte character waiting for its second
    int m_tabPredefinito = kTabPredefinito;
    bool m_finito = false;
    std::optional<ChiaveFormato> m_chiaveUltimo;
    Immagine m_immagine;
    int m_nibble = -1;
    int m_immagini = 0;
    // Decoded pixels the remaining pictures may still use together.
    qint64 m_pixelRestanti = LettoreRtf::kMaxPixelDocumento;
    QSet<QString> m_famiglie;
    QSet<QString> m_famiglieTolte;

public:
    LettoreRtf::Resoconto resoconto() const
    {
        // The family count is taken at the end, from the families that were refused.
        LettoreRtf::Resoconto r = m_resoconto;
        r.famiglieTolte = static_cast<int>(m_famiglieTolte.size());
        return r;
    }

private:
    LettoreRtf::Resoconto m_resoconto;
};

} // namespace

namespace LettoreRtf {

bool leggi(const QByteArray& rtf, QTextDocument& documento, Resoconto* resoconto)
{
    // The report starts empty, so a text that is not RTF reports nothing.
    if (resoconto)
        *resoconto = Resoconto();
    documento.clear();
    // Undo history is turned off, so the edits made while reading are not kept.
    documento.setUndoRedoEnabled(false);
    // A byte-order mark or blanks before the opening brace are tolerated.
    qsizetype inizio = 0;
    // A UTF-8 byte-order mark is skipped.
    if (rtf.startsWith("\xEF\xBB\xBF"))
        inizio = 3;
    while (inizio < rtf.size() && (rtf[inizio] == ' ' || rtf[inizio] == '\r' || rtf[inizio] == '\n' || rtf[inizio] == '\t'))
        ++inizio;
    // Without {\rtf after the skipped prefix nothing is read and the result is false; the document
    // has already been cleared.
    if (rtf.mid(inizio, 5) != "{\\rtf")
        return false;
    // The reader gets the bytes from the opening brace on; this local copy outlives it, since it
    // holds only a reference.
    const QByteArray dati = inizio ? rtf.mid(inizio) : rtf;
    Lettore lettore(dati, documento);
    lettore.leggi();
    if (resoconto)
        *resoconto = lettore.resoconto();
    return true;
}

}
