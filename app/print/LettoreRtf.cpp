#include "print/LettoreRtf.h"

#include <QColor>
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
#include <cstdint>
#include <limits>

namespace {

// Windows-1252 above 0x7F where it differs from Latin-1 (0x80-0x9F); 0 = undefined there.
constexpr std::array<char16_t, 32> kCp1252Alti = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Deeper nesting than any word processor writes; beyond it groups are counted, not kept.
constexpr int kMaxProfondita = 2000;

enum class Destinazione { Testo, Salta, TabellaFont, TabellaColori };

struct Stato
{
    Destinazione dest = Destinazione::Testo;
    // Characters.
    int font = -1;
    int mezziPunti = 24;
    bool grassetto = false, corsivo = false, sottolineato = false, barrato = false, nascosto = false;
    int colore = 0;
    int uc = 1;
    // Paragraph (twips).
    Qt::Alignment allineamento = Qt::AlignLeft;
    int rientroSx = 0, rientroDx = 0, primaRiga = 0, spazioPrima = 0, spazioDopo = 0;

    void azzeraCaratteri(int fontPredefinito)
    {
        font = fontPredefinito;
        mezziPunti = 24;
        grassetto = corsivo = sottolineato = barrato = nascosto = false;
        colore = 0;
    }
    void azzeraParagrafo()
    {
        allineamento = Qt::AlignLeft;
        rientroSx = rientroDx = primaRiga = spazioPrima = spazioDopo = 0;
    }
};

struct Font
{
    QString nome;
    int codepage = 0; // 0 = the document's
};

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

// Names of destinations whose content is never shown.
const QSet<QByteArray>& destinazioniDaSaltare()
{
    static const QSet<QByteArray> nomi = {
        "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf", "footer", "footerl",
        "footerr", "footerf", "footnote", "fldinst", "annotation", "atnid", "atnauthor", "atntime", "atnref",
        "xe", "tc", "txe", "rxe", "bkmkstart", "bkmkend", "filetbl", "revtbl", "listtable", "listoverridetable",
        "pgdsctbl", "rsidtbl", "generator", "themedata", "colorschememapping", "datastore", "latentstyles",
        "nonshppict", "shpinst", "shppict", "shp", "company", "operator", "title", "author", "doccomm",
        "keywords", "subject", "userprops", "xmlnstbl", "ftnsep", "ftnsepc", "aftnsep", "aftnsepc",
        "template", "background", "defchp", "defpap", "pnseclvl", "listpicture", "mmathPr", "formfield",
        "datafield", "buptim", "creatim", "revtim", "printim", "nextfile", "private", "comment", "hlinkbase"};
    return nomi;
}

class Lettore
{
public:
    Lettore(const QByteArray& dati, QTextDocument& doc) : m_dati(dati), m_doc(doc), m_cursore(&doc) {}

    void leggi()
    {
        const char* p = m_dati.constData();
        const qsizetype n = m_dati.size();
        qsizetype i = 0;
        while (i < n) {
            const unsigned char c = static_cast<unsigned char>(p[i]);
            if (c == '{') {
                apriGruppo();
                ++i;
            } else if (c == '}') {
                chiudiGruppo();
                ++i;
            } else if (c == '\\') {
                i = controllo(i + 1);
            } else if (c == '\r' || c == '\n') {
                ++i;
            } else {
                m_inizioGruppo = false;
                if (c == '\t')
                    carattere(QChar(u'\t'));
                else if (c >= 0x80)
                    byteCodificato(c);
                else
                    carattere(QChar(static_cast<char16_t>(c)));
                ++i;
            }
        }
        fineParagrafo(false);
        // The document always ends with the paragraph the file ended in; drop an empty trailing one
        // only when nothing at all was read, so an empty file gives an empty document.
    }

private:
    // ---- groups
    void apriGruppo()
    {
        m_saltaFallback = 0;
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
        if (m_eccesso > 0) {
            --m_eccesso;
            return;
        }
        if (m_pila.isEmpty())
            return;
        if (m_stato.dest == Destinazione::TabellaFont && m_pila.back().dest == Destinazione::TabellaFont)
            chiudiNomeFont();
        m_stato = m_pila.back();
        m_pila.pop_back();
        m_inizioGruppo = false;
        m_asterisco = false;
    }

    // ---- control words and symbols; returns the index after them
    qsizetype controllo(qsizetype i)
    {
        const char* p = m_dati.constData();
        const qsizetype n = m_dati.size();
        if (i >= n)
            return i;
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (!std::isalpha(c) || c >= 0x80) {
            return simbolo(i);
        }
        QByteArray parola;
        while (i < n && std::isalpha(static_cast<unsigned char>(p[i])) && static_cast<unsigned char>(p[i]) < 0x80) {
            if (parola.size() < 32)
                parola.append(p[i]);
            ++i;
        }
        bool conParametro = false;
        bool negativo = false;
        long long valore = 0;
        if (i < n && p[i] == '-' && i + 1 < n && std::isdigit(static_cast<unsigned char>(p[i + 1]))) {
            negativo = true;
            ++i;
        }
        while (i < n && std::isdigit(static_cast<unsigned char>(p[i]))) {
            conParametro = true;
            if (valore < 100000000000LL)
                valore = valore * 10 + (p[i] - '0');
            ++i;
        }
        if (i < n && p[i] == ' ')
            ++i;
        if (negativo)
            valore = -valore;
        valore = std::clamp<long long>(valore, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        // \bin carries raw bytes that must not be read as RTF.
        if (parola == "bin") {
            const long long salta = std::clamp<long long>(valore, 0, n - i);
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
        switch (c) {
        case '*':
            if (eraInizio) {
                m_asterisco = true;
                m_inizioGruppo = true; // the destination's name still counts as the group's first word
            }
            return i + 1;
        case '\'': {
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
        Stato& s = m_stato;
        const bool acceso = !conParametro || v != 0;

        // Destinations.
        if (eraInizio) {
            if (w == "fonttbl") {
                s.dest = Destinazione::TabellaFont;
                return;
            }
            if (w == "colortbl") {
                s.dest = Destinazione::TabellaColori;
                m_coloreInCorso = QColor();
                return;
            }
            if (destinazioniDaSaltare().contains(w) || (asterisco && s.dest != Destinazione::Salta)) {
                s.dest = Destinazione::Salta;
                return;
            }
        }
        if (s.dest == Destinazione::Salta)
            return;
        if (s.dest == Destinazione::TabellaColori) {
            if (w == "red") m_coloreInCorso.setRed(std::clamp(v, 0, 255));
            else if (w == "green") m_coloreInCorso.setGreen(std::clamp(v, 0, 255));
            else if (w == "blue") m_coloreInCorso.setBlue(std::clamp(v, 0, 255));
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
            if (w == "f") {
                chiudiNomeFont();
                m_fontInCorso = v;
                m_nomeFont.clear();
            } else if (w == "fcharset" && m_fontInCorso >= 0) {
                m_font[m_fontInCorso].codepage = codepageDaCharset(v);
            } else if (w == "cpg" && m_fontInCorso >= 0) {
                m_font[m_fontInCorso].codepage = v;
            }
            return;
        }

        // Document settings.
        if (w == "ansicpg") { m_codepage = v; return; }
        if (w == "deff") { m_fontPredefinito = v; if (s.font < 0) s.font = v; return; }
        if (w == "uc") { s.uc = std::clamp(v, 0, 16); return; }
        if (w == "u") {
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
        if (w == "par" || w == "sect" || w == "page" || w == "column") { fineParagrafo(true); return; }
        if (w == "cell" || w == "row" || w == "nestcell" || w == "nestrow") { fineParagrafo(false); return; }
        if (w == "line") { carattere(QChar(QChar::LineSeparator)); return; }
        if (w == "tab") { carattere(QChar(u'\t')); return; }
        if (w == "pard") { s.azzeraParagrafo(); return; }
        if (w == "ql") { s.allineamento = Qt::AlignLeft; return; }
        if (w == "qc") { s.allineamento = Qt::AlignHCenter; return; }
        if (w == "qr") { s.allineamento = Qt::AlignRight; return; }
        if (w == "qj") { s.allineamento = Qt::AlignJustify; return; }
        if (w == "li") { s.rientroSx = v; return; }
        if (w == "ri") { s.rientroDx = v; return; }
        if (w == "fi") { s.primaRiga = v; return; }
        if (w == "sb") { s.spazioPrima = v; return; }
        if (w == "sa") { s.spazioDopo = v; return; }

        // Characters.
        if (w == "plain") { s.azzeraCaratteri(m_fontPredefinito); return; }
        if (w == "f") { s.font = v; return; }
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
        if (w == "cf") { s.colore = v; return; }

        // Named characters.
        static const QHash<QByteArray, char16_t> nominati = {
            {"emdash", 0x2014}, {"endash", 0x2013}, {"lquote", 0x2018}, {"rquote", 0x2019},
            {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"bullet", 0x2022}, {"emspace", 0x2003},
            {"enspace", 0x2002}, {"qmspace", 0x2005}};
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
        if (m_stato.dest == Destinazione::Salta)
            return;
        int cp = m_codepage;
        const auto f = m_font.constFind(m_stato.font);
        if (f != m_font.constEnd() && f->codepage != 0)
            cp = f->codepage;
        aggiungiTesto(decodifica(b, cp));
    }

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
        if (it == m_decodificatori.end()) {
            const QByteArray nome = cp == 10000 ? QByteArray("macintosh") : "windows-" + QByteArray::number(cp);
            it = m_decodificatori.insert(cp, std::make_shared<QStringDecoder>(nome.constData()));
        }
        QStringDecoder& dec = **it;
        if (!dec.isValid())
            return QChar(static_cast<char16_t>(b));
        const char byte = static_cast<char>(b);
        const QString s = dec.decode(QByteArrayView(&byte, 1));
        dec.resetState();
        return s.size() == 1 ? s.front() : QChar(0xFFFD);
    }

    void carattere(QChar c)
    {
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
        switch (m_stato.dest) {
        case Destinazione::Salta:
            return;
        case Destinazione::TabellaColori:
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
        if (m_stato.nascosto)
            return;
        const QTextCharFormat fmt = formatoCorrente();
        if (m_pezzi.isEmpty() || m_pezzi.back().second != fmt)
            m_pezzi.push_back({QString(), fmt});
        m_pezzi.back().first.append(c);
    }

    void chiudiNomeFont()
    {
        if (m_fontInCorso >= 0) {
            const QString nome = m_nomeFont.trimmed();
            if (!nome.isEmpty())
                m_font[m_fontInCorso].nome = nome;
        }
        m_nomeFont.clear();
    }

    QTextCharFormat formatoCorrente() const
    {
        QTextCharFormat f;
        const int font = m_stato.font >= 0 ? m_stato.font : m_fontPredefinito;
        const auto it = m_font.constFind(font);
        if (it != m_font.constEnd() && !it->nome.isEmpty())
            f.setFontFamilies({it->nome});
        f.setFontPointSize(m_stato.mezziPunti / 2.0);
        f.setFontWeight(m_stato.grassetto ? QFont::Bold : QFont::Normal);
        f.setFontItalic(m_stato.corsivo);
        f.setFontUnderline(m_stato.sottolineato);
        f.setFontStrikeOut(m_stato.barrato);
        if (m_stato.colore > 0 && m_stato.colore < m_colori.size() && m_colori[m_stato.colore].isValid())
            f.setForeground(m_colori[m_stato.colore]);
        return f;
    }

    // Ends the paragraph being read. `sempre`: also an empty one (\par); otherwise only when it has
    // text (a table cell whose paragraph already ended leaves nothing behind).
    void fineParagrafo(bool sempre)
    {
        if (!sempre && m_pezzi.isEmpty())
            return;
        QTextBlockFormat fb;
        fb.setAlignment(m_stato.allineamento);
        fb.setLeftMargin(m_stato.rientroSx / 20.0);
        fb.setRightMargin(m_stato.rientroDx / 20.0);
        fb.setTextIndent(m_stato.primaRiga / 20.0);
        fb.setTopMargin(m_stato.spazioPrima / 20.0);
        fb.setBottomMargin(m_stato.spazioDopo / 20.0);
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
    }

    const QByteArray& m_dati;
    QTextDocument& m_doc;
    QTextCursor m_cursore;
    Stato m_stato;
    QVector<Stato> m_pila;
    int m_eccesso = 0;
    bool m_inizioGruppo = false;
    bool m_asterisco = false;
    int m_saltaFallback = 0;
    int m_codepage = 1252;
    int m_fontPredefinito = 0;
    QHash<int, Font> m_font;
    int m_fontInCorso = -1;
    QString m_nomeFont;
    QVector<QColor> m_colori;
    QColor m_coloreInCorso;
    QVector<std::pair<QString, QTextCharFormat>> m_pezzi;
    bool m_primoBlocco = true;
    QHash<int, std::shared_ptr<QStringDecoder>> m_decodificatori;
};

} // namespace

namespace LettoreRtf {

bool leggi(const QByteArray& rtf, QTextDocument& documento)
{
    documento.clear();
    documento.setUndoRedoEnabled(false);
    // A byte-order mark or blanks before the opening brace are tolerated.
    qsizetype inizio = 0;
    if (rtf.startsWith("\xEF\xBB\xBF"))
        inizio = 3;
    while (inizio < rtf.size() && (rtf[inizio] == ' ' || rtf[inizio] == '\r' || rtf[inizio] == '\n' || rtf[inizio] == '\t'))
        ++inizio;
    if (rtf.mid(inizio, 5) != "{\\rtf")
        return false;
    const QByteArray dati = inizio ? rtf.mid(inizio) : rtf;
    Lettore lettore(dati, documento);
    lettore.leggi();
    return true;
}

}
