// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesystem/NativePath.h"

#include "TestRunner.h"

#include <QTest>

class NativePathTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrips_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<int>>("escaped"); // indices of escaped bytes in the text
        QTest::newRow("ascii") << QByteArray("shots/a.png") << QList<int>{};
        QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9 \xf0\x9f\x93\xbf.png") << QList<int>{};
        QTest::newRow("one stray byte") << QByteArray("a\xff.png") << QList<int>{1};
        QTest::newRow("latin-1 folder and name")
            << QByteArray("d\xe9j\xe0/\xe9t\xe9.png") << QList<int>{1, 3, 5, 7};
        QTest::newRow("cut-off sequence") << QByteArray("a\xc3.png") << QList<int>{1};
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf.png") << QList<int>{0, 1};
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80.png") << QList<int>{0, 1, 2};
        QTest::newRow("beyond U+10FFFF")
            << QByteArray("\xf4\x90\x80\x80.png") << QList<int>{0, 1, 2, 3};
        // U+1F4FF ends in the low surrogate U+DCFF: the pair is a character,
        // the stray byte after it an escape.
        QTest::newRow("pair, then stray byte")
            << QByteArray("\xf0\x9f\x93\xbf\x80") << QList<int>{2};
    }

    void roundTrips()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<int>, escaped);
        const QString path = NativePath::fromBytes(bytes);
        QCOMPARE(NativePath::toBytes(path), bytes);
        QCOMPARE(NativePath::isNameable(path), escaped.isEmpty());
        // A name Qt can read stays Qt's text; one it cannot never equals
        // the text Qt reads with replacement, which names another file.
        QCOMPARE(path == QString::fromUtf8(bytes), escaped.isEmpty());
        QList<int> found;
        for (qsizetype i = 0; i < path.size(); ++i) {
            if (const auto byte = NativePath::escapedByteAt(path, i)) {
                found << int(i);
                QCOMPARE(QChar(0xDC00 + *byte), path[i]);
            }
        }
        QCOMPARE(found, escaped);
    }

    void loneSurrogatesAreNotNameable()
    {
        QVERIFY(!NativePath::isNameable(QStringLiteral("a") + QChar(0xD83D) + ".png"));
        QVERIFY(!NativePath::isNameable(QString(QChar(0xDC41))));
        QVERIFY(!NativePath::escapedByteAt(QString(QChar(0xDC41)), 0));
    }
};

TRIMLET_TEST(NativePathTest)
#include "NativePathTest.moc"
