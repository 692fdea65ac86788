// SPDX-License-Identifier: GPL-3.0-or-later
#include "DropZone.h"

#include "model/CropModel.h"
#include "ModelFixtures.h"
#include "TestRunner.h"

#include <QPushButton>
#include <QTest>
#include <QVariantAnimation>

// Drives a DropZone with simulated clicks and a hand-set animation clock, then reads the outcome
// from the fake dialogs' open counter, the zone's getters and pixels grabbed from the widget. Each
// test builds its own Zone, so neither the counter nor the animation state carries over to the
// next.
class DropZoneTest : public QObject
{
    Q_OBJECT

    struct Zone
    {
        // The order matters: the model takes the address of the dialogs and the zone that of the
        // model, so each is destroyed before what it points to.
        FakeDialogs dialogs;
        CropModel model{&dialogs};
        DropZone zone{&model};

        Zone()
        {
            // Fixed colours keep the pixel checks independent of the desktop theme.
            QPalette palette = zone.palette();
            palette.setColor(QPalette::Window, Qt::white);
            palette.setColor(QPalette::Highlight, QColor(0, 0, 255));
            zone.setPalette(palette);
            zone.resize(600, 420);
            zone.show();
        }
        QVariantAnimation* animation()
        {
            return zone.findChild<QVariantAnimation*>(QStringLiteral("targetedAnimation"));
        }
        // A point inside the frame clear of its content and of its dashes.
        QColor inside() { return zone.grab().toImage().pixelColor(60, 60); }
    };

private Q_SLOTS:
    void clickAnywhereOpensTheDialog_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::newRow("outer margin") << QPoint(5, 5);
        QTest::newRow("margin, far corner") << QPoint(595, 415);
        QTest::newRow("inside the frame") << QPoint(60, 200);
    }

    void clickAnywhereOpensTheDialog()
    {
        QFETCH(QPoint, at);
        Zone z;
        QTest::mouseClick(&z.zone, Qt::LeftButton, {}, at);
        QCOMPARE(z.dialogs.openCalls, 1);
    }

    void buttonOpensTheDialogOnce()
    {
        Zone z;
        auto* button = z.zone.findChild<QPushButton*>(QStringLiteral("chooseImages"));
        QCOMPARE(button->text(), QStringLiteral("Choose Images…"));
        QVERIFY(z.zone.rect().contains(button->geometry()));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(z.dialogs.openCalls, 1);
    }

    void targetedLookEasesInAndOut()
    {
        Zone z;
        const QColor idle = z.inside();
        QCOMPARE(idle, QColor(Qt::white));
        auto* button = z.zone.findChild<QPushButton*>(QStringLiteral("chooseImages"));
        const QPoint buttonAtRest = button->geometry().center();

        z.zone.setTargeted(true);
        QVERIFY(z.zone.isTargeted());
        QCOMPARE(z.animation()->duration(), 120);
        // Setting the time by hand avoids waiting. Halfway, only a value strictly between 0 and 1
        // is required, whatever the easing curve.
        z.animation()->setCurrentTime(60);
        QVERIFY(z.zone.targetedAmount() > 0 && z.zone.targetedAmount() < 1);
        z.animation()->setCurrentTime(120);
        QCOMPARE(z.zone.targetedAmount(), 1.0);
        // Filled with a trace of the accent.
        const QColor targeted = z.inside();
        // Blue mixed into white lowers red and leaves blue at 255: a tenth of it gives red near
        // 230, which passes both checks.
        QVERIFY(targeted.blue() > targeted.red() + 5);
        QVERIFY(targeted.red() > 200);
        // Grown about the centre: the button, below it, moved down.
        QVERIFY(button->geometry().center().y() > buttonAtRest.y());

        z.zone.setTargeted(false);
        // Time 120 must mean amount 0 here, so the way back has to run forward to 0, not play the
        // first run in reverse.
        z.animation()->setCurrentTime(120);
        QCOMPARE(z.zone.targetedAmount(), 0.0);
        QCOMPARE(z.inside(), idle);
        QCOMPARE(button->geometry().center(), buttonAtRest);
    }
};

TRIMLET_TEST(DropZoneTest)
#include "DropZoneTest.moc"
