// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImagePreview.h"

#include "DiagonalStripes.h"
#include "HeaderContent.h"
#include "ImageFixtures.h"
#include "ImageProbe.h"
#include "model/CropModel.h"
#include "ModelFixtures.h"
#include "OpeningView.h"
#include "PreviewArea.h"
#include "ReadHold.h"
#include "TestRunner.h"

#include <optional>
#include <QImageWriter>
#include <QPainter>
#include <QProgressBar>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives the image preview through its reveal, slider glides, resizes and image changes, and
// checks the outcome both as rectangles and as pixels of a grabbed frame. Before each test a fresh
// folder gets four framed images, a model opens them and a 600 × 400 preview is set on that model.
// Tests that need the finished picture call revealFully(), which shows the preview, turns the
// event loop once and moves the paused spring to its end. Animation time is set by hand, so
// rectangles and colours can be compared without waiting on the clock.
constexpr QRgb kArt = qRgb(150, 20, 30);
// Set as the palette's highlight colour, and far from both the artwork's red and the white
// margins, so an outline or ring pixel can't be mistaken for either.
const QColor kAccent(0, 122, 255);

// 1200 × 800 in a 600 × 400 view: scale 0.5 with the box filling the view,
// so the artwork at 100, 50, 1000 × 640 shows at 50, 25, 500 × 320.
const QSize kImage(1200, 800);
// Image i has its artwork moved i pixels to the right, so image 3 has it at x 103. The tests that
// compare with kContent use image 0.
const QRect kArtRect(100, 50, 1000, 640);
const QRectF kFitted(0, 0, 600, 400);
const QRectF kContent(50, 25, 500, 320);

} // namespace

class ImagePreviewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test. The order matters: the files must exist before the model opens them,
    // and the preview takes a pointer to the model. The preview is not shown here, so a test can
    // still watch the reveal from its start.
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
        for (int i = 0; i < 4; ++i) {
            // White margins, so a dimmed margin shows as grey.
            const QImage image =
                ImageFixtures::framed(kImage, kArtRect.translated(i, 0), Qt::white);
            QVERIFY(ImageFixtures::write(image, path(i), "png"));
        }
        model.emplace(&dialogs);
        QVERIFY(ModelFixtures::open(*model, {path(0), path(1), path(2), path(3)}));
        preview.emplace(&*model);
        QPalette palette = preview->palette();
        palette.setColor(QPalette::Highlight, kAccent);
        preview->setPalette(palette);
        preview->resize(600, 400);
    }

    void cleanup()
    {
        // Taken down in the reverse order of init(): the preview holds a pointer to the model, and
        // the model was opened on files in the folder.
        preview.reset();
        model.reset();
        dir.reset();
    }

    // Checks the two stages of the reveal: show() alone leaves the focus on the image's edges, and
    // one turn of the event loop starts the spring towards the artwork.
    void revealStartsAtTheImageEdgeAndEndsAtTheArtwork()
    {
        preview->show();
        // At once, the focus is back on the image's edges.
        QVERIFY(!preview->isRevealed());
        QCOMPARE(preview->fittedRect(), kFitted);
        QCOMPARE(preview->focusRect(), kFitted);

        // The spring starts on the next turn of the event loop.
        QCoreApplication::processEvents();
        QVERIFY(preview->isRevealed());
        SpringAnimation* animation = preview->focusAnimation();
        QCOMPARE(animation->state(), QAbstractAnimation::Running);
        QCOMPARE(animation->spring().response, ImagePreview::kRevealSpring.response);
        // Paused, the animation keeps its place between checks and moves only through
        // setCurrentTime(). The running state and the spring have to be checked before this.
        animation->pause();
        animation->setCurrentTime(0);
        QCOMPARE(preview->focusRect(), kFitted);
        // A quarter of the way in, the left edge must have left 0 and the width must be below 600.
        // The exact values depend on the spring's curve, so only the direction is checked.
        animation->setCurrentTime(animation->duration() / 4);
        const QRectF moving = preview->focusRect();
        QVERIFY(moving.x() > 0 && moving.width() < kFitted.width());
        animation->setCurrentTime(animation->duration());
        QCOMPARE(preview->focusRect(), kContent);
    }

    void aFrameDimsTheMarginsAndOutlinesTheArtwork()
    {
        revealFully();
        const QImage frame = preview->grab().toImage();
        QCOMPARE(frame.size(), QSize(600, 400));
        // Inside the artwork: the image itself.
        QVERIFY2(nearRgb(frame.pixel(300, 200), kArt), qPrintable(rgbText(frame.pixel(300, 200))));
        // A white margin under 0.45 black.
        const int dimmed = qRound(255 * 0.55);
        const QRgb margin = frame.pixel(20, 200);
        QVERIFY2(nearRgb(margin, qRgb(dimmed, dimmed, dimmed)), qPrintable(rgbText(margin)));
        // The 1.5-wide outline just inside the artwork's edges, square cornered.
        for (const QPoint at :
             {QPoint(50, 200), QPoint(549, 200), QPoint(300, 25), QPoint(300, 344), QPoint(50, 25)})
            QVERIFY2(nearRgb(frame.pixel(at), kAccent.rgb()), qPrintable(rgbText(frame.pixel(at))));
        // Inside the outline the artwork is not dimmed.
        QVERIFY(nearRgb(frame.pixel(53, 200), kArt));
    }

    // With Shape (and Pad) set the view holds the canvas a save writes: the
    // padding is drawn in the colour it is written in, over the image's
    // removed margins too, and the header gives the canvas's size.
    void paddedCanvasIsShownAsWritten_data()
    {
        QTest::addColumn<bool>("opaque");
        QTest::newRow("opaque: white") << true;
        QTest::newRow("alpha: a checkerboard") << false;
    }

    void paddedCanvasIsShownAsWritten()
    {
        QFETCH(bool, opaque);
        QImage image =
            ImageFixtures::framed(kImage, kArtRect, opaque ? Qt::white : Qt::transparent);
        if (opaque)
            image = image.convertToFormat(QImage::Format_RGB32);
        const QString padded = dir->filePath(QStringLiteral("padded.png"));
        QVERIFY(ImageFixtures::write(image, padded, "png"));
        QVERIFY(ModelFixtures::open(*model, {padded}));
        model->select(model->items().last().id);
        QVERIFY(ModelFixtures::waitForFullImage(*model, *model->activeID()));
        model->setShape(QSize(1, 1));
        preview->show();
        QCoreApplication::processEvents();
        preview->focusAnimation()->setCurrentTime(preview->focusAnimation()->duration());
        // The canvas, 1000 × 1000 at 100, -130 in the image, and the image
        // fit 1200 × 1000 into 600 × 400 at 0.4: the image at 60, 52.
        QCOMPARE(preview->fittedRect(), QRectF(60, 52, 480, 320));
        QCOMPARE(HeaderContent::of(*model).dimensions->trimmed, QStringLiteral("1000×1000"));
        const QImage frame = preview->grab().toImage();
        // Above the image, below it, and the image's margin under the art.
        const QList<QPoint> padding{QPoint(300, 20), QPoint(300, 390), QPoint(300, 350)};
        if (opaque) {
            for (const QPoint at : padding)
                QVERIFY2(nearRgb(frame.pixel(at), qRgb(255, 255, 255)),
                         qPrintable(rgbText(frame.pixel(at))));
        } else {
            // Two squares of the checkerboard differ.
            QSet<QRgb> seen;
            for (int x = 110; x < 140; ++x)
                seen.insert(frame.pixel(x, 20));
            QVERIFY(seen.size() >= 2);
        }
        // The art is shown as it is.
        QVERIFY(nearRgb(frame.pixel(300, 200), kArt));
    }

    // The margins a save removes stand out from the margin colour, light or
    // dark, and the outline still shows against them.
    void removedMarginsShowOnAnyMargin_data()
    {
        QTest::addColumn<QColor>("margin");
        QTest::newRow("white") << QColor(Qt::white);
        QTest::newRow("dark grey") << QColor(0x28, 0x28, 0x28);
        QTest::newRow("black") << QColor(Qt::black);
    }

    void removedMarginsShowOnAnyMargin()
    {
        QFETCH(QColor, margin);
        const QString file = dir->filePath(QStringLiteral("margin.png"));
        QVERIFY(ImageFixtures::write(ImageFixtures::framed(kImage, kArtRect, margin), file, "png"));
        QVERIFY(ModelFixtures::open(*model, {file}));
        model->select(model->items().last().id);
        model->setBackground(CropEngine::Background::automatic());
        QVERIFY(ModelFixtures::waitForFullImage(*model, *model->activeID()));
        QTRY_COMPARE(model->activeKeptRect(), QRectF(kArtRect));
        revealFully();
        const QImage frame = preview->grab().toImage();
        int most = 0;
        for (int x = 2; x < 48; ++x) {
            const QRgb pixel = frame.pixel(x, 200);
            most = std::max({most, std::abs(qRed(pixel) - margin.red()),
                             std::abs(qGreen(pixel) - margin.green()),
                             std::abs(qBlue(pixel) - margin.blue())});
        }
        QVERIFY2(most >= 60, qPrintable(QString::number(most)));
        QVERIFY2(nearRgb(frame.pixel(50, 200), kAccent.rgb()),
                 qPrintable(rgbText(frame.pixel(50, 200))));
    }

    void withoutArtworkTheOutlineRunsRoundTheImage()
    {
        const QString blank = dir->filePath(QStringLiteral("blank.png"));
        QVERIFY(
            ImageFixtures::write(ImageFixtures::framed(kImage, QRect(), Qt::white), blank, "png"));
        CropModel plain(&dialogs);
        QVERIFY(ModelFixtures::open(plain, {blank}));
        QVERIFY(!plain.activeKeptRect());
        ImagePreview view(&plain);
        view.setPalette(preview->palette());
        view.resize(600, 400);
        view.show();
        QCoreApplication::processEvents();
        view.focusAnimation()->pause();
        view.focusAnimation()->setCurrentTime(view.focusAnimation()->duration());
        QCOMPARE(view.focusRect(), kFitted);
        const QImage frame = view.grab().toImage();
        // Nothing dimmed; the outline along the edge with round corners.
        QVERIFY(nearRgb(frame.pixel(300, 200), qRgb(255, 255, 255)));
        QVERIFY(nearRgb(frame.pixel(0, 200), kAccent.rgb()));
        QVERIFY(nearRgb(frame.pixel(300, 399), kAccent.rgb()));
        QVERIFY(!nearRgb(frame.pixel(1, 1), kAccent.rgb()));
        QVERIFY(nearRgb(frame.pixel(3, 3), kAccent.rgb(), 60));
    }

    void aResizedFrameKeepsEverythingInPlace()
    {
        revealFully();
        preview->grab();
        // Half the size: until the size settles the picture is stretched.
        preview->resize(300, 200);
        QCOMPARE(preview->focusRect(), QRectF(25, 12.5, 250, 160));
        const QImage frame = preview->grab().toImage();
        QVERIFY(nearRgb(frame.pixel(150, 100), kArt));
        QVERIFY(nearRgb(frame.pixel(25, 100), kAccent.rgb()));
        QVERIFY(nearRgb(frame.pixel(10, 100), qRgb(140, 140, 140)));
        QVERIFY(nearRgb(frame.pixel(28, 100), kArt, 8));
    }

    void theSliderGlidesWithoutRestartingTheReveal()
    {
        revealFully();
        SpringAnimation* animation = preview->focusAnimation();
        // Tolerance 0 takes the whole image as artwork.
        model->setTolerance(0);
        QVERIFY(preview->isRevealed());
        QCOMPARE(animation->state(), QAbstractAnimation::Running);
        QCOMPARE(animation->spring().response, ImagePreview::kFollowSpring.response);
        animation->pause();
        animation->setCurrentTime(0);
        QCOMPARE(preview->focusRect(), kContent);
        animation->setCurrentTime(animation->duration());
        QCOMPARE(preview->focusRect(), kFitted);

        // A step while the glide runs starts from where the outline is.
        model->setTolerance(25);
        animation->setCurrentTime(animation->duration() / 5);
        model->setTolerance(0);
        animation->setCurrentTime(animation->duration() / 5);
        const QRectF between = preview->focusRect();
        model->setTolerance(25);
        QVERIFY(preview->isRevealed());
        animation->pause();
        animation->setCurrentTime(0);
        QCOMPARE(preview->focusRect(), between);
        QCoreApplication::processEvents();
        QVERIFY(preview->isRevealed());
    }

    void anotherImageRestartsTheReveal()
    {
        revealFully();
        // Image 1 has the same size, so the fitted rectangle is unchanged and only the focus has
        // to jump back to it. The jump comes with the selection itself; the reveal spring waits
        // for the event loop.
        model->select(model->items()[1].id);
        QVERIFY(!preview->isRevealed());
        QCOMPARE(preview->focusRect(), kFitted);
        QCoreApplication::processEvents();
        QVERIFY(preview->isRevealed());
        QCOMPARE(preview->focusAnimation()->spring().response,
                 ImagePreview::kRevealSpring.response);
    }

    // Saved over its file, the only image is trimmed: the same item with new
    // pixels, revealed from the start rather than glided to.
    void aTrimmingSaveRestartsTheReveal()
    {
        while (model->items().size() > 1)
            model->remove(model->items().last().id);
        revealFully();
        // A glide first, so that the reveal's spring is seen to come back.
        model->setTolerance(0);
        model->setTolerance(25);
        QCOMPARE(preview->focusAnimation()->spring().response,
                 ImagePreview::kFollowSpring.response);
        const QUuid id = *model->activeID();
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QCOMPARE(model->activeID(), id);
        QCOMPARE(model->active()->width(), kArtRect.width());
        QCoreApplication::processEvents();
        QVERIFY(preview->isRevealed());
        QCOMPARE(preview->focusAnimation()->spring().response,
                 ImagePreview::kRevealSpring.response);
    }

    // A screen reader hears what the picture shows, and hears it change.
    void theDescriptionNamesTheFileAndItsSizes()
    {
        QCOMPARE(preview->accessibleName(), QStringLiteral("Preview"));
        QCOMPARE(preview->accessibleDescription(),
                 QStringLiteral("0.png, 1200×800, trimmed to 1000×640"));
        model->setTolerance(0);
        QCOMPARE(preview->accessibleDescription(),
                 QStringLiteral("0.png, 1200×800, nothing to trim"));
        model->setTolerance(25);
        model->select(model->items()[1].id);
        QCOMPARE(preview->accessibleDescription(),
                 QStringLiteral("1.png, 1200×800, trimmed to 1000×640"));
        const QList<CropModel::Item> items = model->items();
        for (const auto& item : items)
            model->remove(item.id);
        QCOMPARE(preview->accessibleDescription(), QString());
    }

    void theThumbnailIsPaintedWhileTheImageDecodes()
    {
        // A budget of one byte holds only what is shown and the next image.
        CropModel tiny(&dialogs, 1);
        QVERIFY(ModelFixtures::open(tiny, {path(0), path(1), path(2), path(3)}));
        ImagePreview view(&tiny);
        view.resize(600, 400);
        const QUuid id = tiny.items()[3].id;
        tiny.select(id);
        QVERIFY(!tiny.activeImageIsFull());
        QVERIFY(tiny.activeImage().width() < 200);
        const QImage early = view.grab().toImage();
        QVERIFY2(nearRgb(early.pixel(300, 200), kArt, 8),
                 qPrintable(rgbText(early.pixel(300, 200))));

        QVERIFY(ModelFixtures::waitForFullImage(tiny, id));
        QCoreApplication::processEvents();
        const QImage late = view.grab().toImage();
        QVERIFY(nearRgb(late.pixel(300, 200), kArt));
        // The full image's sharp edge: the art starts at image x 103, view x 51.5.
        QVERIFY(nearRgb(late.pixel(52, 100), kArt));
        QVERIFY(nearRgb(late.pixel(50, 100), qRgb(255, 255, 255)));
    }

    // The shadow is made for the box it lies under: a new image of another
    // shape gets its own at once, not the last one's stretched.
    void anotherImageGetsItsOwnShadow()
    {
        const QString wide = dir->filePath(QStringLiteral("wide.png"));
        const QString tall = dir->filePath(QStringLiteral("tall.png"));
        QVERIFY(ImageFixtures::write(
            ImageFixtures::framed({800, 200}, {100, 50, 600, 100}, Qt::white), wide, "png"));
        QVERIFY(ImageFixtures::write(
            ImageFixtures::framed({200, 800}, {50, 100, 100, 600}, Qt::white), tall, "png"));
        CropModel alone(&dialogs);
        QVERIFY(ModelFixtures::open(alone, {tall}));
        ImagePreview fresh(&alone);
        fresh.resize(400, 400);
        const QImage expected = fresh.grab().toImage();

        CropModel queue(&dialogs);
        QVERIFY(ModelFixtures::open(queue, {wide, tall}));
        ImagePreview view(&queue);
        view.resize(400, 400);
        view.grab();
        queue.select(queue.items()[1].id);
        const QImage frame = view.grab().toImage();
        // The tall box runs from x 150 to 250; its shadow fades out beside it.
        for (const QPoint at : {QPoint(144, 200), QPoint(140, 200), QPoint(256, 200)})
            QVERIFY2(nearRgb(frame.pixel(at), expected.pixel(at), 2),
                     qPrintable(rgbText(frame.pixel(at)) + " for " + rgbText(expected.pixel(at))));
    }

    void theAreaShowsTheDropZoneOnlyWithoutAnImage()
    {
        PreviewArea area(&*model);
        area.setPalette(preview->palette());
        auto* zone = new QWidget;
        area.setDropZone(zone);
        area.resize(656, 456);
        area.show();
        QCOMPARE(zone->parentWidget(), &area);
        QVERIFY(area.imagePreview()->isVisible());
        QVERIFY(!zone->isVisible());
        QCOMPARE(area.imagePreview()->geometry(), QRect(28, 28, 600, 400));

        area.setTargeted(true);
        area.ringFade()->pause();
        area.ringFade()->setCurrentTime(120);
        QCOMPARE(area.ringOpacity(), 1.0);
        QVERIFY(area.ring()->testAttribute(Qt::WA_TransparentForMouseEvents));
        const QImage frame = area.grab().toImage();
        // The 3-wide ring, 6 in from the edges.
        QVERIFY2(nearRgb(frame.pixel(7, 228), kAccent.rgb()),
                 qPrintable(rgbText(frame.pixel(7, 228))));
        QVERIFY(!nearRgb(frame.pixel(4, 228), kAccent.rgb()));
        QVERIFY(!nearRgb(frame.pixel(10, 228), kAccent.rgb()));
        area.setTargeted(false);
        area.ringFade()->setCurrentTime(60);
        QVERIFY(area.ringOpacity() > 0 && area.ringOpacity() < 1);

        const QList<CropModel::Item> items = model->items();
        for (const auto& item : items)
            model->remove(item.id);
        QVERIFY(!area.imagePreview()->isVisible());
        QVERIFY(zone->isVisible());
        QCOMPARE(zone->geometry(), area.rect());
        QCOMPARE(area.ringOpacity(), 0.0);
    }

    // While an open reads its first file the empty area names it over a
    // busy bar instead of inviting a drop; the image takes its place once
    // read, and an open that finds none gives the drop zone back.
    void theEmptyAreaShowsThatItIsOpening()
    {
        CropModel opening(&dialogs);
        PreviewArea area(&opening);
        auto* zone = new QWidget;
        area.setDropZone(zone);
        area.resize(656, 456);
        area.show();
        QVERIFY(zone->isVisible());
        QVERIFY(!area.openingView()->isVisible());

        ReadHold hold(path(2));
        opening.setBeforeReading(hold.step());
        QSignalSpy finished(&opening, &CropModel::openFinished);
        opening.open({path(2)});
        QTRY_VERIFY(hold.entered());
        QVERIFY(area.openingView()->isVisible());
        QVERIFY(!zone->isVisible());
        QCOMPARE(area.openingView()->geometry(), area.rect());
        QCOMPARE(area.openingView()->text(), QStringLiteral("Opening “2.png”…"));
        QCOMPARE(area.openingView()->busy()->maximum(), 0);
        hold.release();
        QVERIFY(finished.wait());
        QVERIFY(area.imagePreview()->isVisible());
        QVERIFY(!area.openingView()->isVisible());

        opening.remove(opening.items().first().id);
        opening.open({dir->filePath(QStringLiteral("missing.png"))});
        QVERIFY(finished.wait());
        QVERIFY(zone->isVisible());
        QVERIFY(!area.openingView()->isVisible());
    }

    // The shadow falls into the area's padding, below the box most of all,
    // instead of stopping at the box's edges.
    void theShadowFallsIntoThePadding()
    {
        PreviewArea area(&*model);
        area.resize(656, 456);
        area.show();
        QCOMPARE(area.imagePreview()->geometry(), QRect(28, 28, 600, 400));
        const QImage frame = area.grab().toImage();
        QImage stripes(frame.size(), QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&stripes);
            DiagonalStripes::paint(painter, QRectF(stripes.rect()), area.palette());
        }
        const auto darkening = [&](QPoint at) {
            return qGray(stripes.pixel(at)) - qGray(frame.pixel(at));
        };
        // Just under the box, beside it, and above it, less so.
        for (const QPoint at :
             {QPoint(328, 432), QPoint(328, 438), QPoint(20, 228), QPoint(636, 228)})
            QVERIFY2(
                darkening(at) > 6,
                qPrintable(QStringLiteral("%1,%2: %3").arg(at.x()).arg(at.y()).arg(darkening(at))));
        QVERIFY(darkening(QPoint(328, 438)) > darkening(QPoint(328, 18)));
        // Far out in the corner, the stripes alone.
        QVERIFY(std::abs(darkening(QPoint(3, 3))) <= 1);
    }

private:
    QString path(int i) const { return dir->filePath(QStringLiteral("%1.png").arg(i)); }

    // Needs the preview at the 600 × 400 set in init(), as it ends by comparing with kContent.
    // Leaves the animation at its end, with the margins dimmed and the outline on the artwork.
    void revealFully()
    {
        preview->show();
        QCoreApplication::processEvents();
        QVERIFY(preview->isRevealed());
        SpringAnimation* animation = preview->focusAnimation();
        animation->pause();
        animation->setCurrentTime(animation->duration());
        QCOMPARE(preview->focusRect(), kContent);
    }

    // The optionals are rebuilt for each test. The dialogs are declared before the model, which
    // takes a pointer to them, and so are destroyed after it.
    std::optional<QTemporaryDir> dir;
    FakeDialogs dialogs;
    std::optional<CropModel> model;
    std::optional<ImagePreview> preview;
};

TRIMLET_TEST(ImagePreviewTest)
#include "ImagePreviewTest.moc"
