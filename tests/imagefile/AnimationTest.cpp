// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnimationFixtures.h"
#include "imagefile/DecodeCost.h"
#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <gif_lib.h>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using AnimationFixtures::Animation;

namespace {

// Writes small animations to a temporary directory, runs them through ImageFile's loading, saving,
// encoding and cost functions, and compares the results with the fixtures they came from. Most
// trips go the same way: a fixture writer makes the file, ImageFile::load reads it, the frames are
// cropped to one shared rectangle and saved over it, and a fixture reader checks what was written.
// The helper below chooses the writer: whatever is not GIF goes to the WebP writer, so pass it
// only those two types. The tests share nothing but the directory, where each uses file names of
// its own.
bool writeAnimation(const QString& path, const FileType& type, const Animation& animation)
{
    return type == FileType::gif() ? AnimationFixtures::writeGif(path, animation)
                                   : AnimationFixtures::writeWebP(path, animation);
}

} // namespace

// Qt Test calls a slot's _data partner first and then the slot once for each row. Rows that use
// the same name and type overwrite one file, so each run has to write its file before loading it.
class AnimationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // When this check fails Qt Test runs none of the other slots, which all build their paths from
    // the directory.
    void initTestCase() { QVERIFY(dir.isValid()); }

    // Three other tests borrow these rows, so a type added here runs in all four and must be one
    // writeAnimation can write.
    void animationsAreKnown_data()
    {
        QTest::addColumn<FileType>("type");
        QTest::newRow("gif") << FileType::gif();
        QTest::newRow("webp") << FileType::webp();
    }

    void animationsAreKnown()
    {
        QFETCH(FileType, type);
        const QString path = dir.filePath("known." + type.preferredExtension());
        QVERIFY(writeAnimation(path, type, AnimationFixtures::sample()));

        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        QCOMPARE(loaded->type, type);
        // The sample has four frames. Its loop count of 3 counts the repeats after the first
        // showing, so it plays four times in all.
        QCOMPARE(loaded->source.animation.frameCount, 4);
        QCOMPARE(loaded->source.animation.loopCount, 3);
    }

    void stillImagesHaveOneFrame_data()
    {
        // The format is a Qt format name here, not a FileType, because it serves both as the
        // file's extension and as the key for fromQtFormat.
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("gif") << QByteArray("gif");
        QTest::newRow("webp") << QByteArray("webp");
        QTest::newRow("png") << QByteArray("png");
    }

    void stillImagesHaveOneFrame()
    {
        QFETCH(QByteArray, format);
        const QString path = dir.filePath("still." + QString::fromLatin1(format));
        // The result of fromQtFormat is dereferenced unchecked, so each row must name a format it
        // knows.
        QVERIFY(ImageFile::save(ImageFixtures::framed({20, 10}, {2, 2, 5, 5}), path,
                                *FileType::fromQtFormat(format)));
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        QVERIFY(!loaded->source.animation.isAnimated());
        // A still image counts as one frame, not zero, even in the formats that could hold more.
        QCOMPARE(loaded->source.animation.frameCount, 1);
    }

    void everyFrameIsRead_data() { animationsAreKnown_data(); }

    void everyFrameIsRead()
    {
        QFETCH(FileType, type);
        const QString path = dir.filePath("read." + type.preferredExtension());
        QVERIFY(writeAnimation(path, type, AnimationFixtures::sample()));

        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        QCOMPARE(loaded->frames.size(), 4);
        // The single image is the first frame, so code that looks only at the image sees the start
        // of the animation.
        QCOMPARE(loaded->image, loaded->frames.first());
        // The loaded parts are put back into a fixture Animation so that one comparison covers
        // pixels, delays and loop count. An empty string means no difference; otherwise the text
        // becomes the failure message.
        const Animation read{loaded->frames, loaded->source.animation.delays,
                             loaded->source.animation.loopCount};
        const QString difference = AnimationFixtures::difference(read, AnimationFixtures::sample());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Frames that cover part of the canvas and stay are read as shown, and
    // written whole, so each still shows what the source showed.
    void framesDrawnOverTheOnesBeforeAreKept()
    {
        const QString path = dir.filePath("layered.gif");
        QVERIFY(AnimationFixtures::writeGifOfSampleRectangles(path));
        // The file holds only rectangles, so the expected frames are the sample's with each one
        // drawn over those before it.
        const Animation shown = AnimationFixtures::accumulated(AnimationFixtures::sample());
        auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        const QString read = AnimationFixtures::difference(
            {loaded->frames, loaded->source.animation.delays, loaded->source.animation.loopCount},
            shown);
        QVERIFY2(read.isEmpty(), qPrintable(read));

        // One rectangle for all the frames keeps them the same size and in register; cropping each
        // to its own art would make the picture jump.
        const QRect united = AnimationFixtures::sampleUnion();
        QList<QImage> trimmed;
        for (const QImage& frame : loaded->frames)
            trimmed << frame.copy(united);
        QVERIFY(ImageFile::saveFrames(trimmed, path, FileType::gif(), loaded->source));
        // The file is read back with the fixtures' reader instead of ImageFile::load, and compared
        // with the accumulated frames, since whole frames were handed to the writer.
        const QString written = AnimationFixtures::difference(
            AnimationFixtures::read(path), AnimationFixtures::cropped(shown, united));
        QVERIFY2(written.isEmpty(), qPrintable(written));
    }

    // Trimmed frames written as the source's type come back as they went,
    // with the source's timing: every frame, every delay, the loop count.
    void trimmedFramesAreWrittenWithTheirTiming_data()
    {
        QTest::addColumn<FileType>("type");
        // -1 stands for endless, 0 for a single showing, and a positive number for that many
        // repeats after the first.
        QTest::addColumn<int>("loopCount");
        // Milliseconds, one for each of the sample's four frames. GIF stores hundredths of a
        // second, so the delays of a GIF row must be multiples of ten: 20 is stored as 2.
        QTest::addColumn<QList<int>>("delays");
        const QList<int> sampleDelays = AnimationFixtures::sample().delays;
        QTest::newRow("gif, three repeats") << FileType::gif() << 3 << sampleDelays;
        QTest::newRow("gif, forever") << FileType::gif() << -1 << sampleDelays;
        QTest::newRow("gif, once") << FileType::gif() << 0 << sampleDelays;
        // Delays a GIF reader may round up to 100 ms stay as the file says.
        QTest::newRow("gif, short delays") << FileType::gif() << 3 << QList<int>{0, 10, 20, 100};
        QTest::newRow("webp, three repeats") << FileType::webp() << 3 << sampleDelays;
        QTest::newRow("webp, forever") << FileType::webp() << -1 << sampleDelays;
        QTest::newRow("webp, once") << FileType::webp() << 0 << sampleDelays;
    }

    void trimmedFramesAreWrittenWithTheirTiming()
    {
        QFETCH(FileType, type);
        QFETCH(int, loopCount);
        QFETCH(QList<int>, delays);
        Animation source = AnimationFixtures::sample();
        source.loopCount = loopCount;
        source.delays = delays;
        const QString path = dir.filePath("timed." + type.preferredExtension());
        QVERIFY(writeAnimation(path, type, source));
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        // Checked before anything is saved, so that a delay changed by the loader is not mistaken
        // for one changed by the writer.
        QCOMPARE(loaded->source.animation.delays, delays);

        const QRect united = AnimationFixtures::sampleUnion();
        QList<QImage> trimmed;
        for (const QImage& frame : loaded->frames)
            trimmed << frame.copy(united);
        // The answer depends on the type and the source's traits together; saveFrames must then
        // keep to it.
        QVERIFY(ImageFile::writesEveryFrame(type, loaded->source));
        QVERIFY(ImageFile::saveFrames(trimmed, path, type, loaded->source));

        // The expected animation is cropped from the altered source, so it carries the row's
        // delays and loop count, not the sample's.
        const QString difference = AnimationFixtures::difference(
            AnimationFixtures::read(path), AnimationFixtures::cropped(source, united));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // An animated WebP's canvas colour and plays stay through a trim, the
    // encoder's white never put in place of the source's own.
    void webPCanvasIsKept_data()
    {
        // Alpha is in the top byte, then red, green and blue: 0xff336699 is opaque, with red 33,
        // green 66 and blue 99.
        QTest::addColumn<quint32>("background");
        QTest::addColumn<int>("loopCount");
        QTest::newRow("transparent black, three repeats") << quint32(0x00000000) << 3;
        QTest::newRow("opaque blue-grey, forever") << quint32(0xff336699) << -1;
        QTest::newRow("white, once") << quint32(0xffffffff) << 0;
    }

    void webPCanvasIsKept()
    {
        QFETCH(quint32, background);
        QFETCH(int, loopCount);
        Animation source = AnimationFixtures::sample();
        source.background = background;
        source.loopCount = loopCount;
        const QString path = dir.filePath("canvas.webp");
        QVERIFY(AnimationFixtures::writeWebP(path, source));
        // Makes sure the fixture really stored the colour; otherwise the check after the trim
        // could fail for a reason that has nothing to do with saving.
        QCOMPARE(AnimationFixtures::webPCanvas(path)->background, background);
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);

        QList<QImage> trimmed;
        for (const QImage& frame : loaded->frames)
            trimmed << frame.copy(AnimationFixtures::sampleUnion());
        QVERIFY(ImageFile::saveFrames(trimmed, path, FileType::webp(), loaded->source));
        // Read again because saveFrames has replaced the file at this path.
        const auto canvas = AnimationFixtures::webPCanvas(path);
        QVERIFY(canvas);
        QCOMPARE(canvas->background, background);
        // WebP counts showings, not repeats, and uses 0 for endless: 3 becomes 4, 0 becomes 1 and
        // -1 becomes 0.
        QCOMPARE(canvas->plays, quint32(loopCount < 0 ? 0 : loopCount + 1));
    }

    // A lossy animation is written lossy, not as a lossless file many times
    // its size, with every frame and its timing.
    void lossyWebPStaysLossy()
    {
        const QString path = dir.filePath("lossy.webp");
        // The last argument asks the fixture for lossy coding; the check on the loaded source
        // below confirms that it took effect.
        QVERIFY(AnimationFixtures::writeWebP(path, AnimationFixtures::sample(), false));
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        QVERIFY(loaded->source.lossy);
        QVERIFY(ImageFile::saveFrames(loaded->frames, path, FileType::webp(), loaded->source));

        // The pixels are not compared, because a second lossy coding may change them. Only the
        // coding, the number of frames and the timing have to survive.
        const auto again = ImageFile::load(path);
        QVERIFY(again);
        QVERIFY(again->source.lossy);
        QCOMPARE(again->frames.size(), 4);
        QCOMPARE(again->source.animation.delays, AnimationFixtures::sample().delays);
        QCOMPARE(again->source.animation.loopCount, 3);
    }

    // The XMP of an animated WebP stays with it.
    void webPMetadataIsKept()
    {
        // A small packet whose dc:format property is the mark looked for after saving.
        const QByteArray xmp = "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                               "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                               "<rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                               "dc:format=\"image/webp\"/></rdf:RDF></x:xmpmeta>"
                               "<?xpacket end=\"w\"?>";
        const QString path = dir.filePath("meta.webp");
        QVERIFY(AnimationFixtures::writeWebP(path, AnimationFixtures::sample(), true, xmp));
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        QVERIFY(!loaded->source.metadata.xmp.isEmpty());
        QVERIFY(ImageFile::saveFrames(loaded->frames, path, FileType::webp(), loaded->source));
        // Looking for the property instead of comparing whole packets lets the packet be written
        // out differently as long as its content stays.
        QVERIFY(AnimationFixtures::webPXmp(path).contains("dc:format"));
        // Adding the metadata must not cost the file any of its frames.
        QCOMPARE(AnimationFixtures::read(path).frames.size(), 4);
    }

    // Frames of one palette share the file's colour map; a frame of other
    // colours brings its own.
    void gifFramesShareTheirColourMap()
    {
        const Animation sample = AnimationFixtures::sample();
        QList<QImage> frames;
        for (const QRect& art : AnimationFixtures::sampleArt())
            frames << ImageFixtures::framed({40, 30}, art);
        // The third frame becomes one flat colour that the others do not use, so the shared map
        // cannot serve it.
        frames[2].fill(qRgb(10, 20, 30));
        // The traits are made by hand, as no file is loaded. The frame count has to agree with the
        // list: encodeFrames refuses a list shorter than its source's count.
        ImageFile::SourceTraits source;
        source.animation = {4, sample.delays, sample.loopCount, std::nullopt};
        const QString path = dir.filePath("maps.gif");
        QVERIFY(ImageFile::saveFrames(frames, path, FileType::gif(), source));
        int error = 0;
        // giflib is used directly because decoded images do not tell which colour map a frame came
        // with.
        GifFileType* gif = DGifOpenFileName(QFile::encodeName(path).constData(), &error);
        QVERIFY(gif);
        // The slurp reads the whole file and fills SavedImages and ImageCount, so it has to come
        // before either is used.
        QCOMPARE(DGifSlurp(gif), GIF_OK);
        QCOMPARE(gif->ImageCount, 4);
        QList<bool> ownMap;
        for (int i = 0; i < gif->ImageCount; ++i)
            ownMap << (gif->SavedImages[i].ImageDesc.ColorMap != nullptr);
        // Closing frees the saved images too, so the flags are copied into ownMap first and
        // compared afterwards.
        DGifCloseFile(gif, &error);
        QCOMPARE(ownMap, (QList<bool>{false, false, true, false}));
    }

    // Frames missing, or a type that holds one frame: nothing is written.
    void framesThatCannotAllBeWrittenAreRefused_data()
    {
        QTest::addColumn<FileType>("type");
        QTest::addColumn<int>("count");
        QTest::newRow("a frame short") << FileType::gif() << 3;
        QTest::newRow("as png") << FileType::png() << 4;
    }

    void framesThatCannotAllBeWrittenAreRefused()
    {
        // The type is the one to encode as; the source file is a GIF in both rows.
        QFETCH(FileType, type);
        QFETCH(int, count);
        const QString path = dir.filePath("whole.gif");
        QVERIFY(AnimationFixtures::writeGif(path, AnimationFixtures::sample()));
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        // A count of 3 drops the last frame, while 4 keeps them all, so the PNG row can fail only
        // because of its type.
        const auto encoded =
            ImageFile::encodeFrames(loaded->frames.mid(0, count), type, loaded->source);
        QVERIFY(!encoded);
        // The reason names the source's four frames even when only three were passed in.
        QCOMPARE(encoded.error().reason(), ImageFile::framesLostReason(4));
    }

    // The budget hears of every frame before the decode, not of the first.
    void decodeCostCoversEveryFrame_data() { animationsAreKnown_data(); }

    void decodeCostCoversEveryFrame()
    {
        QFETCH(FileType, type);
        const QString path = dir.filePath("cost." + type.preferredExtension());
        QVERIFY(writeAnimation(path, type, AnimationFixtures::sample()));
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        std::int64_t held = 0;
        for (const QImage& frame : loaded->frames)
            held += frame.sizeInBytes();
        // Four frames of 40 by 30 pixels at four bytes each make 19200 bytes, so this also
        // requires frames of 32 bits a pixel.
        QCOMPARE(held, std::int64_t(4) * 40 * 30 * 4);
        // A lower bound only: the estimate may add working memory, but must not fall below what
        // the loaded frames hold.
        QVERIFY(ImageFile::decodeCost(path) >= held);
        // Beyond what its first frame alone would cost.
        Animation first = AnimationFixtures::sample();
        first.frames.resize(1);
        const QString still = dir.filePath("cost-still." + type.preferredExtension());
        QVERIFY(writeAnimation(still, type, first));
        // The two files differ by three frames, so their costs must differ by at least three
        // quarters of 19200, which is 14400 bytes.
        QVERIFY(ImageFile::decodeCost(path) - ImageFile::decodeCost(still) >= held * 3 / 4);
        // A trim has to count at least one more full frame, 4800 bytes, on top of the decode.
        QVERIFY(ImageFile::trimCost(path) >= ImageFile::decodeCost(path) + 40 * 30 * 4);
    }

    // One image stands for one frame of an animation: encoding it alone
    // would drop the others, so it is refused.
    void oneFrameOfAnAnimationIsNotWritten_data() { animationsAreKnown_data(); }

    void oneFrameOfAnAnimationIsNotWritten()
    {
        QFETCH(FileType, type);
        const QString path = dir.filePath("refused." + type.preferredExtension());
        QVERIFY(writeAnimation(path, type, AnimationFixtures::sample()));
        // Taken before the refused save, to show afterwards that the file was left byte for byte
        // as it was.
        const QByteArray before = ImageFixtures::readAll(path);
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);

        // The image alone looks like any still; it is the source's traits, with their count of
        // four frames, that lead to the refusal.
        const auto encoded = ImageFile::encode(loaded->image, type, loaded->source);
        QVERIFY(!encoded);
        // The sentence is spelled out here instead of built with framesLostReason, so a change of
        // its wording shows up in this test.
        QCOMPARE(encoded.error().reason(),
                 QStringLiteral("the image has 4 frames and they can’t all be written"));
        QVERIFY(!ImageFile::save(loaded->image, path, type, loaded->source));
        QCOMPARE(ImageFixtures::readAll(path), before);
    }

private:
    // Deletes itself and every file the tests wrote when the test object is destroyed.
    QTemporaryDir dir;
};

// The moc include that follows is needed because a class with Q_OBJECT is defined in a source
// file, not a header.
TRIMLET_TEST(AnimationTest)
#include "AnimationTest.moc"
