#pragma once

#include <QByteArray>
#include <QtGlobal>

class QTextDocument;

// Reads the RTF that word processors write (WordPad, Word, LibreOffice, pandoc) into a
// QTextDocument: fonts, sizes, bold, italic, underline, colours, alignment, indents and spacing,
// paragraphs, line breaks, tabs and tab stops (`\tx`, `\deftab`: the document's default text option
// carries the default tab), page breaks (a block that `\page` ended breaks the page after it),
// `\'hh` characters in the document's code page (double-byte pages read whole characters) and
// `\uN` characters. PNG and JPEG pictures become images of the document, held as its resources.
// Other pictures, objects, field instructions, headers, footers, style sheets and other destinations
// are skipped; a field keeps its shown result; table cells become paragraphs. Nothing after the
// document's closing brace is read.
//
// Units of the result: font sizes in points; indents and spacing in points (the file's twips / 20),
// so the document also shows sensibly on screen; picture sizes likewise. Every length is clamped to
// 22 inches, more than any paper. The print layer scales it to its own units.
//
// Input is untrusted: any byte sequence is read without crashing and in time linear in its size.
namespace LettoreRtf {

// Pictures of one document decode to no more than this many pixels in all (a few photographs);
// those beyond are left out.
constexpr qint64 kMaxPixelDocumento = 24LL * 1000 * 1000;
// Pictures are kept at no more pixels than their shown size needs at this resolution.
constexpr int kDpiImmagini = 300;
// Font families one document may use; text in any other takes the document's default font.
constexpr int kMaxFamiglie = 32;

// What a document lost to the bounds above, for the agent to be told.
struct Resoconto
{
    int immaginiTolte = 0;  // pictures left out for the pixel budget
    int famiglieTolte = 0;  // font families beyond kMaxFamiglie
};

// Clears `documento` and fills it. False when the data does not start as RTF ("{\rtf"); nothing is
// read then.
bool leggi(const QByteArray& rtf, QTextDocument& documento, Resoconto* resoconto = nullptr);

}
