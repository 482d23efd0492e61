/*
 * Checks, for each of three backgrounds and each of four button states, that a FlatButton styled
 * by Aspetto::preparaBottone for that background shows its caption with enough contrast. The data
 * function builds the twelve rows. The test drives the button into the row's state with a
 * synthetic mouse event and grabs it once with a caption and once without. It hands both images to
 * CaptionContrast::measure, asking 3.0 for the disabled state and 4.5 for every other.
 */
#include "CaptionContrast.h"
#include "FlatButton.h"
#include "ui/Aspetto.h"

#include <QMouseEvent>
#include <QTest>

// The program's command buttons keep their white caption legible in every state, over each
// background the windows put them on.
class TestAspetto : public QObject {
    Q_OBJECT
private slots:
    void buttonCaptionsAreLegible_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<int>("state");
        const QList<QPair<const char*, QColor>> backgrounds = {
            {"panel", QColor(Qt::white)}, {"window", Aspetto::sfondo}, {"lookup strip", Aspetto::intestazione}};
        // The order of these names has to follow FlatButton's state values, because the row's
        // index is compared with FlatButton::Hover, Pressed, Disabled and with b.state().
        const char* states[] = {"normal", "hover", "pressed", "disabled"};
        for (const auto& [name, colour] : backgrounds)
            for (int state = 0; state <= 3; ++state)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(states[state]))))
                    << colour << state;
    }
    void buttonCaptionsAreLegible()
    {
        QFETCH(QColor, background);
        QFETCH(int, state);
        FlatButton b;
        // Both grabs come from this one widget at this one size, so the two images line up pixel
        // for pixel.
        b.resize(150, 34);
        Aspetto::preparaBottone(&b, background);
        int seen = -1;
        // Each call sets the text first and then re-applies the row's state, so the two shots
        // differ only in the caption. It records the state the button reports and returns the
        // grab.
        auto shot = [&](const QString& text) {
            b.setText(text);
            b.setEnabled(state != FlatButton::Disabled);
            const QPointF at(5, 5);
            // Normal and disabled need no event. Hover is reached by a move with no button held,
            // and pressed by a left-button press at (5, 5), inside the 150 by 34 button.
            if (state == FlatButton::Hover || state == FlatButton::Pressed) {
                QMouseEvent e(state == FlatButton::Hover ? QEvent::MouseMove : QEvent::MouseButtonPress, at,
                              b.mapToGlobal(at), state == FlatButton::Hover ? Qt::NoButton : Qt::LeftButton,
                              state == FlatButton::Hover ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(&b, &e);
            }
            seen = b.state();
            QImage img = b.grab().toImage();
            b.Refresh();
            return img;
        };
        const QImage with = shot(QStringLiteral("Nuovo Ordine"));
        // Compared after the first shot, so a state the events failed to reach fails here before
        // any contrast is measured.
        QCOMPARE(seen, state);
        // The captionless grab is the reference the caption's pixels are measured against.
        const CaptionContrast::Result r = CaptionContrast::measure(with, shot(QString()));
        const double wanted = state == FlatButton::Disabled ? 3.0 : 4.5;
        QVERIFY2(r.contrast >= wanted, qPrintable(QStringLiteral("contrast %1").arg(r.contrast, 0, 'f', 2)));
    }
};

QTEST_MAIN(TestAspetto)
#include "tst_aspetto.moc"
