// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusLine.h"

#include "ImageFixtures.h"
#include "model/CropModel.h"
#include "ModelFixtures.h"
#include "TestRunner.h"

#include <QTemporaryDir>
#include <QTest>

using StatusLine::Kind;
using StatusLine::State;
using StatusLine::Status;

// Checks the text and kind that StatusLine::status derives from a State, first with hand-built
// states and then with a live CropModel. Together the rows of cases_data fix an order of
// precedence: error, opening, saving, notice, all saved, saved. The two tests after cases() write
// image files, open them in a model, save, and read the result back through State::of, so they
// cover the way from model to state as well. The metatype declarations let both structs travel
// through QTest's data table.
Q_DECLARE_METATYPE(StatusLine::State)
Q_DECLARE_METATYPE(StatusLine::Status)

class StatusLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The State values are positional: error, name of the last saved file, queue length, whether
    // all are saved, open progress, whether a save is running, notice, Save All progress. Trailing
    // ones left out take their defaults, so a member inserted in the middle would shift these
    // rows.
    void cases_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<Status>("expected");
        const QString error = QStringLiteral("2 files couldn’t be opened.");
        // Three of ten are done, so the file being read is the fourth: the rows using this expect
        // “Opening 4 of 10…”.
        const CropModel::OpenProgress reading{3, 10, {}};

        QTest::newRow("nothing") << State{} << Status{};
        QTest::newRow("error") << State{error, {}, 0, false, {}} << Status{Kind::Error, error};
        QTest::newRow("error and confirmation: error only")
            << State{error, QStringLiteral("a.png"), 3, false, {}} << Status{Kind::Error, error};
        QTest::newRow("error over all saved")
            << State{error, QStringLiteral("a.png"), 2, true, {}} << Status{Kind::Error, error};
        // All saved wins over the plain “Saved a.png” even for a single image, and the wording
        // stays the same for a count of one.
        QTest::newRow("queue of one saved: all saved with 1")
            << State{{}, QStringLiteral("a.png"), 1, true, {}}
            << Status{Kind::AllSaved, QStringLiteral("All 1 images saved.")};
        QTest::newRow("three saved")
            << State{{}, QStringLiteral("c.png"), 3, true, {}}
            << Status{Kind::AllSaved, QStringLiteral("All 3 images saved.")};
        // The count is written as 1200, so formatting it with the locale's group separators would
        // fail here.
        QTest::newRow("no digit grouping")
            << State{{}, QStringLiteral("c.png"), 1200, true, {}}
            << Status{Kind::AllSaved, QStringLiteral("All 1200 images saved.")};
        QTest::newRow("saved with more queued")
            << State{{}, QStringLiteral("b.png"), 3, false, {}}
            << Status{Kind::SavedNext, QStringLiteral("Saved b.png — next image ready.")};
        // With one image in the queue there is no next one to announce, so the text stops after
        // the name.
        QTest::newRow("saved, queue of one unsaved")
            << State{{}, QStringLiteral("b.png"), 1, false, {}}
            << Status{Kind::Saved, QStringLiteral("Saved b.png")};
        // A file name may itself hold %1 or %2. Filling in the name and then calling QString::arg
        // again would replace them, so the name must come through untouched.
        QTest::newRow("name holding a placeholder")
            << State{{}, QStringLiteral("%1 %2.png"), 2, false, {}}
            << Status{Kind::SavedNext, QStringLiteral("Saved %1 %2.png — next image ready.")};
        QTest::newRow("opening replaces nothing")
            << State{{}, {}, 0, false, reading}
            << Status{Kind::Opening, QStringLiteral("Opening 4 of 10…")};
        QTest::newRow("opening replaces all saved")
            << State{{}, QStringLiteral("a.png"), 2, true, reading}
            << Status{Kind::Opening, QStringLiteral("Opening 4 of 10…")};
        QTest::newRow("opening replaces saved")
            << State{{}, QStringLiteral("a.png"), 2, false, reading}
            << Status{Kind::Opening, QStringLiteral("Opening 4 of 10…")};
        QTest::newRow("error over opening")
            << State{error, {}, 0, false, reading} << Status{Kind::Error, error};
        QTest::newRow("opening, first file")
            << State{{}, {}, 0, false, CropModel::OpenProgress{0, 10, {}}}
            << Status{Kind::Opening, QStringLiteral("Opening 1 of 10…")};
        // Counting from 1 would give 11 of 10 once the last file is read; the number is held at
        // the total.
        QTest::newRow("opening, last file read")
            << State{{}, {}, 0, false, CropModel::OpenProgress{10, 10, {}}}
            << Status{Kind::Opening, QStringLiteral("Opening 10 of 10…")};
        // Without Save All progress a running save has no numbers to show.
        QTest::newRow("saving replaces saved")
            << State{{}, QStringLiteral("a.png"), 2, false, {}, true}
            << Status{Kind::Saving, QStringLiteral("Saving…")};
        QTest::newRow("error over saving")
            << State{error, {}, 1, false, {}, true} << Status{Kind::Error, error};
        // A total of 0 means the number of files is not known yet, so the text carries no count
        // instead of “1 of 0”.
        QTest::newRow("opening, folders not read yet")
            << State{{}, {}, 0, false, CropModel::OpenProgress{0, 0, {}}}
            << Status{Kind::Opening, QStringLiteral("Opening…")};
        const QString restored = QStringLiteral("Restored “a.png”.");
        QTest::newRow("notice") << State{{}, {}, 2, false, {}, false, restored}
                                << Status{Kind::Notice, restored};
        QTest::newRow("error over notice")
            << State{error, {}, 2, false, {}, false, restored} << Status{Kind::Error, error};
        QTest::newRow("saving over notice") << State{{}, {}, 2, false, {}, true, restored}
                                            << Status{Kind::Saving, QStringLiteral("Saving…")};
        // A Save All counts the file being written from 1, and an error
        // still comes first.
        const CropModel::SaveAllProgress all{11, 300};
        QTest::newRow("saving all") << State{{}, {}, 300, false, {}, true, {}, all}
                                    << Status{Kind::Saving, QStringLiteral("Saving 12 of 300…")};
        // The same cap as for opening: 3 done of 3 stays at 3, not 4.
        QTest::newRow("saving all, last file")
            << State{{}, {}, 3, false, {}, true, {}, CropModel::SaveAllProgress{3, 3}}
            << Status{Kind::Saving, QStringLiteral("Saving 3 of 3…")};
        QTest::newRow("error over saving all")
            << State{error, {}, 300, false, {}, true, {}, all} << Status{Kind::Error, error};
        // Both operations have a count here, and the text must come from the opening one: 3 + 1 of
        // 10, not 11 + 1 of 300.
        QTest::newRow("opening over saving all")
            << State{{}, {}, 300, false, reading, true, {}, all}
            << Status{Kind::Opening, QStringLiteral("Opening 4 of 10…")};
        // The one item undone is unsaved again, but another may be saved.
        QTest::newRow("notice over all saved")
            << State{{}, {}, 1, true, {}, false, restored} << Status{Kind::Notice, restored};
    }

    // The text is compared first, so a failing row shows the wording that came out. The kind is
    // compared as an int, which prints as a number on a mismatch.
    void cases()
    {
        QFETCH(State, state);
        QFETCH(Status, expected);
        const Status status = StatusLine::status(state);
        QCOMPARE(status.text, expected.text);
        QCOMPARE(int(status.kind), int(expected.kind));
    }

    // The model's own state after real saves, read through State::of.
    void followsTheModel()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString a = dir.filePath("a.png");
        const QString b = dir.filePath("b.png");
        QVERIFY(ModelFixtures::writeFramed(a, {40, 30}, {5, 4, 20, 10}));
        QVERIFY(ModelFixtures::writeFramed(b, {40, 30}, {5, 4, 20, 10}));
        // Declared before the model, which is given its address: locals are destroyed in reverse
        // order, so the dialogs outlive the model.
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        QVERIFY(ModelFixtures::open(model, {a, b}));
        // Once the files are open and none is saved the line is empty, so no opening progress may
        // linger in the model.
        QCOMPARE(StatusLine::status(State::of(model)), Status{});

        QVERIFY(ModelFixtures::saveOverOriginal(model));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // argument.
        QCOMPARE(StatusLine::status(State::of(model)),
                 (Status{Kind::SavedNext, QStringLiteral("Saved a.png — next image ready.")}));
        // No image is selected in between: the first save has already moved the model on to b.png,
        // and this one completes the queue.
        QVERIFY(ModelFixtures::saveOverOriginal(model));
        QCOMPARE(StatusLine::status(State::of(model)),
                 (Status{Kind::AllSaved, QStringLiteral("All 2 images saved.")}));
    }

    // A save with nothing to trim leaves the file as it is and says so as
    // any other save does.
    void nothingToTrimIsSavedAllTheSame()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString a = dir.filePath("a.jpg");
        const QString b = dir.filePath("b.png");
        QVERIFY(ImageFixtures::writeJpeg(ImageFixtures::filling({80, 60}), a, 80));
        // The second image keeps the queue unfinished after one save, so the expected kind is
        // SavedNext and not AllSaved.
        QVERIFY(ModelFixtures::writeFramed(b, {40, 30}, {5, 4, 20, 10}));
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        QVERIFY(ModelFixtures::open(model, {a, b}));
        QVERIFY(ModelFixtures::saveOverOriginal(model));
        QCOMPARE(StatusLine::status(State::of(model)),
                 (Status{Kind::SavedNext, QStringLiteral("Saved a.jpg — next image ready.")}));
    }
};

TRIMLET_TEST(StatusLineTest)
#include "StatusLineTest.moc"
