// libFuzzer target: the RTF reader on any bytes, then the document laid out and walked, as printing
// does with "ditta.rtf" and "condizioni.rtf".
#include "print/LettoreRtf.h"

#include <QAbstractTextDocumentLayout>
#include <QByteArray>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Start as RTF often, so the fuzzer spends its time inside the reader.
    QByteArray rtf = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QTextDocument doc;
    if (!LettoreRtf::leggi(rtf, doc))
        LettoreRtf::leggi(QByteArray("{\\rtf1 ") + rtf, doc);
    doc.setTextWidth(8000);
    const qreal h = doc.documentLayout()->documentSize().height();
    if (h < 0)
        std::abort();
    qsizetype caratteri = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        caratteri += b.length();
    // Each input byte yields at most one character (\u gives one, \'hh one, a byte one).
    if (caratteri > static_cast<qsizetype>(size) + 8 + doc.blockCount())
        std::abort();
    return 0;
}
