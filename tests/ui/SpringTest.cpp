// SPDX-License-Identifier: GPL-3.0-or-later
#include "Spring.h"

#include "TestRunner.h"

#include <QTest>

// Tests a spring curve that runs from 0 to 1 and the animation that moves a rectangle along it.
// The curve is sampled every half millisecond and held against its own settle time; the animation
// is compared with the curve at set times.
class SpringTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsAtRestAndSettlesAtOne_data()
    {
        QTest::addColumn<double>("response");
        QTest::addColumn<double>("damping");
        QTest::addColumn<bool>("overshoots");
        // With damping below 1 the curve passes its target before it settles; from 1 upwards it
        // doesn't.
        QTest::newRow("reveal") << 0.55 << 0.72 << true;
        QTest::newRow("follow") << 0.4 << 0.8 << true;
        QTest::newRow("critical") << 0.5 << 1.0 << false;
        QTest::newRow("overdamped") << 0.5 << 1.6 << false;
    }

    void startsAtRestAndSettlesAtOne()
    {
        QFETCH(double, response);
        QFETCH(double, damping);
        QFETCH(bool, overshoots);
        const Spring spring{response, damping};
        QCOMPARE(spring.value(0), 0.0);
        // At rest at the start: the first millisecond barely moves.
        QVERIFY(spring.value(0.001) < 0.001);

        const double settle = spring.settleTime(0.001);
        QVERIFY(settle > 0 && settle < 3);
        double highest = 0;
        // Runs two seconds past the settle time, to catch a curve that leaves the 0.001 band
        // again.
        for (double t = 0; t < settle + 2; t += 0.0005) {
            const double x = spring.value(t);
            highest = std::max(highest, x);
            if (t >= settle)
                QVERIFY2(std::abs(x - 1) <= 0.001, qPrintable(QString::number(t)));
        }
        QCOMPARE(highest > 1.0001, overshoots);
        // Not settled much before the time given: the duration is not padded.
        bool outsideLate = false;
        for (double t = settle * 0.7; t < settle; t += 0.0005)
            outsideLate = outsideLate || std::abs(spring.value(t) - 1) > 0.0001;
        QVERIFY(outsideLate);
    }

    void animationFollowsTheSpringAtASetTime()
    {
        const Spring spring{0.55, 0.72};
        SpringAnimation animation;
        animation.setSpring(spring);
        // Rounded up to whole milliseconds, so the animation doesn't end before the spring has
        // settled.
        QCOMPARE(animation.duration(), int(std::ceil(spring.settleTime() * 1000)));
        const QRectF from(0, 0, 600, 400);
        const QRectF to(50, 25, 500, 320);
        animation.setStartValue(from);
        animation.setEndValue(to);
        animation.start();
        // While paused, the animation moves only by setCurrentTime and not with the clock.
        animation.pause();

        animation.setCurrentTime(0);
        QCOMPARE(animation.currentRect(), from);
        animation.setCurrentTime(150);
        const double x = spring.value(0.15);
        QVERIFY(x > 0.3 && x < 1);
        const QRectF mid = animation.currentRect();
        // The x goes from 0 to 50 and the width from 600 to 500, each in proportion to the
        // spring's value.
        QCOMPARE(mid.x(), 50 * x);
        QCOMPARE(mid.width(), 600 - 100 * x);
        animation.setCurrentTime(animation.duration());
        QCOMPARE(animation.currentRect(), to);
    }
};

TRIMLET_TEST(SpringTest)
#include "SpringTest.moc"
