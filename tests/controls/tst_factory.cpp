/*
 * Tests the Veneer factory and the property bags of the controls it builds. Each case creates a
 * control by progId under a throwaway parent form, changes it through setProperty, and checks what
 * writeProperties puts in a QVariantMap and what readProperties takes back from one. withBag and
 * bagOf reach the bag interface by casting the widget to VeneerControl, so a widget that is not
 * one gives an empty bag instead of being called. Later cases check the defaults read from an
 * empty bag, the conversion of bag values to each property's type, the twips helpers and the
 * library's picture assets.
 */
#include "FlatButton.h"
#include "FlatGridControl.h"
#include "FlatTabControl.h"
#include "MenuButtonControl.h"
#include "PixelProbe.h"
#include "SplashControl.h"
#include "ToolTipControl.h"
#include "Veneer.h"
#include "VeneerControl.h"

#include <QTest>

#include <memory>

namespace {
// The stored controls share the bag interface through their base.
template <typename F>
bool withBag(QWidget* w, F f)
{
    // qobject_cast gives null for a widget that is not a VeneerControl; then f is not called and
    // the result is false.
    if (auto* c = qobject_cast<VeneerControl*>(w))
        return f(c), true;
    return false;
}
QVariantMap bagOf(QWidget* w)
{
    QVariantMap bag;
    // The result of withBag is ignored, so a widget that is not a VeneerControl leaves the bag
    // empty.
    withBag(w, [&](auto* c) { c->writeProperties(bag); });
    return bag;
}
} // namespace

// Each private slot is a QtTest case, and a slot with a _data twin runs once per row the twin
// adds.
class TestFactory : public QObject {
    Q_OBJECT
private slots:
    void createsEachControlByName_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("className");
        // Each row pairs a progId with the class name that the created widget's metaObject must
        // report.
        QTest::newRow("button") << "Veneer.FlatButton" << "FlatButton";
        QTest::newRow("splash") << "Veneer.SplashControl" << "SplashControl";
        QTest::newRow("grid") << "Veneer.FlatGridControl" << "FlatGridControl";
        QTest::newRow("tab") << "Veneer.FlatTabControl" << "FlatTabControl";
        QTest::newRow("menu") << "Veneer.MenuButtonControl" << "MenuButtonControl";
        QTest::newRow("tip") << "Veneer.ToolTipControl" << "ToolTipControl";
        // The lower-case row checks that the progId lookup ignores case.
        QTest::newRow("any case") << "veneer.flatbutton" << "FlatButton";
    }
    void createsEachControlByName()
    {
        QFETCH(QString, progId);
        QFETCH(QString, className);
        QWidget form;
        QWidget* w = Veneer::create(progId, &form);
        QVERIFY(w);
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
        // create must also give the widget the form as parent, so the form deletes it.
        QCOMPARE(w->parentWidget(), &form);
    }

    void unknownNamesGiveNothing()
    {
        QVERIFY(!Veneer::create(QStringLiteral("Veneer.Nothing")));
        // A bare class name without the Veneer. prefix is not a progId either; the six ids are the
        // six distinct progIds above.
        QVERIFY(!Veneer::create(QStringLiteral("FlatButton")));
        QCOMPARE(Veneer::progIds().size(), 6);
    }

    void freshControlsStoreNoDefaults_data()
    {
        QTest::addColumn<QString>("progId");
        // One row per registered progId, so a control added to the factory is covered without
        // editing this list.
        for (const QString& id : Veneer::progIds())
            QTest::newRow(qPrintable(id)) << id;
    }
    void freshControlsStoreNoDefaults()
    {
        QFETCH(QString, progId);
        QWidget form;
        // The unique_ptr is declared after the form, so it deletes the control first, and
        // QObject's destructor takes the control out of the form's children; it is not deleted
        // twice.
        std::unique_ptr<QWidget> w(Veneer::create(progId, &form));
        const QVariantMap bag = bagOf(w.get());
        // A new tip starts without word wrap while the stored default is on, so it is written.
        if (progId == QLatin1String("Veneer.ToolTipControl")) {
            QCOMPARE(bag, (QVariantMap{{"wordwrap", false}}));
            return;
        }
        // Likewise a new button, grid or tab strip starts enabled (it is QWidget's state) while
        // the stored default is false.
        if (progId == QLatin1String("Veneer.FlatButton") || progId == QLatin1String("Veneer.FlatGridControl")
            || progId == QLatin1String("Veneer.FlatTabControl")) {
            QCOMPARE(bag, (QVariantMap{{"Enabled", true}}));
            return;
        }
        // Every other control must write nothing, and the failure message lists the unexpected
        // keys.
        QVERIFY2(bag.isEmpty(), qPrintable(QStringList(bag.keys()).join(QLatin1Char(','))));
    }

    void roundTripKeepsChangedValuesOnly_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QVariantMap>("changes"); // property name -> value
        QTest::addColumn<QStringList>("stored");
        // Enabled is stored although it is not among the changes, because a new button is enabled
        // while the stored default is false.
        QTest::newRow("button") << "Veneer.FlatButton"
            << QVariantMap{{"Text", "Nuovo Ordine"}, {"ForeColor", QColor(1, 2, 3)}, {"Fading", true},
                           {"BorderStyle", 1}, {"imageindex", 4}}
            << QStringList{"BorderStyle", "Enabled", "Fading", "ForeColor", "Text", "imageindex"};
        // enabled false equals the stored default and is dropped; fixedcols is stored under the
        // key fixedCols, so keys need not match property names.
        QTest::newRow("grid") << "Veneer.FlatGridControl"
            << QVariantMap{{"cols", 5}, {"BorderSize", 1}, {"SelectionRow", true}, {"fixedcols", 0}, {"enabled", false}}
            << QStringList{"BorderSize", "SelectionRow", "cols", "fixedCols"};
        QTest::newRow("tab") << "Veneer.FlatTabControl"
            << QVariantMap{{"ForeColor", QColor(9, 9, 9)}, {"BackStyle", 1}, {"enabled", false}}
            << QStringList{"BackStyle", "ForeColor"};
        QTest::newRow("menu") << "Veneer.MenuButtonControl"
            << QVariantMap{{"caption", "Capi"}, {"menuItemsCount", 4}, {"style", 1}, {"BorderMenu", false}}
            << QStringList{"BorderMenu", "MenuItemsCount", "caption", "style"};
        // wordwrap true is the stored default and is left out, while a new tip's own false would
        // have been written.
        QTest::newRow("tip") << "Veneer.ToolTipControl"
            << QVariantMap{{"opacity", 90}, {"wordwrap", true}, {"Appearance", 1}}
            << QStringList{"Appearance", "opacity"};
    }
    void roundTripKeepsChangedValuesOnly()
    {
        QFETCH(QString, progId);
        QFETCH(QVariantMap, changes);
        QFETCH(QStringList, stored);
        QWidget form;
        std::unique_ptr<QWidget> w(Veneer::create(progId, &form));
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            QVERIFY2(w->setProperty(qPrintable(it.key()), it.value()), qPrintable(it.key()));
        const QVariantMap bag = bagOf(w.get());
        QStringList keys = bag.keys();
        keys.sort();
        stored.sort();
        QCOMPARE(keys, stored);

        // A second fresh control reads the bag; each changed property must then match the
        // original.
        std::unique_ptr<QWidget> copy(Veneer::create(progId, &form));
        withBag(copy.get(), [&](auto* c) { c->readProperties(bag); });
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            QCOMPARE(copy->property(qPrintable(it.key())), w->property(qPrintable(it.key())));
        // Writing the copy must give the same bag, so reading and writing agree key by key.
        QCOMPARE(bagOf(copy.get()), bag);
    }

    // Reading a bag without entries gives every property the default its writer compares with.
    void emptyBagReadsTheDefaultsTheWriterLeavesOut_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QVariantMap>("written");
        QTest::newRow("button") << "Veneer.FlatButton" << QVariantMap{{"Enabled", true}}; // loads enabled
        QTest::newRow("grid") << "Veneer.FlatGridControl" << QVariantMap{};
        QTest::newRow("tab") << "Veneer.FlatTabControl" << QVariantMap{};
        QTest::newRow("menu") << "Veneer.MenuButtonControl" << QVariantMap{};
        QTest::newRow("tip") << "Veneer.ToolTipControl" << QVariantMap{};
    }
    void emptyBagReadsTheDefaultsTheWriterLeavesOut()
    {
        QFETCH(QString, progId);
        QFETCH(QVariantMap, written);
        QWidget form;
        std::unique_ptr<QWidget> w(Veneer::create(progId, &form));
        auto* c = qobject_cast<VeneerControl*>(w.get());
        QVERIFY(c);
        // After reading nothing, each control's properties equal the defaults the writer compares
        // with, so its bag holds only the entries in written.
        c->readProperties({});
        QCOMPARE(bagOf(w.get()), written);
    }

    void bagValuesTakeThePropertysType_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("expected");
        // Each row stores a value whose type differs from the property's; reading must convert it.
        QTest::newRow("int into short") << "Veneer.FlatButton" << "BorderStyle" << QVariant(1) << QVariant(1);
        QTest::newRow("int into bool") << "Veneer.FlatButton" << "Fading" << QVariant(1) << QVariant(true);
        QTest::newRow("text into int") << "Veneer.ToolTipControl" << "opacity" << QVariant("90") << QVariant(90);
        QTest::newRow("name into colour") << "Veneer.FlatTabControl" << "ForeColor" << QVariant("#102030")
                                          << QVariant(QColor(0x10, 0x20, 0x30));
        QTest::newRow("menu count") << "Veneer.MenuButtonControl" << "menuItemsCount" << QVariant("3") << QVariant(3);
    }
    void bagValuesTakeThePropertysType()
    {
        QFETCH(QString, progId);
        QFETCH(QString, name);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, expected);
        QWidget form;
        std::unique_ptr<QWidget> w(Veneer::create(progId, &form));
        // The bag keys of the menu count differ in case from the property's name.
        const QString key = name == QLatin1String("menuItemsCount") ? QStringLiteral("MenuItemsCount") : name;
        withBag(w.get(), [&](auto* c) { c->readProperties(QVariantMap{{key, stored}}); });
        QVariant got = w->property(qPrintable(name));
        // The property is converted to the expected type before comparing, so a short BorderStyle
        // of 1 equals int 1.
        QVERIFY(got.convert(expected.metaType()));
        QCOMPARE(got, expected);
    }

    void menuCountFromTheBagSizesTheItems()
    {
        MenuButtonControl m;
        // The count comes from the bag under the key MenuItemsCount; with it set to 3, item 3
        // takes a label.
        m.readProperties(QVariantMap{{"MenuItemsCount", 3}});
        m.setMenuLabels(3, QStringLiteral("Giacche"));
        QCOMPARE(m.MenuLabels(3), QStringLiteral("Giacche"));
        // Reading an empty bag resets the count, and the label of item 3 then reads back empty.
        m.readProperties({});
        QCOMPARE(m.MenuLabels(3), QString());
    }

    void buttonLoadsInTheNormalStateWithoutLoadingThePicture()
    {
        FlatButton b;
        // Enabled false in the bag still leaves state 0, and imageindex alone leaves the picture
        // null.
        b.readProperties(QVariantMap{{"Enabled", false}, {"imageindex", 2}});
        QCOMPARE(b.state(), 0);
        QVERIFY(b.picture().isNull());
        b.readProperties(QVariantMap{{"Enabled", true}});
        QCOMPARE(b.state(), 0);
        QCOMPARE(b.isEnabled(), true);
    }

    void tipReadHidesAndDefaultsWordwrapOn()
    {
        QWidget form;
        ToolTipControl t(&form);
        // A tip built in code starts with wordwrap off; reading an empty bag turns it on, keeps
        // the tip hidden and sets opacity to 64.
        QCOMPARE(t.wordwrap(), false);
        t.readProperties({});
        QCOMPARE(t.wordwrap(), true);
        QVERIFY(!t.isShown());
        QCOMPARE(t.opacity(), 64);
    }

    void twipsHelper()
    {
        // 1500 twips give 100 pixels and 2 pixels give 30 twips, 15 twips per pixel either way.
        QCOMPARE(Veneer::twipsToPixels(1500), 100.0);
        QCOMPARE(Veneer::pixelsToTwips(2), 30.0);
    }

    void picturesRenderSharpAtEitherScale()
    {
        for (qreal dpr : {1.0, 2.0}) {
            // The pixmap is sized in device pixels, 120x32 at ratio 1 and 240x64 at ratio 2, and
            // records its ratio.
            const QPixmap pm = Veneer::assetPixmap(QStringLiteral("button"), QSize(120, 32), dpr);
            QCOMPARE(pm.size(), QSize(120, 32) * dpr);
            QCOMPARE(pm.devicePixelRatio(), dpr);
            const QColor centre = pm.toImage().pixelColor(pm.width() / 2, pm.height() / 2);
            // The centre pixel must be fully opaque.
            QVERIFY(centre.alpha() == 255);
        }
        // Each remaining asset name must give a non-null 16x16 pixmap.
        for (const char* name : {"tab", "tabborder", "pointer", "shirt", "trousers", "jacket", "dress",
                                 "menu-normal", "menu-selected", "menu-disabled"})
            QVERIFY2(!Veneer::assetPixmap(QString::fromLatin1(name), QSize(16, 16)).isNull(), name);
    }
};

QTEST_MAIN(TestFactory)
#include "tst_factory.moc"
