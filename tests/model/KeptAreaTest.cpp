// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagefile/JpegCrop.h"
#include "ImageFixtures.h"
#include "model/CropModel.h"
#include "model/Sentences.h"
#include "ModelFixtures.h"
#include "TestRunner.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

using ImageFixtures::readAll;

namespace {

// The margin and the art of the fixtures: a 40 × 30 image with dark red
// art at 5, 4, 20 × 10.
constexpr QSize kSize(40, 30);
constexpr QRect kArt(5, 4, 20, 10);
const QColor kDarkGrey(0x20, 0x20, 0x20);

QSize sizeOf(const QString& path)
{
    return QImageReader(path).size();
}

QRectF rectF(const QRect& rect)
{
    return QRectF(rect);
}

} // namespace

// What is kept of an image besides its artwork: a margin around it, the
// border colour that counts as empty, and a JPEG's block grid. The active
// rectangle, what the window shows, is what a save writes.
class KeptAreaTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
        QVERIFY(ModelFixtures::writeFramed(path("a.png"), kSize, kArt));
        for (const char* name : {"grey.png", "grey2.png"})
            QVERIFY(ImageFixtures::write(ImageFixtures::framed(kSize, kArt, kDarkGrey), path(name),
                                         "png"));
        dialogs = FakeDialogs();
        model.emplace(&dialogs);
    }

    void cleanup() { model.reset(); }

    void marginGrowsTheKeptRectangle_data()
    {
        QTest::addColumn<int>("margin");
        QTest::addColumn<QRect>("kept");
        QTest::addColumn<bool>("willTrim");
        QTest::newRow("none") << 0 << kArt << true;
        QTest::newRow("three") << 3 << QRect(2, 1, 26, 16) << true;
        QTest::newRow("clamped at the top and left") << 5 << QRect(0, 0, 30, 19) << true;
        QTest::newRow("negative counts as none") << -4 << kArt << true;
        QTest::newRow("reaching every edge") << 16 << QRect(QPoint(), kSize) << false;
    }

    // The header and the outline read the active rectangle; the saved file
    // has its size, and a margin that reaches every edge leaves the file
    // as it was.
    void marginGrowsTheKeptRectangle()
    {
        QFETCH(int, margin);
        QFETCH(QRect, kept);
        QFETCH(bool, willTrim);
        const QByteArray original = readAll(path("a.png"));
        QVERIFY(ModelFixtures::open(*model, {path("a.png")}));
        model->setMargin(margin);
        QCOMPARE(model->margin(), std::max(margin, 0));
        QCOMPARE(model->activeKeptRect(), rectF(kept));
        QCOMPARE(model->willTrim(), willTrim);
        // The tolerance still moves the artwork within the margin.
        model->setTolerance(0);
        QCOMPARE(model->activeKeptRect(), rectF(QRect(QPoint(), kSize)));
        model->setTolerance(25);

        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QCOMPARE(model->errorMessage(), std::nullopt);
        QCOMPARE(sizeOf(path("a.png")), kept.size());
        if (!willTrim)
            QCOMPARE(readAll(path("a.png")), original);
    }

    void noArtworkStaysNoArtwork()
    {
        QVERIFY(ImageFixtures::write(ImageFixtures::framed(kSize, {}), path("empty.png"), "png"));
        QVERIFY(ModelFixtures::open(*model, {path("empty.png")}));
        model->setMargin(10);
        QCOMPARE(model->activeKeptRect(), std::nullopt);
        QVERIFY(!model->willTrim());
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QCOMPARE(model->errorMessage(), QStringLiteral("Nothing to save."));
    }

    void backgroundDecidesWhatIsEmpty_data()
    {
        QTest::addColumn<CropEngine::Background>("background");
        QTest::addColumn<QRect>("kept");
        QTest::addColumn<QRgb>("border");
        QTest::newRow("white: the grey is artwork")
            << CropEngine::Background::white() << QRect(QPoint(), kSize) << QRgb(0xFFFFFFFF);
        QTest::newRow("auto finds the grey")
            << CropEngine::Background::automatic() << kArt << kDarkGrey.rgb();
        QTest::newRow("the grey chosen")
            << CropEngine::Background::colour(kDarkGrey.rgb()) << kArt << kDarkGrey.rgb();
        QTest::newRow("another colour chosen") << CropEngine::Background::colour(0xFF0000FF)
                                               << QRect(QPoint(), kSize) << QRgb(0xFF0000FF);
    }

    // The active item's profile is made again off the main thread once the
    // background changes; the rectangle, the colour found and the save
    // follow it.
    void backgroundDecidesWhatIsEmpty()
    {
        QFETCH(CropEngine::Background, background);
        QFETCH(QRect, kept);
        QFETCH(QRgb, border);
        QVERIFY(ModelFixtures::open(*model, {path("grey.png")}));
        QVERIFY(ModelFixtures::waitForFullImage(*model, *model->activeID()));
        QCOMPARE(model->activeKeptRect(), rectF(QRect(QPoint(), kSize)));
        model->setBackground(background);
        QCOMPARE(model->background(), background);
        QTRY_COMPARE(model->activeBorderColour(), std::optional(border));
        QCOMPARE(model->activeKeptRect(), rectF(kept));
        QCOMPARE(model->willTrim(), kept.size() != kSize);
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QCOMPARE(model->errorMessage(), std::nullopt);
        QCOMPARE(sizeOf(path("grey.png")), kept.size());
    }

    // A save pressed before the new profile is made makes it itself; the
    // item that was not active gets its own once it becomes active.
    void everyItemIsTrimmedForTheBackground()
    {
        QVERIFY(ModelFixtures::open(*model, {path("grey.png"), path("grey2.png")}));
        const QUuid second = model->items()[1].id;
        model->setBackground(CropEngine::Background::automatic());
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QCOMPARE(model->errorMessage(), std::nullopt);
        QCOMPARE(sizeOf(path("grey.png")), kArt.size());

        QCOMPARE(model->activeID(), second);
        QTRY_COMPARE(model->activeKeptRect(), rectF(kArt));
        QCOMPARE(model->activeBorderColour(), std::optional(kDarkGrey.rgb()));
        // Back to white, the profile is made again for it.
        model->setBackground(CropEngine::Background::white());
        QTRY_COMPARE(model->activeKeptRect(), rectF(QRect(QPoint(), kSize)));
        QVERIFY(!model->willTrim());
    }

    // With the option on, a JPEG's rectangle starts on its block grid, and
    // the save is the cut of its coded blocks: the file a cut of the
    // source gives, the source kept in the trash.
    void keepJpegQualityCutsOnTheBlockGrid()
    {
        const QString jpeg = path("photo.jpg");
        QVERIFY(ImageFixtures::writeJpeg(
            ImageFixtures::framed({100, 80}, {21, 19, 50, 40}, Qt::white), jpeg, 95));
        const QByteArray source = readAll(jpeg);
        const auto header = ImageFile::JpegCrop::headerOf(source);
        QVERIFY(header);
        const QSize grid = header->grid;
        QVERIFY(ModelFixtures::open(*model, {jpeg}));
        const auto artwork = model->activeKeptRect();
        QVERIFY(artwork);
        QVERIFY(int(artwork->left()) % grid.width() != 0 || int(artwork->top()) % grid.height());

        model->setKeepJpegQuality(true);
        const QRect kept = model->activeKeptRect()->toRect();
        QCOMPARE(kept.left(), int(artwork->left()) / grid.width() * grid.width());
        QCOMPARE(kept.top(), int(artwork->top()) / grid.height() * grid.height());
        QCOMPARE(kept.right(), artwork->toRect().right());
        QCOMPARE(kept.bottom(), artwork->toRect().bottom());
        QVERIFY(model->willTrim());
        // The margin grows the rectangle before it is put on the grid.
        model->setMargin(2);
        QCOMPARE(model->activeKeptRect()->toRect().bottomRight(),
                 artwork->toRect().bottomRight() + QPoint(2, 2));
        model->setMargin(0);
        // Off, the rectangle is the artwork's again, and on, the grid's.
        model->setKeepJpegQuality(false);
        QCOMPARE(model->activeKeptRect(), artwork);
        model->setKeepJpegQuality(true);

        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QCOMPARE(model->errorMessage(), std::nullopt);
        const auto expected = ImageFile::JpegCrop::crop(source, kept);
        QVERIFY(expected);
        QCOMPARE(readAll(jpeg), expected->bytes);
        QVERIFY(model->canUndoSave());
    }

    // A PNG is trimmed as ever; a JPEG that another program writes during
    // the save keeps that program's version, and the item shows it.
    void keepJpegQualityChecksTheSource()
    {
        const QString jpeg = path("photo.jpg");
        const QImage picture = ImageFixtures::framed({100, 80}, {21, 19, 50, 40}, Qt::white);
        QVERIFY(ImageFixtures::writeJpeg(picture, jpeg, 95));
        QVERIFY(ModelFixtures::open(*model, {path("a.png"), jpeg}));
        model->setKeepJpegQuality(true);
        QCOMPARE(model->activeKeptRect(), rectF(kArt));
        model->select(model->items()[1].id);

        // Another program writes the file while the save reads it.
        QByteArray changed;
        model->setBeforeWriting([&] {
            ImageFixtures::writeJpeg(picture, jpeg, 60);
            changed = readAll(jpeg);
        });
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QVERIFY(!changed.isEmpty());
        QCOMPARE(readAll(jpeg), changed);
        QCOMPARE(model->errorMessage(), Sentences::changedOnDisk(jpeg));
        QVERIFY(!model->items()[1].saved);
    }

private:
    QString path(const char* name) const { return dir->filePath(QString::fromLatin1(name)); }

    std::optional<QTemporaryDir> dir;
    FakeDialogs dialogs;
    std::optional<CropModel> model;
};

TRIMLET_TEST(KeptAreaTest)
#include "KeptAreaTest.moc"
