#pragma once

#include <QByteArray>

class QTextDocument;

// Reads the RTF that word processors write (WordPad, Word, LibreOffice, pandoc) into a
// QTextDocument: fonts, sizes, bold, italic, underline, colours, alignment, indents and spacing,
// paragraphs, line breaks, tabs, `\'hh` characters in the document's code page and `\uN` characters.
// Pictures, objects, field instructions, headers, footers, style sheets and other destinations are
// skipped; a field keeps its shown result; table cells become paragraphs.
//
// Units of the result: font sizes in points; indents and spacing in points (the file's twips / 20),
// so the document also shows sensibly on screen. The print layer scales it to its own units.
//
// Input is untrusted: any byte sequence is read without crashing and in time linear in its size.
namespace LettoreRtf {

// Clears `documento` and fills it. False when the data does not start as RTF ("{\rtf"); nothing is
// read then.
bool leggi(const QByteArray& rtf, QTextDocument& documento);

}
