// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliFixtures.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <optional>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace CliFixtures;
using ImageFixtures::writeAll;

// Where the paths of a trim come from.
class TrimInputTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
    }

    void cleanup() { ImageFixtures::removeTree(dir->path()); }

    // Whatever the name, a path that leads nowhere is missing, not "not an
    // image"; a file that is there but has no image name is not an image.
    void pathThatLeadsNowhereIsMissing_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("reason");
        QTest::newRow("mistyped name") << "photoss"
                                       << "no such file";
        QTest::newRow("in a missing folder") << "gone/photo"
                                             << "no such file";
        QTest::newRow("image name") << "gone.png"
                                    << "no such file";
        QTest::newRow("broken link") << "dangling"
                                     << "no such file";
        QTest::newRow("file without an image name") << "notes.txt"
                                                    << "not an image";
    }

    void pathThatLeadsNowhereIsMissing()
    {
        QFETCH(QString, argument);
        QFETCH(QString, reason);
        QVERIFY(writeAll(path("notes.txt"), "a note\n"));
        QVERIFY(QFile::link(path("nothing"), path("dangling")));

        const Run run = trimlet({"--trim", argument}, dir->path());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, argument + QStringLiteral(": ") + reason +
                              QStringLiteral("\n1 file couldn’t be opened.\n"));
    }

private:
    QString path(const QString& name) const { return dir->filePath(name); }

    std::optional<QTemporaryDir> dir;
};

TRIMLET_TEST(TrimInputTest)
#include "TrimInputTest.moc"
