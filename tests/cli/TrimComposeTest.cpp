// SPDX-License-Identifier: GPL-3.0-or-later
// The command line beside the tools it is piped with: how many files it
// codes at once, its progress on a terminal, standard input and output,
// the suffix of its names and the times it keeps.
#include "cli/TrimCommand.h"
#include "CliFixtures.h"
#include "imagefile/CodecThreads.h"
#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "SystemFixtures.h"
#include "TestRunner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <optional>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace CliFixtures;
using ImageFixtures::readAll;
using SystemFixtures::statOf;

namespace {

// What clears the progress line before it is drawn again.
const QString kRedraw = QStringLiteral("\r\x1b[K");

// 2001-09-09, a time no file made by the test has by itself.
constexpr timespec kOldTime{1000000000, 123456789};

bool setTimes(const QString& path, timespec time)
{
    const timespec times[2] = {time, time};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace

class TrimComposeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
    }

    // --jobs N: never more than N files decoding or encoding at once, and
    // no codec wider than N meanwhile. Each file's work is held a moment
    // so that a run allowed more would be seen taking more.
    void jobsBoundTheFilesAtOnce_data()
    {
        QTest::addColumn<int>("jobs");
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
        QTest::newRow("3") << 3;
    }

    void jobsBoundTheFilesAtOnce()
    {
        QFETCH(int, jobs);
        TrimOptions options;
        options.jobs = jobs;
        options.dryRun = true;
        for (int i = 0; i < 10; ++i) {
            const QString name = path(QStringLiteral("photo%1.png").arg(i));
            QVERIFY(writeFramed(name, FileType::png(), kSize, kArt));
            options.paths << name;
        }
        std::atomic<int> atOnce = 0;
        std::atomic<int> most = 0;
        std::atomic<int> widestCodec = 0;
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        const int status =
            runTrim(options, outStream, errStream, {}, [&](const QString&, bool starts) {
                if (!starts) {
                    --atOnce;
                    return;
                }
                const int now = ++atOnce;
                int seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                widestCodec = std::max(widestCodec.load(), ImageFile::codecThreads());
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            });
        QCOMPARE(status, 0);
        QCOMPARE(err, QString());
        QCOMPARE(out.count(QStringLiteral(" -> ")), 10);
        QVERIFY2(most <= jobs, qPrintable(QString::number(most)));
        QVERIFY(most >= 1);
        QVERIFY(widestCodec >= 1 && widestCodec <= jobs);
        ImageFile::limitCodecThreads(0);
    }

    // On a terminal, standard error shows the progress drawn again in place
    // and one summary line; -q silences both but not the images' lines,
    // and a pipe never gets either.
    void progressOnATerminalOnly_data()
    {
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("shown");
        QTest::newRow("terminal") << true << QStringList{"--trim", "."} << true;
        QTest::newRow("terminal, dry run") << true << QStringList{"--trim", "-n", "."} << true;
        QTest::newRow("terminal, -q") << true << QStringList{"--trim", "-q", "."} << false;
        QTest::newRow("terminal, --quiet")
            << true << QStringList{"--trim", "--quiet", "."} << false;
        QTest::newRow("pipe") << false << QStringList{"--trim", "."} << false;
    }

    void progressOnATerminalOnly()
    {
        QFETCH(bool, terminal);
        QFETCH(QStringList, arguments);
        QFETCH(bool, shown);
        QVERIFY(writeFramed(path("a.png"), FileType::png(), kSize, kArt));
        QVERIFY(writeFramed(path("b.png"), FileType::png(), kSize, kArt));
        QVERIFY(ImageFixtures::writeAll(path("c.png"),
                                        readAll(path("a.png")).first(40))); // cut short
        QVERIFY(ImageFile::save(ImageFixtures::filling(kSize), path("d.png"), FileType::png()));
        const Run run =
            terminal ? trimletOnTerminal(arguments, dir->path()) : trimlet(arguments, dir->path());
        QCOMPARE(run.exitCode, 1);
        const QString all = run.out + run.err;
        // The lines of each image stay whatever is shown around them.
        QVERIFY2(all.contains(QStringLiteral("a.png: 96x80 -> 48x32+16+32")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("trimlet: ./c.png: ")), qPrintable(all));
        QVERIFY(all.contains(QStringLiteral("d.png: unchanged")));
        QCOMPARE(all.contains(kRedraw + QStringLiteral("0 of 4 files, 0:0")), shown);
        QCOMPARE(all.contains(QStringLiteral(" of 4 files, ")), shown);
        const QString summary = QStringLiteral("2 trimmed, 1 unchanged, 1 failed in ");
        QCOMPARE(all.contains(summary), shown);
        if (!terminal)
            QVERIFY(!all.contains(u'\r'));
        if (shown) {
            // The summary is the last line, after the run's own, with the
            // progress line cleared before them.
            QVERIFY2(all.endsWith(QStringLiteral(" s\r\n")), qPrintable(all));
            const qsizetype line = all.lastIndexOf(QStringLiteral("\r\n"), all.size() - 3);
            QVERIFY(all.mid(line + 2).startsWith(summary));
            QVERIFY(all.contains(kRedraw + QStringLiteral("trimlet: 1 file couldn’t be opened.")));
        }
    }

    // "-" reads the image from standard input and writes it trimmed to
    // standard output in its own format, the report on standard error; an
    // image with nothing to trim goes through byte for byte.
    void standardInputToStandardOutput_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("trims");
        QTest::addColumn<QStringList>("more");
        QTest::newRow("png trimmed") << QByteArray("png") << true << QStringList{};
        QTest::newRow("jpeg trimmed") << QByteArray("jpeg") << true << QStringList{};
        QTest::newRow("png whole") << QByteArray("png") << false << QStringList{};
        QTest::newRow("jpeg whole") << QByteArray("jpeg") << false << QStringList{};
        QTest::newRow("tiff whole") << QByteArray("tiff") << false << QStringList{};
        QTest::newRow("--output - said") << QByteArray("png") << true << QStringList{"-o", "-"};
        QTest::newRow("left by --max-remove")
            << QByteArray("png") << false << QStringList{"--max-remove", "10"};
    }

    void standardInputToStandardOutput()
    {
        QFETCH(QByteArray, format);
        QFETCH(bool, trims);
        QFETCH(QStringList, more);
        const FileType type = *FileType::fromQtFormat(format);
        const QString source = path(QStringLiteral("source.") + type.preferredExtension());
        const bool whole = !trims && more.isEmpty();
        QVERIFY(whole ? ImageFile::save(ImageFixtures::filling(kSize), source, type).has_value()
                      : writeFramed(source, type, kSize, kArt, Qt::white));
        const QByteArray input = readAll(source);
        const QString written = path("written");
        const int output = ::open(QFile::encodeName(written).constData(),
                                  O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        QVERIFY(output >= 0);
        const Run run = trimletWith(QStringList{"--trim"} + more + QStringList{"-"}, dir->path(),
                                    {input, output});
        ::close(output);
        const bool left = !more.isEmpty() && !trims;
        QCOMPARE(run.exitCode, left ? 1 : 0);
        QCOMPARE(run.out, QString());
        const QByteArray bytes = readAll(written);
        if (trims) {
            QVERIFY2(run.err.startsWith(QStringLiteral("-: 96x80 -> 48x32+16+32")),
                     qPrintable(run.err));
            const QImage image = ImageFixtures::decoded(written);
            QCOMPARE(image.size(), kArt.size());
            QCOMPARE(ImageFile::load(written)->type, type);
        } else {
            QCOMPARE(bytes, input);
            QVERIFY2(run.err.startsWith(left ? QStringLiteral("trimlet: -: ")
                                             : QStringLiteral("-: unchanged")),
                     qPrintable(run.err));
        }
        QCOMPARE(listing(dir->path()),
                 QStringList({QFileInfo(source).fileName(), QStringLiteral("written")}));
    }

    // What is not an image gives nothing on standard output.
    void standardInputThatIsNoImage()
    {
        const Run run = trimletWith({"--trim", "-"}, dir->path(), {"no image at all", -1});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith(QStringLiteral("trimlet: -: ")), qPrintable(run.err));
    }

    // --suffix names the copy, and the next run over the folder leaves it
    // out as its own output; -v names what each line wrote.
    void suffixNamesTheCopy()
    {
        QVERIFY(writeFramed(path("photo.png"), FileType::png(), kSize, kArt));
        Run run = trimlet({"--trim", "--suffix", ".small", "-v", "photo.png"}, dir->path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out,
                 QStringLiteral("photo.png: 96x80 -> 48x32+16+32; wrote photo.small.png\n"));
        QCOMPARE(sizeOf(path("photo.small.png")), kArt.size());
        run = trimlet({"--trim", "--suffix=.small", "-n", "--verbose", "--overwrite", "."},
                      dir->path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("./photo.png: 96x80 -> 48x32+16+32; would write "
                                         "./photo.small.png\n"));
        QCOMPARE(run.err, QStringLiteral("trimlet: Skipped 1 file that is this command’s own "
                                         "output (NAME.small beside NAME).\n"));
        // The default suffix's copies are no outputs of a run with another.
        QVERIFY(writeFramed(path("photo-cropped.png"), FileType::png(), kSize, kArt));
        run = trimlet({"--trim", "--suffix=.small", "-n", "."}, dir->path());
        QVERIFY2(run.out.contains(QStringLiteral("./photo-cropped.png: ")), qPrintable(run.out));
    }

    // --preserve-times gives the file written its source's modification
    // time; without it a file written has the time of its writing.
    void preserveTimesKeepsTheTime_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("kept");
        QTest::newRow("in place") << QStringList{"--in-place", "--preserve-times"} << "photo.png"
                                  << true;
        QTest::newRow("in place, trash")
            << QStringList{"--in-place", "--trash", "--preserve-times"} << "photo.png" << true;
        QTest::newRow("beside") << QStringList{"--preserve-times"} << "photo-cropped.png" << true;
        QTest::newRow("in place, without") << QStringList{"--in-place"} << "photo.png" << false;
    }

    void preserveTimesKeepsTheTime()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, written);
        QFETCH(bool, kept);
        QVERIFY(writeFramed(path("photo.png"), FileType::png(), kSize, kArt));
        QVERIFY(setTimes(path("photo.png"), kOldTime));
        const Run run =
            trimlet(QStringList{"--trim"} + arguments + QStringList{"photo.png"}, dir->path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        QCOMPARE(sizeOf(path(written)), kArt.size());
        const timespec modified = statOf(path(written)).st_mtim;
        const bool same =
            modified.tv_sec == kOldTime.tv_sec && modified.tv_nsec == kOldTime.tv_nsec;
        QCOMPARE(same, kept);
    }

private:
    QString path(const QString& name) const { return dir->filePath(name); }

    std::optional<QTemporaryDir> dir;
};

TRIMLET_TEST(TrimComposeTest)
#include "TrimComposeTest.moc"
