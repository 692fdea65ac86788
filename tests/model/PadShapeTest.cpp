// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageFixtures.h"
#include "model/CropModel.h"
#include "ModelFixtures.h"
#include "TestRunner.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Pad and Shape in the window's model: the active plan places what is kept
// on the canvas a save writes, and the saved file is that canvas.

Q_DECLARE_METATYPE(TrimPlan::Pad)
Q_DECLARE_METATYPE(std::optional<QSize>)
Q_DECLARE_METATYPE(CropEngine::Background)

namespace {

// A 40 × 30 image with dark red art at 5, 4, 20 × 10.
constexpr QSize kSize(40, 30);
// Leaves 5 columns on the left and 15 on the right, 4 rows above and 16 below, so a margin of 6 is
// cut off only at the left and top.
constexpr QRect kArt(5, 4, 20, 10);

} // namespace

// Sets options on the model, reads the plan they give, then saves and decodes the file, so that
// the plan and the written pixels are held against the same canvas. Only the negative pad needs no
// file, as it ends in the setting itself.
class PadShapeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row too, so every row starts with new files and default options. The
    // dialogs are replaced before the model is made, because the model is given their address.
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
        dialogs = FakeDialogs();
        model.emplace(&dialogs);
    }

    // Destroys the model while the dialogs and the directory still exist, before the next init
    // replaces them.
    void cleanup() { model.reset(); }

    // Every pixel outside the kept rectangle is exactly the pad's colour:
    // transparent with alpha, else the background's.
    void padAndShapeMakeTheCanvas_data()
    {
        QTest::addColumn<QColor>("border");
        QTest::addColumn<QRect>("art");
        QTest::addColumn<CropEngine::Background>("background");
        QTest::addColumn<int>("margin");
        QTest::addColumn<TrimPlan::Pad>("pad");
        QTest::addColumn<std::optional<QSize>>("shape");
        QTest::addColumn<QRect>("kept");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QRgb>("padded");
        const auto white = CropEngine::Background::white();
        const std::optional<QSize> original;
        const std::optional<QSize> square = QSize(1, 1);
        const QColor clear = Qt::transparent;
        QTest::newRow("pad 4, transparent")
            << clear << kArt << white << 0 << TrimPlan::Pad{4, false} << original << kArt
            << QSize(28, 18) << QPoint(4, 4) << QRgb(0);
        // 10 % of 20 is 2, used on all four sides although the height is only 10: 24 × 14.
        QTest::newRow("pad 10 %, white")
            << QColor(Qt::white) << kArt << white << 0 << TrimPlan::Pad{10, true} << original
            << kArt << QSize(24, 14) << QPoint(2, 2) << QRgb(0xFFFFFFFF);
        // The margin stops at the image's edge, the pad does not. 5 - 6 and 4 - 6 become 0, the
        // far edges reach 25 + 6 = 31 and 14 + 6 = 20, and the pad of 3 then makes 37 × 26.
        QTest::newRow("margin, then pad past the edge")
            << QColor(Qt::white) << kArt << white << 6 << TrimPlan::Pad{3, false} << original
            << QRect(0, 0, 31, 20) << QSize(37, 26) << QPoint(3, 3) << QRgb(0xFFFFFFFF);
        QTest::newRow("square, transparent")
            << clear << kArt << white << 0 << TrimPlan::Pad{} << square << kArt << QSize(20, 20)
            << QPoint(0, 5) << QRgb(0);
        // The pad comes first and gives 22 × 12; the square then adds 10 rows, 5 of them above, so
        // the art starts at y 1 + 5 = 6.
        QTest::newRow("pad and square, the corners' grey")
            << QColor(0x20, 0x20, 0x20) << kArt << CropEngine::Background::automatic() << 0
            << TrimPlan::Pad{1, false} << square << kArt << QSize(22, 22) << QPoint(1, 6)
            << QRgb(0xFF202020);
        // 20 × 9 / 16 is 11.25, rounded up to 12 rows so that nothing kept is cut; the one added
        // row goes below, hence y 0.
        QTest::newRow("16:9, the odd row at the bottom")
            << QColor(0x33, 0x66, 0x99) << QRect(5, 4, 20, 11)
            << CropEngine::Background::colour(0x336699) << 0 << TrimPlan::Pad{}
            << std::optional(QSize(16, 9)) << QRect(5, 4, 20, 11) << QSize(20, 12) << QPoint(0, 0)
            << QRgb(0xFF336699);
    }

    void padAndShapeMakeTheCanvas()
    {
        QFETCH(QColor, border);
        QFETCH(QRect, art);
        QFETCH(CropEngine::Background, background);
        QFETCH(int, margin);
        QFETCH(TrimPlan::Pad, pad);
        QFETCH(const std::optional<QSize>, shape);
        QFETCH(QRect, kept);
        QFETCH(QSize, canvas);
        QFETCH(QPoint, at);
        QFETCH(QRgb, padded);
        QImage source = ImageFixtures::framed(kSize, art, border);
        // Drops the alpha channel, since an image that has one is padded with transparency instead
        // of the background's colour.
        if (border.alpha() == 255)
            source = source.convertToFormat(QImage::Format_RGB32);
        QVERIFY(ImageFixtures::write(source, path("a.png"), "png"));
        QVERIFY(ModelFixtures::open(*model, {path("a.png")}));
        model->setBackground(background);
        // Polls until the model knows a border colour, because the plan is read below without any
        // further wait.
        QTRY_COMPARE(model->activeBorderColour().has_value(), true);
        model->setMargin(margin);
        model->setPad(pad);
        model->setShape(shape);
        QCOMPARE(model->pad(), pad);
        QCOMPARE(model->shape(), shape);
        QVERIFY(!model->canKeepJpegQuality());
        const auto plan = model->activePlan();
        QVERIFY(plan);
        QCOMPARE(plan->kept, kept);
        QCOMPARE(plan->canvas.size, canvas);
        QCOMPARE(plan->canvas.at, at);
        QVERIFY(model->willTrim());

        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QCOMPARE(model->errorMessage(), std::nullopt);
        const QImage written = ImageFixtures::decoded(path("a.png"));
        QCOMPARE(written.size(), canvas);
        const QString mismatch = ImageFixtures::canvasMismatch(written, source, kept, at, padded);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        // Finds the art's corner on the canvas by way of the kept rectangle: with the margin row,
        // 3 + 5 - 0 = 8 and 3 + 4 - 0 = 7.
        QCOMPARE(written.pixel(at + art.topLeft() - kept.topLeft()), ImageFixtures::kFramedArt);
        if (shape) {
            // This is the gap before the kept part less the gap after it. An odd remainder cannot
            // be split, so 1 is allowed: 0 + 11 - 12 = -1 in the 16:9 row.
            QVERIFY(qAbs(2 * at.x() + kept.width() - canvas.width()) <= 1);
            QVERIFY(qAbs(2 * at.y() + kept.height() - canvas.height()) <= 1);
        }
    }

    // Keep JPEG Quality has no effect while Pad or Shape is set, and takes
    // effect again once both are cleared; the setting itself stays.
    void padTurnsKeepJpegQualityOff()
    {
        const QImage picture = ImageFixtures::framed({100, 90}, {27, 45, 50, 30}, Qt::white)
                                   .convertToFormat(QImage::Format_RGB32);
        QVERIFY(ImageFixtures::writeJpeg(picture, path("a.jpg"), 90));
        QVERIFY(ModelFixtures::open(*model, {path("a.jpg")}));
        model->setKeepJpegQuality(true);
        QVERIFY(model->activePlan()->lossless);
        // Made once the lossless plan is in place, so that it counts only what setShape emits.
        QSignalSpy plans(&*model, &CropModel::activeKeptRectChanged);
        model->setShape(QSize(1, 1));
        QCOMPARE(plans.size(), 1);
        QVERIFY(model->keepJpegQuality());
        QVERIFY(!model->canKeepJpegQuality());
        const auto padded = model->activePlan();
        QVERIFY(!padded->lossless);
        QCOMPARE(padded->canvas.size.width(), padded->canvas.size.height());
        // An invalid size clears the shape, which then reads back as nullopt.
        model->setShape(QSize());
        QCOMPARE(model->shape(), std::nullopt);
        QVERIFY(model->canKeepJpegQuality());
        QVERIFY(model->activePlan()->lossless);

        // The same shape as before, so the file can be compared with the canvas of the earlier
        // padded plan.
        model->setShape(QSize(1, 1));
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QCOMPARE(model->errorMessage(), std::nullopt);
        QCOMPARE(model->notice(), std::nullopt);
        QCOMPARE(ImageFixtures::decoded(path("a.jpg")).size(), padded->canvas.size);
    }

    // A negative pad counts as none.
    void negativePadIsNone()
    {
        model->setPad({-3, false});
        QCOMPARE(model->pad(), (TrimPlan::Pad{0, false}));
        QVERIFY(model->canKeepJpegQuality());
    }

private:
    QString path(const QString& name) const { return dir->filePath(name); }

    // Declared first and so destroyed last, after the model that works on its files.
    std::optional<QTemporaryDir> dir;
    FakeDialogs dialogs;
    std::optional<CropModel> model;
};

TRIMLET_TEST(PadShapeTest)
#include "PadShapeTest.moc"
