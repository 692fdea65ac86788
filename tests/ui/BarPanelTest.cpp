// SPDX-License-Identifier: GPL-3.0-or-later
#include "BarPanel.h"

#include "TestRunner.h"

#include <QPalette>
#include <QTest>

namespace {

// Notes the window colour each time it is asked to recolour its children.
class RecordingPanel : public BarPanel
{
public:
    QList<QColor> looks;

private:
    void applyLook() override { looks.append(palette().color(QPalette::Window)); }
};

QPalette withWindow(const QColor& window)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    return palette;
}

} // namespace

// The header, the controls and the drawer share this panel; its fill must
// stay a shade off the window colour, darker on light windows and lighter
// on dark ones, and follow the palette when it changes.
class BarPanelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fillsAShadeOffTheWindowColour_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("bar");
        QTest::newRow("white") << QColor(255, 255, 255) << QColor(246, 246, 246);
        QTest::newRow("light grey") << QColor(239, 239, 239) << QColor(231, 231, 231);
        QTest::newRow("just light") << QColor(128, 128, 128) << QColor(124, 124, 124);
        QTest::newRow("just dark") << QColor(127, 127, 127) << QColor(133, 133, 133);
        QTest::newRow("dark blue-grey") << QColor(40, 44, 52) << QColor(51, 55, 62);
        QTest::newRow("black") << QColor(0, 0, 0) << QColor(13, 13, 13);
    }

    void fillsAShadeOffTheWindowColour()
    {
        QFETCH(QColor, window);
        QFETCH(QColor, bar);
        RecordingPanel panel;
        panel.resize(40, 20);
        // Start from the other kind of window, so the row's palette arrives
        // as a change.
        panel.setPalette(withWindow(window.lightnessF() < 0.5 ? Qt::white : Qt::black));
        panel.looks.clear();

        panel.setPalette(withWindow(window));

        const QImage image = panel.grab().toImage();
        QCOMPARE(image.pixelColor(0, 0), bar);
        QCOMPARE(image.pixelColor(39, 19), bar);
        QCOMPARE(panel.looks, QList<QColor>{window});
    }
};

TRIMLET_TEST(BarPanelTest)
#include "BarPanelTest.moc"
