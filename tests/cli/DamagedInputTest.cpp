// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliFixtures.h"
#include "DamageFixtures.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <QTemporaryDir>
#include <QTest>

using namespace CliFixtures;

// A file cut short is reported as damaged and nothing is written: not the
// file itself, whatever the options, nor a new one beside it.
class DamagedInputTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Builds one row for each mix of sample, cut and option set, so a failure names the exact
    // combination, such as a sample's name, the cut's name and "--in-place --lossless".
    void cutFileIsLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("options");
        for (const DamageFixtures::Sample& sample : DamageFixtures::samples()) {
            QList<QStringList> runs{{"--in-place"}, {}};
            // A .jpg sample gets three rows per cut, every other sample two.
            if (sample.name.endsWith(".jpg"))
                runs << QStringList{"--in-place", "--lossless"};
            for (const DamageFixtures::Cut& cut : DamageFixtures::cuts()) {
                for (const QStringList& options : runs) {
                    QTest::addRow("%s, %s, %s", qPrintable(sample.name), cut.name,
                                  qPrintable(options.isEmpty() ? "new file" : options.join(' ')))
                        << sample.bytes.left(cut.length(sample.bytes.size())) << sample.name
                        << options;
                }
            }
        }
    }

    void cutFileIsLeftAlone()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QStringList, options);
        // Taking the left part of an empty sample gives empty bytes again, so such a row is
        // skipped here before a file is written.
        if (bytes.isEmpty())
            QSKIP("this machine cannot write the format");
        QTemporaryDir dir;
        QVERIFY(ImageFixtures::writeAll(dir.filePath(name), bytes));
        // The name is passed without its folder, and the message expected below repeats it in that
        // form.
        const Run run = trimlet(QStringList{"--trim"} + options + QStringList{name}, dir.path());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("trimlet: " + name + ": damaged or incomplete image\n"),
                 qPrintable(run.err));
        QCOMPARE(run.out, QString());
        // One name in the listing means no new file was added; the byte comparison after it
        // catches a source rewritten under its own name.
        QCOMPARE(listing(dir.path()), QStringList{name});
        QCOMPARE(ImageFixtures::readAll(dir.filePath(name)), bytes);
    }
};

TRIMLET_TEST(DamagedInputTest)
#include "DamagedInputTest.moc"
