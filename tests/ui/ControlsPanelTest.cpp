// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlsPanel.h"

#include "DustFixtures.h"
#include "ImageFixtures.h"
#include "model/CropModel.h"
#include "ModelFixtures.h"
#include "StatusRow.h"
#include "TestRunner.h"
#include "ui/WindowActions.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>

// Drives the panel with mouse, keyboard, accessibility calls and direct model changes, and checks
// that widgets, actions and model end up agreeing. Each test builds its own Window, which ties a
// model with fake dialogs to the actions and the panel, so no queue or setting carries over
// between tests. Control runs both ways: an input on a widget must reach the model, and a value
// set on the model must show in the widget. The image files live in one temporary folder that
// initTestCase fills before the first test, and many expected rectangles follow from the frames
// drawn there. Widgets are found by object name, so those names are part of what the tests rely
// on.
class ControlsPanelTest : public QObject
{
    Q_OBJECT

    struct Window
    {
        // The order of these four members matters. Members are built top to bottom and destroyed
        // bottom to top, so the panel goes before the model and actions it was given, and the
        // model before its dialogs.
        FakeDialogs dialogs;
        CropModel model{&dialogs};
        WindowActions actions{&model};
        ControlsPanel panel{&model, &actions};

        // Both the name and the type must match a child, as findChild gives null otherwise and the
        // callers use the pointer straight away.
        template <typename T = QWidget> T* child(const char* name)
        {
            return panel.findChild<T*>(QString::fromLatin1(name));
        }
        QPushButton* button(const char* name) { return child<QPushButton>(name); }
        QSlider* slider() { return child<QSlider>("tolerance"); }
        // Jumps to the end instead of waiting. A running QVariantAnimation that is set to its full
        // duration sends its last value and stops, so whatever hangs on its end has happened when
        // this returns.
        void finishSliderAnimation()
        {
            auto* animation = child<QVariantAnimation>("sliderRowAnimation");
            animation->setCurrentTime(animation->duration());
        }
    };

private Q_SLOTS:
    // Qt Test runs this once before the first test, and skips the tests if it fails, so they can
    // rely on these files being there.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The picture is 400 by 300 and its content 300 by 200 at 40, 30. Later expectations, such
        // as a canvas of 308 by 208 after 4 px of padding, are worked out from these numbers.
        QVERIFY(ModelFixtures::writeFramed(dir.filePath("a.png"), {400, 300}, {40, 30, 300, 200}));
        // Another file like it: the same file opened again is not queued twice.
        QVERIFY(ModelFixtures::writeFramed(dir.filePath("b.png"), {400, 300}, {40, 30, 300, 200}));
        // The frame here is dark grey, so trimming against white finds nothing to cut, while a
        // background found from the picture does.
        QVERIFY(ImageFixtures::write(
            ImageFixtures::framed({400, 300}, {40, 30, 300, 200}, QColor(0x20, 0x20, 0x20)),
            dir.filePath("grey.png"), "png"));
        // The content starts at 21, 19, neither of them a multiple of 8, so a cut along the JPEG's
        // coded blocks cannot match the exact one.
        QVERIFY(
            ImageFixtures::writeJpeg(ImageFixtures::framed({100, 80}, {21, 19, 50, 40}, Qt::white),
                                     dir.filePath("photo.jpg"), 95));
    }

    // The panel has to be shown first: a child of a hidden window is never visible, and the checks
    // for hidden rows would then pass without proving anything.
    void emptyQueue()
    {
        Window w;
        w.panel.show();
        QVERIFY(w.button("open")->isEnabled());
        QVERIFY(!w.button("saveAsNew")->isEnabled());
        QVERIFY(!w.button("saveOverOriginal")->isEnabled());
        QVERIFY(!w.child("sliderRow")->isVisible());
        QVERIFY(!w.child("status")->isVisible());
        // A disabled button ignores its click.
        QTest::mouseClick(w.button("saveAsNew"), Qt::LeftButton);
        // The fake dialogs count their calls, so zero shows that the click did not even get as far
        // as asking for a file name.
        QCOMPARE(w.dialogs.saveCalls, 0);
    }

    void buttonsTriggerTheActions()
    {
        Window w;
        w.panel.show();
        QTest::mouseClick(w.button("open"), Qt::LeftButton);
        QCOMPARE(w.dialogs.openCalls, 1);

        QVERIFY(ModelFixtures::open(w.model, {dir.filePath("a.png")}));
        QVERIFY(w.button("saveAsNew")->isEnabled());
        QVERIFY(w.button("saveOverOriginal")->isEnabled());
        QTest::mouseClick(w.button("saveAsNew"), Qt::LeftButton);
        QCOMPARE(w.dialogs.saveCalls, 1);

        // The spy listens to the action itself, which proves that the button goes through the
        // action and does not start the save on its own.
        QSignalSpy triggered(w.actions.saveOverOriginal(), &QAction::triggered);
        // The action is switched directly, without the model, so the button can only follow by
        // watching the action. It must follow both ways, or the click below would not be counted.
        w.actions.saveOverOriginal()->setEnabled(false); // as the model might
        QVERIFY(!w.button("saveOverOriginal")->isEnabled());
        w.actions.saveOverOriginal()->setEnabled(true);
        QTest::mouseClick(w.button("saveOverOriginal"), Qt::LeftButton);
        QCOMPARE(triggered.count(), 1);
        // Ctrl+S belongs to the action; a second one on the button would be ambiguous.
        QVERIFY(w.button("saveOverOriginal")->shortcut().isEmpty());
    }

    void sliderRowShowsWithAnActiveItem()
    {
        Window w;
        w.panel.show();
        QVERIFY(ModelFixtures::open(w.model, {dir.filePath("a.png")}));
        QWidget* row = w.child("sliderRow");
        auto* animation = w.child<QVariantAnimation>("sliderRowAnimation");
        QCOMPARE(animation->duration(), 180);
        QVERIFY(row->isVisible());
        // 90 of 180 ms is half way, where the row must be strictly between closed and its full
        // height. A row that jumped open would fail one of the two bounds.
        animation->setCurrentTime(90);
        QVERIFY(row->maximumHeight() > 0);
        QVERIFY(row->maximumHeight() < row->sizeHint().height());
        w.finishSliderAnimation();
        QVERIFY(row->isVisible());
        QVERIFY(row->maximumHeight() >= row->sizeHint().height());

        // Removing the only item leaves none active. The row must stay visible until the closing
        // animation ends, as hiding it at once would cut the animation off.
        w.model.remove(*w.model.activeID());
        QVERIFY(row->isVisible()); // still closing
        w.finishSliderAnimation();
        QVERIFY(!row->isVisible());
    }

    void dragAssignsEveryStep()
    {
        Window w;
        // The slider needs room for eight steps of 20 px, 160 px in all, to the right of its
        // starting place at a quarter of the range. If the knob reached the end early, the later
        // steps would change nothing.
        w.panel.resize(600, 200);
        w.panel.show();
        QVERIFY(ModelFixtures::open(w.model, {dir.filePath("a.png")}));
        w.finishSliderAnimation();
        QSlider* slider = w.slider();
        // The slider counts in tenths, so 250 is the starting tolerance of 25.
        QCOMPARE(slider->value(), 250);

        const QRect handle = handleOf(slider);
        // The spy is in place before the press, so the count of 8 further down also shows that
        // taking hold of the handle at its centre assigns nothing.
        QSignalSpy assigned(&w.model, &CropModel::toleranceChanged);
        QPoint at = handle.center();
        QTest::mousePress(slider, Qt::LeftButton, {}, at);
        QList<double> seen;
        for (int step = 0; step < 8; ++step) {
            at.rx() += 20;
            // A move changes no button, hence NoButton, while the left one is given as held.
            // sendEvent delivers the move before it returns, so the tolerance read on the next
            // line already belongs to this step.
            QMouseEvent move(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(slider, &move);
            seen.append(w.model.tolerance());
        }
        // Every step of the drag reached the model, each further than the last.
        QCOMPARE(assigned.count(), 8);
        // A strict rise rules out a step that sent the model the value before it.
        for (qsizetype i = 1; i < seen.size(); ++i)
            QVERIFY(seen[i] > seen[i - 1]);
        QCOMPARE(w.model.tolerance(), slider->value() / 10.0);

        // Far past the end: the knob stops at 100.
        at.rx() += 2000;
        QMouseEvent beyond(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton,
                           Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &beyond);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
        QCOMPARE(w.model.tolerance(), 100.0);
        // This is where the next drag goes, far past the left end. The press itself still has to
        // land on the handle.
        at.rx() = -2000;
        // The handle now sits at the right end, so its place is worked out again. A press at the
        // old place would miss it and start no drag.
        QTest::mousePress(slider, Qt::LeftButton, {}, handleOf(slider).center());
        QMouseEvent below(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &below);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
        QCOMPARE(w.model.tolerance(), 0.0);
    }

    void sliderFollowsTheModel()
    {
        Window w;
        QSlider* slider = w.slider();
        QSignalSpy assigned(&w.model, &CropModel::toleranceChanged);
        // 60.25 is 602.5 tenths, which the slider rounds to 603. The model must keep 60.25: if the
        // slider wrote its own value back, it would become 60.3 and the signal would come twice.
        w.model.setTolerance(60.25);
        QCOMPARE(slider->value(), 603);
        // Showing the value assigns nothing back.
        QCOMPARE(assigned.count(), 1);
        QCOMPARE(w.model.tolerance(), 60.25);
        // 150 would be 1500 tenths, so the slider stops at its maximum of 1000. The model keeps
        // the larger value, since only a move by the user may replace it.
        w.model.setTolerance(150);
        QCOMPARE(slider->value(), 1000);
        QCOMPARE(w.model.tolerance(), 150.0);

        // One step is a tenth. This also takes the slider off 1000, so the jump to the maximum
        // below is a real change of value that can replace the model's 150.
        slider->setValue(1);
        QCOMPARE(w.model.tolerance(), 0.1);
        slider->triggerAction(QAbstractSlider::SliderToMaximum);
        // A step past the maximum leaves the slider at 1000, so the tolerance stays at 100.
        slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(w.model.tolerance(), 100.0);
    }

    void toleranceShowsAndSpeaksItsNumber_data()
    {
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the start") << 25.0 << QStringLiteral("25");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0");
        // The number is shown whole, so 60.4 reads as 60, although the model and the accessible
        // value keep the tenth.
        QTest::newRow("a tenth between") << 60.4 << QStringLiteral("60");
        QTest::newRow("the end") << 100.0 << QStringLiteral("100");
        // The model may hold more than the slider can show. Both the label and the accessible
        // value then stop at 100.
        QTest::newRow("beyond the end") << 150.0 << QStringLiteral("100");
    }

    // The slider runs in tenths; what is shown and heard is the 0…100 tolerance.
    void toleranceShowsAndSpeaksItsNumber()
    {
        QFETCH(double, tolerance);
        QFETCH(QString, shown);
        Window w;
        w.panel.show();
        QVERIFY(ModelFixtures::open(w.model, {dir.filePath("a.png")}));
        w.model.setTolerance(tolerance);
        auto* value = w.child<QLabel>("toleranceValue");
        QVERIFY(value->isVisible());
        QCOMPARE(value->text(), shown);

        // Qt keeps this interface in its own cache and frees it with the widget, so the test must
        // not delete it.
        QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(w.slider());
        QVERIFY(slider);
        QCOMPARE(slider->role(), QAccessible::Slider);
        QCOMPARE(slider->text(QAccessible::Name), QStringLiteral("Trim tolerance"));
        QAccessibleValueInterface* number = slider->valueInterface();
        QVERIFY(number);
        QCOMPARE(number->minimumValue().toDouble(), 0.0);
        QCOMPARE(number->maximumValue().toDouble(), 100.0);
        // The accessible number keeps the tenths, 60.4 for that row, while the text checked below
        // it is the rounded one shown in the label.
        QCOMPARE(number->currentValue().toDouble(), std::min(tolerance, 100.0));
        QCOMPARE(slider->text(QAccessible::Value), shown);
    }

    // A screen reader sets the tolerance in its own units, and the label follows.
    void aScreenReaderSetsTheTolerance()
    {
        Window w;
        QVERIFY(ModelFixtures::open(w.model, {dir.filePath("a.png")}));
        QAccessibleValueInterface* number =
            QAccessible::queryAccessibleInterface(w.slider())->valueInterface();
        // The value is given as a tolerance, not in tenths, so 40 has to put the slider at 400.
        number->setCurrentValue(40.0);
        QCOMPARE(w.model.tolerance(), 40.0);
        QCOMPARE(w.slider()->value(), 400);
        QCOMPARE(w.child<QLabel>("toleranceValue")->text(), QStringLiteral("40"));
        // 500 is valid as a slider value and would give 50 if it were taken as tenths. Taken as a
        // tolerance it is out of range and stops at 100.
        number->setCurrentValue(500.0);
        QCOMPARE(w.model.tolerance(), 100.0);
    }

    // A theme's palette may give its disabled colours as the enabled ones,
    // as a dark palette made of plain colours does; the save buttons must
    // still read as off without an image, in either kind of palette.
    void disabledButtonsReadAsDisabled_data()
    {
        QTest::addColumn<QPalette>("palette");
        // A QPalette made from a single button colour works out its own disabled colours, unlike
        // the two plain palettes below.
        QTest::newRow("light, with its own disabled colours") << QPalette(QColor(239, 239, 239));
        QTest::newRow("light, disabled as enabled") << plainPalette(false);
        QTest::newRow("dark, disabled as enabled") << plainPalette(true);
    }

    void disabledButtonsReadAsDisabled()
    {
        QFETCH(QPalette, palette);
        Window w;
        // The palette is set before anything is opened, so the buttons have to work out their
        // disabled look from a palette that arrived after they were built.
        w.panel.setPalette(palette);
        w.panel.resize(600, 120);
        w.panel.show();
        const auto lightness = [](const QColor& colour) { return colour.toHsl().lightnessF(); };
        for (const char* name : {"saveAsNew", "saveOverOriginal"}) {
            QPushButton* button = w.button(name);
            QVERIFY(!button->isEnabled());
            const QPalette& colours = button->palette();
            // Both contrasts are measured against the same enabled face, so only the text colour
            // can make the difference.
            const QColor face = colours.color(QPalette::Active, QPalette::Button);
            const qreal enabledContrast = std::abs(
                lightness(colours.color(QPalette::Active, QPalette::ButtonText)) - lightness(face));
            const qreal disabledContrast =
                std::abs(lightness(colours.color(QPalette::Disabled, QPalette::ButtonText)) -
                         lightness(face));
            // Equal text colours would give a ratio of 1 and fail. With the plain light palette's
            // text of 20 on a face of 252, the enabled contrast is about 0.91, so the disabled
            // text must stay under about 0.64.
            QVERIFY2(disabledContrast < enabledContrast * 0.7, name);
        }

        // The prominent button drops its accent fill while it is off.
        const QColor accent = palette.color(QPalette::Active, QPalette::Highlight);
        QPushButton* prominent = w.button("saveOverOriginal");
        const QPalette& colours = prominent->palette();
        QVERIFY(colours.color(QPalette::Disabled, QPalette::Highlight) != accent);
        QVERIFY(colours.color(QPalette::Disabled, QPalette::HighlightedText) !=
                colours.color(QPalette::Active, QPalette::HighlightedText));
        // Reads one pixel close to the left edge at half the height, away from the middle where
        // the centred text is drawn. It paints the button anew on each call, so it can be used
        // before and after the change.
        const auto fillOf = [&] {
            const QImage image = prominent->grab().toImage();
            return image.pixelColor(6, image.height() / 2);
        };
        const QColor off = fillOf();
        // The palette colours alone do not prove what is painted, so the pixel is checked too. A
        // grey has a saturation near 0, while the plain palettes' accent of 0, 122, 255 has 1.
        QVERIFY2(off.toHsv().hsvSaturationF() < 0.2, qPrintable(off.name()));
        QVERIFY(ModelFixtures::open(w.model, {dir.filePath("a.png")}));
        QVERIFY(prominent->isEnabled());
        const QColor on = fillOf();
        QVERIFY2(on.toHsv().hsvSaturationF() > 0.5, qPrintable(on.name()));
    }

    void statusShowsErrorsAsPlainText()
    {
        Window w;
        w.panel.show();
        // The helper returns true although the file does not exist, so its result says nothing
        // about whether an item was added. The tags in the name are there to show up a label that
        // reads its text as markup.
        QVERIFY(ModelFixtures::open(w.model, {dir.filePath("<i>missing</i>.png")}));
        auto* status = w.child<StatusRow>("status");
        QVERIFY(status->isVisible());
        QCOMPARE(int(status->status().kind), int(StatusLine::Kind::Error));
        auto* text = w.child<QLabel>("statusText");
        QCOMPARE(text->textFormat(), Qt::PlainText);
        QCOMPARE(text->text(), *w.model.errorMessage());
        QVERIFY(!w.child("openProgress")->isVisible());
    }

    // The sentence only counts; its tooltip names each file with why, as
    // plain text, and a long list ends with how many more there are.
    void toolTipNamesTheSkippedFiles_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("lines");
        // The first name holds a tag and an entity that must both appear as written. The readable
        // a.png in the middle must not be listed.
        QTest::newRow("two") << QStringList{"<u>bad&amp;.png", "a.png", "missing.png"}
                             << QStringList{"<u>bad&amp;.png: not an image",
                                            "missing.png: no such file"};
        QStringList many;
        QStringList lines;
        for (int i = 0; i < 25; ++i) {
            many << QStringLiteral("gone%1.png").arg(i);
            // Only the first 20 of the 25 names get a line of their own, and the other 5 are
            // counted in the closing line.
            if (i < 20)
                lines << QStringLiteral("gone%1.png: no such file").arg(i);
        }
        QTest::newRow("more than the tooltip holds") << many << (lines << "and 5 more");
    }

    void toolTipNamesTheSkippedFiles()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, lines);
        // The file exists but holds plain text under an image's name, so it is skipped for its
        // contents and not for being missing.
        QVERIFY(ImageFixtures::writeAll(dir.filePath("<u>bad&amp;.png"), "not an image"));
        Window w;
        w.panel.show();
        QStringList paths;
        for (const QString& name : names)
            paths << dir.filePath(name);
        QVERIFY(ModelFixtures::open(w.model, paths));
        auto* text = w.child<QLabel>("statusText");
        QCOMPARE(text->text(), *w.model.errorMessage());
        // As the tooltip reads it: markup when it looks like some.
        QTextDocument shown;
        if (Qt::mightBeRichText(text->toolTip()))
            shown.setHtml(text->toolTip());
        else
            shown.setPlainText(text->toolTip());
        // toPlainText gives the text as a reader sees it, with paragraphs and line breaks both
        // turned into newlines. The comparison therefore does not depend on how the tooltip is
        // marked up, only on each name coming back unchanged.
        QCOMPARE(shown.toPlainText().split(QLatin1Char('\n')), lines);
    }

    // A button beside the sentence unfolds the list of files under it and
    // folds it again, from the keyboard too; a message without files has
    // neither.
    void skippedListShowsAndHides()
    {
        Window w;
        w.panel.show();
        auto* toggle = w.child<QToolButton>("skippedToggle");
        auto* list = w.child<QListWidget>("skippedList");
        QVERIFY(ModelFixtures::open(w.model, {dir.filePath("a.png")}));
        QVERIFY(!toggle->isVisible());

        // Only b.png can be opened. No a.txt is written for these tests, yet the reason expected
        // for it is that it is not an image, so its name alone has to settle it.
        QVERIFY(ModelFixtures::open(
            w.model, {dir.filePath("gone.png"), dir.filePath("b.png"), dir.filePath("a.txt")}));
        // a.png from the first call and b.png from this one: the skipped files add no items and do
        // not stop the good one between them.
        QCOMPARE(w.model.items().size(), 2);
        QVERIFY(toggle->isVisible());
        QVERIFY(toggle->focusPolicy() & Qt::TabFocus);
        QCOMPARE(toggle->text(), QStringLiteral("Show Files"));
        QVERIFY(!list->isVisible());

        // Space is sent to the button itself, which shows that the list can be unfolded without a
        // mouse.
        toggle->setFocus();
        QTest::keyClick(toggle, Qt::Key_Space);
        QVERIFY(list->isVisible());
        QCOMPARE(toggle->text(), QStringLiteral("Hide Files"));
        QCOMPARE(toggle->accessibleName(), QStringLiteral("Hide Files"));
        QStringList rows;
        for (int i = 0; i < list->count(); ++i)
            rows << list->item(i)->text();
        QCOMPARE(rows, (QStringList{"gone.png: no such file", "a.txt: not an image"}));
        // Two rows must fit, so that both files can be read without scrolling.
        QVERIFY(list->height() >= list->sizeHintForRow(0) * 2);

        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!list->isVisible());
        QCOMPARE(toggle->text(), QStringLiteral("Show Files"));

        // The list is unfolded again on purpose: when the message goes, it has to take an open
        // list with it, not only the button.
        QTest::mouseClick(toggle, Qt::LeftButton);
        w.model.select(w.model.items()[1].id);
        QVERIFY(!w.model.errorMessage());
        QVERIFY(!toggle->isVisible());
        QVERIFY(!list->isVisible());
        QVERIFY(w.child<QLabel>("statusText")->toolTip().isEmpty());
    }

    void progressWhileOpening()
    {
        for (int i = 0; i < 24; ++i)
            QVERIFY(ModelFixtures::writeFramed(dir.filePath(QStringLiteral("many-%1.png").arg(i)),
                                               {300, 200}, {10, 10, 200, 100}));
        Window w;
        w.panel.show();
        // With one decode at a time the files finish one after another, which gives the counts in
        // between that this test looks at.
        w.model.setMaxParallelDecodes(1);
        QStringList paths;
        for (int i = 0; i < 24; ++i)
            paths.append(dir.filePath(QStringLiteral("many-%1.png").arg(i)));

        auto* bar = w.child<QProgressBar>("openProgress");
        auto* text = w.child<QLabel>("statusText");
        // Counts how often the checks below ran. Without it the test would pass if no signal ever
        // came part way through.
        int checked = 0;
        // Direct connections run in the order they were made, so the panel, built earlier, has had
        // its turn before these checks. A failed check only leaves the lambda, but Qt Test still
        // marks the test as failed.
        connect(&w.model, &CropModel::openProgressChanged, this, [&] {
            const auto progress = w.model.openProgress();
            // Leaves out the moments without a count to show: no opening under way, no files found
            // yet, or the last one done.
            if (!progress || progress->found == 0 || progress->done == progress->found)
                return;
            ++checked;
            QVERIFY(bar->isVisible());
            QCOMPARE(bar->maximum(), 24);
            QCOMPARE(bar->value(), int(progress->done));
            // The sentence names the file being worked on, one past those done: with 3 done it
            // reads 4 of 24, while the bar stands at 3.
            QCOMPARE(text->text(), QStringLiteral("Opening %1 of 24…").arg(progress->done + 1));
        });
        QVERIFY(ModelFixtures::open(w.model, paths));
        QVERIFY(checked > 0);
        QVERIFY(!bar->isVisible());
        QVERIFY(!w.child("status")->isVisible());
    }

    void focusOrderAndNames()
    {
        Window w;
        w.panel.show();
        QVERIFY(ModelFixtures::open(w.model, {dir.filePath("a.png")}));
        w.finishSliderAnimation();
        auto* margin = w.child<QSpinBox>("margin");
        auto* pad = w.child<QSpinBox>("pad");
        auto* background = w.child<QComboBox>("background");
        auto* specks = w.child<QComboBox>("ignoreSpecks");
        const QList<QWidget*> controls{w.button("open"),
                                       w.slider(),
                                       margin,
                                       pad,
                                       w.child("padUnit"),
                                       w.child("shape"),
                                       background,
                                       specks,
                                       w.button("saveAsNew"),
                                       w.button("saveOverOriginal")};
        // A spin box's focus lands in its field, next in the chain.
        QList<QWidget*> expected = controls;
        // The margin box is at index 2, so its field goes in at 3. That moves the pad box from 3
        // to 4, and its field therefore goes in at 5.
        expected.insert(3, margin->findChild<QLineEdit*>());
        expected.insert(5, pad->findChild<QLineEdit*>());
        QList<QWidget*> order;
        QWidget* next = expected.first();
        // The focus chain is a ring, so the walk ends when it is back at the first widget. The
        // test comes last in the loop because it would already be true at the start.
        do {
            // Tab passes over widgets that are hidden, disabled or not open to tab focus. The
            // field for a custom shape is hidden here and so must not appear in the order.
            if ((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled())
                order.append(next);
            next = next->nextInFocusChain();
        } while (next != expected.first());
        QCOMPARE(order, expected);
        for (QWidget* control : controls)
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
        QCOMPARE(w.slider()->accessibleName(), QStringLiteral("Trim tolerance"));
        QCOMPARE(margin->accessibleName(), QStringLiteral("Margin"));
        QCOMPARE(background->accessibleName(), QStringLiteral("Background"));
        QCOMPARE(specks->accessibleName(), QStringLiteral("Ignore specks"));
    }

    // Off, then 1 to 8 px; a choice reaches the model and the outline
    // follows once planned, and the model's value shows.
    void specksChoiceSetsTheModel()
    {
        const QString path = dir.filePath("specks.png");
        QVERIFY(DustFixtures::image(2, DustFixtures::Extra::None).save(path));
        Window w;
        w.panel.show();
        QVERIFY(ModelFixtures::open(w.model, {path}));
        QVERIFY(ModelFixtures::waitForFullImage(w.model, *w.model.activeID()));
        w.finishSliderAnimation();
        auto* specks = w.child<QComboBox>("ignoreSpecks");
        // Off and the eight sizes make nine entries, so an entry's index is also its size in
        // pixels and two steps down give 2.
        QCOMPARE(specks->count(), 9);
        QCOMPARE(specks->currentText(), QStringLiteral("Off"));
        specks->setFocus();
        QTest::keyClick(specks, Qt::Key_Down);
        QTest::keyClick(specks, Qt::Key_Down);
        QCOMPARE(w.model.ignoreSpecks(), 2);
        // The new outline is planned after the choice is made, so the check is repeated until it
        // arrives or the time runs out.
        QTRY_COMPARE(w.model.activeKeptRect(),
                     QRectF(DustFixtures::expected(2, DustFixtures::Extra::None)));
        w.model.setIgnoreSpecks(0);
        QCOMPARE(specks->currentText(), QStringLiteral("Off"));
    }

    // The keys reach the model: the margin grows the rectangle by a pixel
    // a step.
    void marginSpinBoxSetsTheMargin()
    {
        const QString path = dir.filePath("margin.png");
        QVERIFY(ModelFixtures::writeFramed(path, {400, 300}, {40, 30, 300, 200}));
        Window w;
        w.panel.show();
        QVERIFY(ModelFixtures::open(w.model, {path}));
        w.finishSliderAnimation();
        auto* margin = w.child<QSpinBox>("margin");
        QCOMPARE(margin->value(), 0);
        QCOMPARE(margin->minimum(), 0);
        for (int step = 0; step < 3; ++step)
            QTest::keyClick(margin, Qt::Key_Up);
        QCOMPARE(w.model.margin(), 3);
        // The content at 40, 30 grows by 3 on each side: the corner moves to 37, 27 and the size
        // to 306 by 206.
        QCOMPARE(w.model.activeKeptRect(), QRectF(37, 27, 306, 206));
        QTest::keyClick(margin, Qt::Key_Down);
        QCOMPARE(w.model.margin(), 2);
        // And the model's value shows.
        w.model.setMargin(40);
        QCOMPARE(margin->value(), 40);
        // The rectangle is held inside the 400 by 300 picture. The left edge reaches 0, the top
        // would be at -10 and stops at 0, the right is 340 + 40 = 380 and the bottom 230 + 40 =
        // 270.
        QCOMPARE(w.model.activeKeptRect(), QRectF(0, 0, 380, 270));
    }

    // White, Auto and a colour picked in the dialog; the swatch shows the
    // colour Auto found, and a cancelled dialog leaves the choice as it was.
    void backgroundChoices()
    {
        Window w;
        w.panel.show();
        QVERIFY(ModelFixtures::open(w.model, {dir.filePath("grey.png")}));
        QVERIFY(ModelFixtures::waitForFullImage(w.model, *w.model.activeID()));
        w.finishSliderAnimation();
        auto* combo = w.child<QComboBox>("background");
        auto* swatch = w.child<QLabel>("backgroundSwatch");
        // The swatch is named beside it.
        auto* name = w.child<QLabel>("backgroundSwatchName");
        QVERIFY(name->isVisible());
        QCOMPARE(name->text(), QStringLiteral("#FFFFFF"));
        QCOMPARE(combo->currentText(), QStringLiteral("White"));
        // White does not match the dark frame, so the whole picture is kept.
        QCOMPARE(w.model.activeKeptRect(), QRectF(0, 0, 400, 300));

        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentText(), QStringLiteral("Auto"));
        QCOMPARE(w.model.background(), CropEngine::Background::automatic());
        QTRY_COMPARE(swatch->toolTip(), QStringLiteral("Found #202020"));
        QCOMPARE(name->text(), QStringLiteral("Found #202020"));
        QCOMPARE(w.model.activeKeptRect(), QRectF(40, 30, 300, 200));

        // Cancelled: still Auto.
        answerColourDialog(std::nullopt);
        // Setting the index in code does not send activated, which stands for a choice by the
        // user, so the test sends it itself. The answer has to be arranged beforehand, because the
        // call does not return until the dialog is closed.
        combo->setCurrentIndex(2);
        Q_EMIT combo->activated(2);
        QCOMPARE(combo->currentText(), QStringLiteral("Auto"));
        QCOMPARE(w.model.background(), CropEngine::Background::automatic());

        answerColourDialog(QColor(0x20, 0x20, 0x20));
        combo->setCurrentIndex(2);
        Q_EMIT combo->activated(2);
        QCOMPARE(combo->currentText(), QStringLiteral("Colour…"));
        // The model takes the colour with its alpha byte, here FF for opaque.
        QCOMPARE(w.model.background(), CropEngine::Background::colour(0xFF202020));
        // A picked colour is named alone. The word Found is kept for a colour taken from the
        // picture.
        QCOMPARE(swatch->toolTip(), QStringLiteral("#202020"));
        QTRY_COMPARE(w.model.activeKeptRect(), QRectF(40, 30, 300, 200));

        QTest::keyClick(combo, Qt::Key_Home);
        QCOMPARE(w.model.background(), CropEngine::Background::white());
        QTRY_COMPARE(w.model.activeKeptRect(), QRectF(0, 0, 400, 300));
    }

    // The keys reach the model: pixels or a percentage, a shape from the
    // list or written as W:H; and the model's values show.
    void padAndShapeSetTheCanvas()
    {
        Window w;
        w.panel.show();
        QVERIFY(ModelFixtures::open(w.model, {dir.filePath("a.png")}));
        w.finishSliderAnimation();
        auto* pad = w.child<QSpinBox>("pad");
        auto* unit = w.child<QComboBox>("padUnit");
        auto* shape = w.child<QComboBox>("shape");
        auto* custom = w.child<QLineEdit>("customShape");
        QCOMPARE(shape->currentText(), QStringLiteral("Original"));
        QVERIFY(!custom->isVisible());
        for (int step = 0; step < 4; ++step)
            QTest::keyClick(pad, Qt::Key_Up);
        // The second value tells a percentage from pixels. 4 px on each side turn 300 by 200 into
        // 308 by 208.
        QCOMPARE(w.model.pad(), (TrimPlan::Pad{4, false}));
        QCOMPARE(w.model.activePlan()->canvas.size, QSize(308, 208));
        QTest::keyClick(unit, Qt::Key_Down);
        QCOMPARE(unit->currentText(), QStringLiteral("%"));
        // Changing the unit keeps the number and only changes what it means. The same 12 px go on
        // all four sides, although 4 % of the height of 200 would be 8.
        QCOMPARE(w.model.pad(), (TrimPlan::Pad{4, true}));
        // 4 % of 300 is 12.
        QCOMPARE(w.model.activePlan()->canvas.size, QSize(324, 224));

        QTest::keyClick(shape, Qt::Key_Down);
        QCOMPARE(shape->currentText(), QStringLiteral("Square"));
        QCOMPARE(w.model.shape(), QSize(1, 1));
        // The shape is reached by adding canvas to the shorter side, never by cutting the longer
        // one, so 324 by 224 becomes 324 by 324.
        QCOMPARE(w.model.activePlan()->canvas.size, QSize(324, 324));
        QTest::keyClick(shape, Qt::Key_End);
        QCOMPARE(shape->currentText(), QStringLiteral("Custom"));
        QVERIFY(custom->isVisible());
        custom->clear();
        QTest::keyClicks(custom, "5:4");
        QCOMPARE(w.model.shape(), QSize(5, 4));
        // 324 wide at 5:4 asks for a height of 259.2, which is rounded up to 260.
        QCOMPARE(w.model.activePlan()->canvas.size, QSize(324, 260));
        QCOMPARE(shape->currentText(), QStringLiteral("Custom"));
        QTest::keyClick(shape, Qt::Key_Home);
        // Original is stored as no shape at all, not as the picture's own proportions.
        QCOMPARE(w.model.shape(), std::nullopt);
        QVERIFY(!custom->isVisible());

        w.model.setPad({20, false});
        w.model.setShape(QSize(16, 9));
        QCOMPARE(pad->value(), 20);
        QCOMPARE(unit->currentText(), QStringLiteral("px"));
        QCOMPARE(shape->currentText(), QStringLiteral("16:9"));
        // 7:3 is not in the list, so the panel has to fall back to Custom and write the shape into
        // its field. 16:9 above is in the list and is chosen by name.
        w.model.setShape(QSize(7, 3));
        QCOMPARE(shape->currentText(), QStringLiteral("Custom"));
        QCOMPARE(custom->text(), QStringLiteral("7:3"));
    }

    // Coded blocks cannot be padded: the check box is off and says why
    // while Pad or Shape is set, and the choice comes back with them gone.
    void keepJpegQualityIsOffWhilePadded()
    {
        Window w;
        w.panel.show();
        QVERIFY(ModelFixtures::open(w.model, {dir.filePath("photo.jpg")}));
        auto* box = w.child<QCheckBox>("keepJpegQuality");
        box->click();
        QVERIFY(w.model.keepJpegQuality());
        QVERIFY(box->isEnabled());
        QVERIFY(box->toolTip().isEmpty());

        w.model.setShape(QSize(1, 1));
        QVERIFY(!box->isEnabled());
        QVERIFY(!box->isChecked());
        QVERIFY(!w.actions.keepJpegQuality()->isEnabled());
        QVERIFY(!w.actions.keepJpegQuality()->isChecked());
        QCOMPARE(box->toolTip(), QStringLiteral("Off while Pad or Shape is set: a JPEG cut in its "
                                                "coded blocks cannot be padded."));
        // The box shows what is possible now, while the model keeps what the user chose. If
        // unticking the box had written back to the model, the choice could not return later.
        QVERIFY(w.model.keepJpegQuality());
        QVERIFY(!w.model.activePlan()->lossless);
        // The pad is set before the shape is taken away, so one of the two is in force throughout.
        // The box must stay off for the pad alone.
        w.model.setPad({3, false});
        w.model.setShape(std::nullopt);
        QVERIFY(!box->isEnabled());
        w.model.setPad({});
        QVERIFY(box->isEnabled());
        QVERIFY(box->isChecked());
        QVERIFY(w.model.activePlan()->lossless);
    }

    // Shown while a JPEG is active, and one state with the window's action.
    void keepJpegQualityBesideTheButtons()
    {
        Window w;
        w.panel.show();
        auto* box = w.child<QCheckBox>("keepJpegQuality");
        QVERIFY(!box->isVisible());
        QVERIFY(ModelFixtures::open(w.model, {dir.filePath("a.png"), dir.filePath("photo.jpg")}));
        QVERIFY(!box->isVisible());
        w.model.select(w.model.items()[1].id);
        QVERIFY(box->isVisible());
        QCOMPARE(box->text(), QStringLiteral("Keep JPEG Quality"));
        // The exact rectangle is copied before the box is ticked, to compare with the cut along
        // blocks and with the return to the exact cut.
        const QRectF exact = *w.model.activeKeptRect();

        box->click();
        QVERIFY(w.actions.keepJpegQuality()->isChecked());
        QVERIFY(w.model.keepJpegQuality());
        QVERIFY(*w.model.activeKeptRect() != exact);
        // Block edges fall on multiples of 8, so the cut has to move away from 21, 19. It may only
        // move outwards, as moving inwards would lose some of the content.
        QVERIFY(w.model.activeKeptRect()->contains(exact));
        // The action is now used where the box was clicked before, to show that a change on either
        // side reaches the other and the model.
        w.actions.keepJpegQuality()->trigger();
        QVERIFY(!box->isChecked());
        QVERIFY(!w.model.keepJpegQuality());
        QCOMPARE(w.model.activeKeptRect(), exact);
        w.model.select(w.model.items()[0].id);
        QVERIFY(!box->isVisible());
    }

private:
    // Answers the next colour dialog with colour, or cancels it.
    static void answerColourDialog(std::optional<QColor> colour)
    {
        // A timer of 0 ms fires as soon as an event loop runs, which is the dialog's own loop once
        // it is open. The colour is captured by value because this function has returned by then.
        QTimer::singleShot(0, [colour] {
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            if (!colour) {
                dialog->reject();
                return;
            }
            // The colour is set before the dialog is accepted, since accepting takes whatever
            // colour is current at that moment.
            dialog->setCurrentColor(*colour);
            dialog->accept();
        });
    }

    // Every group the same colours, as a palette set up role by role is.
    static QPalette plainPalette(bool dark)
    {
        // setColor without a group writes the active, inactive and disabled colours alike, which
        // gives the palette whose disabled text equals its enabled text. Roles not set here keep
        // their default colours.
        QPalette palette;
        const QColor window = dark ? QColor(45, 45, 48) : QColor(246, 246, 246);
        const QColor text = dark ? QColor(230, 230, 230) : QColor(20, 20, 20);
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::Button, dark ? QColor(60, 60, 64) : QColor(252, 252, 252));
        palette.setColor(QPalette::Base, dark ? QColor(30, 30, 32) : Qt::white);
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(role, text);
        palette.setColor(QPalette::Highlight, QColor(0, 122, 255));
        palette.setColor(QPalette::HighlightedText, Qt::white);
        return palette;
    }

    static QRect handleOf(QSlider* slider)
    {
        // The style works out the handle's rectangle from this description of the slider, which
        // must carry its range and value. The result is a snapshot in the slider's own
        // coordinates, so it has to be asked for again after the value changes.
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = Qt::Horizontal;
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->value();
        option.sliderValue = slider->value();
        return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle,
                                               slider);
    }

    // One folder serves the whole run and is removed with this object. Files stay from one test to
    // the next, so a test that needs a different picture writes it under a name of its own.
    QTemporaryDir dir;
};

TRIMLET_TEST(ControlsPanelTest)
#include "ControlsPanelTest.moc"
