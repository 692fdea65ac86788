// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnimationFixtures.h"
#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "ImageProbe.h"
#include "JpegFixtures.h"
#include "model/CropModel.h"
#include "ModelFixtures.h"
#include "TestRunner.h"

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives a CropModel through saving a crop as a new file, with a fake dialog standing in for the
// user, and checks which file, format and message come out. A test writes a source picture into a
// temporary directory, opens it in the model, queues the paths the dialog will answer with, and
// saves. It then compares the dialog's recorded calls, the model's messages and the file read back
// from disk. The directory, the dialog and the model are members shared by the tests and rebuilt
// before every test row, so no row sees another's files. Replies have to be queued before the
// save, which uses them up as it runs.
constexpr QSize kSize(64, 48);
// Off every JPEG block grid: a cut in coded blocks moves its left and top
// edges out, an encoded cut keeps it as it is.
constexpr QRect kArt(13, 11, 30, 20);

} // namespace

// Save as New… writes the format the typed name says, adds the source's
// extension to a name without one, and sends a name it cannot write back
// to the dialog with the reason.
class SaveFormatTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each data row, but after the row's _data function. The tables
    // therefore hold bare file names, and path() is applied only inside the tests.
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
        // Assigned in place, so queued replies and recorded calls start afresh while the address
        // given to the model stays the same.
        dialogs = FakeDialogs();
        model.emplace(&dialogs);
    }

    void typedName_data()
    {
        // The extension here also picks the format the source is encoded in.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("keepJpegQuality");
        // The name written and its type's identifier; none when refused.
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("type");
        // A cut in coded blocks, whose edges moved out to the grid.
        QTest::addColumn<bool>("lossless");
        // Refused: what the dialog shows when it comes back. Written: the
        // status line's notice, when there is one.
        QTest::addColumn<QString>("said");

        const QString jpeg = "public.jpeg";
        const QString png = "public.png";
        // Expected only when quality was to be kept, the source is a JPEG and the name asks for
        // another format. The same save with the setting off has no notice, and neither has a PNG
        // source saved as a JPEG.
        const QString encodedAgain = "Saved “converted.png” (encoded again as PNG; JPEG quality "
                                     "can only be kept in a JPEG).";
        const QString unwritable =
            "“notes.txt” can’t be saved: .txt isn’t a format that can be written. End the name "
            "in one of .png, .jpeg, .tiff, .bmp, .gif, .heic, .heif, .webp.";

        QTest::newRow("JPEG as .png")
            << "photo.jpg"
            << "converted.png" << false << "converted.png" << png << false << QString();
        QTest::newRow("JPEG as .png, quality kept")
            << "photo.jpg"
            << "converted.png" << true << "converted.png" << png << false << encodedAgain;
        // Coded blocks are cut only when source and target are both JPEG and quality is kept; the
        // next row differs in the setting and is encoded.
        QTest::newRow("JPEG as .jpeg, quality kept")
            << "photo.jpg"
            << "copy.jpeg" << true << "copy.jpeg" << jpeg << true << QString();
        // An upper-case extension is recognised, and the name is written as it was typed.
        QTest::newRow("JPEG as .JPG")
            << "photo.jpg"
            << "COPY.JPG" << false << "COPY.JPG" << jpeg << false << QString();
        // The extension added is the source's own spelling, .jpg, not the .jpeg that the refusal
        // text lists.
        QTest::newRow("JPEG without extension")
            << "photo.jpg"
            << "copy" << true << "copy.jpg" << jpeg << true << QString();
        QTest::newRow("PNG without extension")
            << "photo.png"
            << "copy" << false << "copy.png" << png << false << QString();
        // A trailing dot counts as no extension, and the result has one dot, not two.
        QTest::newRow("PNG name ending in a dot")
            << "photo.png"
            << "copy." << false << "copy.png" << png << false << QString();
        // A PNG has no JPEG blocks to carry over, so the setting changes nothing and the cut is
        // encoded.
        QTest::newRow("PNG as .jpg, quality kept")
            << "photo.png"
            << "copy.jpg" << true << "copy.jpg" << jpeg << false << QString();
        QTest::newRow("PNG as .tif") << "photo.png"
                                     << "copy.tif" << false << "copy.tif"
                                     << "public.tiff" << false << QString();
        QTest::newRow("PNG as .bmp") << "photo.png"
                                     << "copy.bmp" << false << "copy.bmp"
                                     << "com.microsoft.bmp" << false << QString();
        QTest::newRow("PNG as .webp") << "photo.png"
                                      << "copy.webp" << false << "copy.webp"
                                      << "org.webmproject.webp" << false << QString();
        QTest::newRow("PNG as .gif") << "photo.png"
                                     << "copy.gif" << false << "copy.gif"
                                     << "com.compuserve.gif" << false << QString();
        QTest::newRow("PNG as .heic") << "photo.png"
                                      << "copy.heic" << false << "copy.heic"
                                      << "public.heic" << false << QString();
        QTest::newRow("BMP as .png")
            << "photo.bmp"
            << "copy.png" << false << "copy.png" << png << false << QString();
        // An empty written name is what sends typedName() into its refusal checks.
        QTest::newRow("PNG as .txt")
            << "photo.png"
            << "notes.txt" << false << QString() << QString() << false << unwritable;
        QTest::newRow("JPEG as .txt, quality kept")
            << "photo.jpg"
            << "notes.txt" << true << QString() << QString() << false << unwritable;
        // Whatever follows the last dot is taken as the extension, so .png is not appended to make
        // photo.final.png.
        QTest::newRow("PNG with a dot inside the name")
            << "photo.png"
            << "photo.final" << false << QString() << QString() << false
            << "“photo.final” can’t be saved: .final isn’t a format that can be written. End the "
               "name in one of .png, .jpeg, .tiff, .bmp, .gif, .heic, .heif, .webp.";
        // The dialog asked about the name typed, not the one with the
        // extension added.
        QTest::newRow("extension added names a file there")
            << "photo.png"
            << "taken" << false << QString() << QString() << false
            << "“taken.png” already exists. Choose it again to replace it.";
    }

    void typedName()
    {
        QFETCH(QString, source);
        QFETCH(QString, typed);
        QFETCH(bool, keepJpegQuality);
        QFETCH(QString, written);
        QFETCH(QString, type);
        QFETCH(bool, lossless);
        QFETCH(QString, said);

        const QImage image = ImageFixtures::framed(kSize, kArt, Qt::white);
        // Turns photo.jpg into the format name "jpeg"; png and bmp pass through unchanged.
        const QByteArray format = QFileInfo(source).suffix().replace("jpg", "jpeg").toLatin1();
        QVERIFY(ImageFixtures::write(image, path(source), format.constData()));
        // Occupies the name that "taken" becomes once .png is added. The content is not an image,
        // so any overwrite shows up in the byte comparison.
        QVERIFY(ImageFixtures::writeAll(path("taken.png"), "someone else’s"));
        // Taken after the fixtures are written and before the save. Hidden files are included so
        // that a leftover with a leading dot would be noticed too.
        const QStringList before = QDir(dir->path()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY(ModelFixtures::open(*model, {path(source)}));
        // What an encoded cut keeps (a JPEG's own edges may blur by a pixel).
        const QSize encodedSize = model->activeKeptRect().value_or(QRectF()).size().toSize();
        model->setKeepJpegQuality(keepJpegQuality);
        // Only one reply is queued, so when a refusal brings the dialog back there is no second
        // answer and the save ends as cancelled.
        dialogs.saveReplies.push_back(path(typed));
        // Has to hold for refused rows as well, so a true result does not mean that a file was
        // written.
        QVERIFY(ModelFixtures::saveAsNewFile(*model));

        if (written.isEmpty()) {
            // Back to the dialog with the typed name and why; cancelled there.
            QCOMPARE(dialogs.saveCalls, 2);
            // One entry is recorded per dialog call: empty the first time, the reason the second
            // time.
            QCOMPARE(dialogs.refusals, QStringList({QString(), said}));
            // An unwritable name comes back as typed, while the clash comes back with its
            // extension, so choosing it again means replacing that very file.
            QCOMPARE(dialogs.lastSuggestedName,
                     said.startsWith("“taken") ? QStringLiteral("taken.png") : typed);
            QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), before);
            QCOMPARE(ImageFixtures::readAll(path("taken.png")), QByteArray("someone else’s"));
            // A refusal is told in the dialog, so the model must report no error, and the item
            // must still count as unsaved.
            QVERIFY(!model->items()[0].saved);
            QVERIFY(!model->errorMessage());
            return;
        }
        QVERIFY2(!model->errorMessage(), qPrintable(model->errorMessage().value_or(QString())));
        QCOMPARE(dialogs.saveCalls, 1);
        QVERIFY(model->items()[0].saved);
        const auto read = ImageFile::load(path(written));
        QVERIFY2(read, qPrintable(read ? QString() : read.error().reason()));
        QCOMPARE(read->type.identifier(), type);
        QCOMPARE(QFileInfo(path(written)).fileName(), written);
        // Size tells the two kinds of cut apart. JPEG blocks are at least 8 pixels wide, so a cut
        // starting near x = 13 has to move out to 8 or less and gains columns, while an encoded
        // cut matches the kept rectangle.
        QCOMPARE(read->image.size() != encodedSize, lossless);
        if (said.isEmpty()) {
            // Without a notice the confirmation is just the file name.
            QCOMPARE(model->saveConfirmation(), written);
            QCOMPARE(model->notice(), std::nullopt);
        } else {
            QCOMPARE(model->notice(), said);
        }
        // Where an extension was added, as in "copy" to "copy.jpg", nothing may be left under the
        // bare name.
        if (written != typed)
            QVERIFY(!QFileInfo::exists(path(typed)));
    }

    // A name corrected in the dialog that came back is written.
    void correctedNameIsWritten()
    {
        QVERIFY(ModelFixtures::writeFramed(path("photo.png"), kSize, kArt));
        QVERIFY(ModelFixtures::open(*model, {path("photo.png")}));
        // Used in order: the first is refused, the second answers the dialog when it comes back.
        dialogs.saveReplies = {path("notes.txt"), path("notes.webp")};
        QVERIFY(ModelFixtures::saveAsNewFile(*model));
        QCOMPARE(dialogs.saveCalls, 2);
        QCOMPARE(dialogs.refusals.size(), 2);
        QVERIFY(!QFileInfo::exists(path("notes.txt")));
        const auto read = ImageFile::load(path("notes.webp"));
        QVERIFY(read);
        QCOMPARE(read->type, FileType::webp());
        QCOMPARE(read->image.size(), kArt.size());
        QCOMPARE(model->saveConfirmation(), QStringLiteral("notes.webp"));
    }

    // Nothing to trim is no reason to copy a JPEG's bytes under a PNG's name.
    void nothingToTrimIsWrittenAsTheNamedFormat()
    {
        QVERIFY(ImageFixtures::writeJpeg(ImageFixtures::filling(kSize), path("full.jpg"), 90));
        QVERIFY(ModelFixtures::open(*model, {path("full.jpg")}));
        // Guards the premise: with something to trim, the picture would be cut and the case of an
        // untouched JPEG would not be reached.
        QVERIFY(!model->willTrim());
        dialogs.saveReplies.push_back(path("full.png"));
        QVERIFY(ModelFixtures::saveAsNewFile(*model));
        QVERIFY(!model->errorMessage());
        QCOMPARE(formatOf(path("full.png")), QByteArray("png"));
        QCOMPARE(QImage(path("full.png")).size(), kSize);
    }

    // What the named format can hold is kept: transparency, and an
    // animation's frames; a format that cannot hold the frames is refused
    // as any save of them is.
    void whatTheFormatHoldsIsKept_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("alpha");
        QTest::newRow("PNG") << "copy.png" << true;
        QTest::newRow("WebP") << "copy.webp" << true;
        QTest::newRow("TIFF") << "copy.tiff" << true;
        QTest::newRow("BMP") << "copy.bmp" << true;
        QTest::newRow("JPEG") << "copy.jpg" << false;
    }

    void whatTheFormatHoldsIsKept()
    {
        QFETCH(QString, typed);
        QFETCH(bool, alpha);
        QVERIFY(ImageFixtures::write(ImageFixtures::framed(kSize, kArt, QColor(0, 0, 0, 0)),
                                     path("clear.png"), "png"));
        QVERIFY(ModelFixtures::open(*model, {path("clear.png")}));
        // Leaves a ring of the transparent surround in the cut; without it the result would hold
        // only opaque art and show nothing about alpha.
        model->setMargin(2);
        dialogs.saveReplies.push_back(path(typed));
        QVERIFY(ModelFixtures::saveAsNewFile(*model));
        QVERIFY2(!model->errorMessage(), qPrintable(model->errorMessage().value_or(QString())));
        const auto read = ImageFile::load(path(typed));
        QVERIFY(read);
        // Two pixels on each side make 30 by 20 into 34 by 24.
        QCOMPARE(read->image.size(), kArt.size() + QSize(4, 4));
        // The corner lies in the margin. The cut starts at (11, 9), so its pixel (2, 2) is (13,
        // 11) in the source, the first pixel of the art.
        QCOMPARE(qAlpha(read->image.pixel(0, 0)) == 0, alpha);
        QCOMPARE(qAlpha(read->image.pixel(2, 2)), 255);
    }

    // A JPEG's Exif goes wherever the named format holds Exif.
    void exifWhereTheFormatHoldsIt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("exif");
        QTest::newRow("JPEG") << "copy.jpg" << true;
        QTest::newRow("PNG") << "copy.png" << true;
        QTest::newRow("TIFF") << "copy.tif" << true;
        QTest::newRow("WebP") << "copy.webp" << true;
        QTest::newRow("HEIC") << "copy.heic" << true;
        QTest::newRow("BMP") << "copy.bmp" << false;
        QTest::newRow("GIF") << "copy.gif" << false;
    }

    void exifWhereTheFormatHoldsIt()
    {
        QFETCH(QString, typed);
        QFETCH(bool, exif);
        JpegFixtures::Encoding encoding;
        encoding.size = kSize;
        encoding.art = kArt;
        // Exif orientation 1 means upright, so the picture is not turned and its size and art stay
        // as given.
        encoding.orientation = 1;
        QVERIFY(JpegFixtures::write(path("exif.jpg"), encoding));
        QVERIFY(ModelFixtures::open(*model, {path("exif.jpg")}));
        dialogs.saveReplies.push_back(path(typed));
        QVERIFY(ModelFixtures::saveAsNewFile(*model));
        QVERIFY2(!model->errorMessage(), qPrintable(model->errorMessage().value_or(QString())));
        const auto read = ImageFile::load(path(typed));
        QVERIFY(read);
        // Checks only that Exif is present, not what it contains.
        QCOMPARE(!read->source.metadata.exif.isEmpty(), exif);
    }

    void animationInto_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("frames"); // 0: refused
        QTest::newRow("WebP") << "copy.webp" << 4;
        QTest::newRow("PNG") << "copy.png" << 0;
    }

    void animationInto()
    {
        QFETCH(QString, typed);
        QFETCH(int, frames);
        QVERIFY(AnimationFixtures::writeGif(path("a.gif"), AnimationFixtures::sample()));
        QVERIFY(ModelFixtures::open(*model, {path("a.gif")}));
        dialogs.saveReplies.push_back(path(typed));
        QVERIFY(ModelFixtures::saveAsNewFile(*model));
        // Unlike an unwritable extension, this refusal arrives as the model's error message and
        // names the source file, not the typed one.
        if (frames == 0) {
            QCOMPARE(model->errorMessage(),
                     QStringLiteral("“a.gif” has 4 frames and they can’t all be written, so it "
                                    "was not saved."));
            QVERIFY(!QFileInfo::exists(path(typed)));
            return;
        }
        QVERIFY2(!model->errorMessage(), qPrintable(model->errorMessage().value_or(QString())));
        QCOMPARE(formatOf(path(typed)), QByteArray("webp"));
        QImageReader reader(path(typed));
        QCOMPARE(reader.imageCount(), frames);
        // The frames share one canvas, sized to the sample's union rather than to a single frame.
        QCOMPARE(reader.size(), AnimationFixtures::sampleUnion().size());
    }

private:
    // Needs init() to have run, since dir is empty until then.
    QString path(const QString& name) const { return dir->filePath(name); }

    // Members are destroyed in reverse order, so the model goes before the dialogs it points to,
    // and the directory goes last.
    std::optional<QTemporaryDir> dir;
    FakeDialogs dialogs;
    std::optional<CropModel> model;
};

TRIMLET_TEST(SaveFormatTest)
#include "SaveFormatTest.moc"
