/*
 * Starts the gallery window, or, given --screenshots DIR, shows it, lets it paint, writes the PNGs
 * into DIR and exits with 0 on success and 1 on failure.
 */
#include "Gallery.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("veneer-gallery"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows the Veneer controls in each of their states."));
    parser.addHelpOption();
    const QCommandLineOption shots(QStringLiteral("screenshots"),
                                   QStringLiteral("Write PNGs of each control to DIR and exit."), QStringLiteral("DIR"));
    parser.addOption(shots);
    parser.process(app);

    Gallery gallery;
    gallery.resize(980, 760);
    if (parser.isSet(shots)) {
        gallery.show();
        // The window is shown and its pending events handled first, so the pictures are taken of
        // laid-out, painted widgets.
        QApplication::processEvents();
        const bool ok = gallery.writeScreenshots(parser.value(shots));
        if (!ok)
            QTextStream(stderr) << "veneer-gallery: could not write the screenshots to " << parser.value(shots) << '\n';
        return ok ? 0 : 1;
    }
    gallery.show();
    return app.exec();
}
