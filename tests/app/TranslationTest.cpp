// SPDX-License-Identifier: GPL-3.0-or-later
#include "Translation.h"

#include "model/Sentences.h"
#include "StatusLine.h"
#include "TestRunner.h"

#include <QCoreApplication>
#include <QLocale>
#include <QScopeGuard>
#include <QTest>
#include <QTranslator>

// Sentences with a count take their singular and plural from the program's
// texts, loaded as the program loads them, in whatever language the user
// runs it: there are only English texts so far.
class TranslationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The count picks the form of both sentences: 3 gives "All 3 images saved.", while 1 gives "1
    // image saved." without the "All".
    void countsReadRight_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("skipped");
        QTest::addColumn<QString>("allSaved");
        QTest::newRow("one, English") << "en_US" << 1 << "1 file couldn’t be opened."
                                      << "1 image saved.";
        QTest::newRow("three, English") << "en_US" << 3 << "3 files couldn’t be opened."
                                        << "All 3 images saved.";
        QTest::newRow("one, C locale") << "C" << 1 << "1 file couldn’t be opened."
                                       << "1 image saved.";
        // A locale with no texts of its own must still get the English ones, with the right
        // singular.
        QTest::newRow("one, a language without texts")
            << "de_DE" << 1 << "1 file couldn’t be opened."
            << "1 image saved.";
    }

    void countsReadRight()
    {
        QFETCH(QString, locale);
        QFETCH(int, count);
        QFETCH(QString, skipped);
        QFETCH(QString, allSaved);
        // Set before the texts load and the sentences are built, so both happen under the row's
        // locale.
        QLocale::setDefault(QLocale(locale));
        QTranslator translator;
        // A failing check returns from the function early, so the clean-up sits in a guard.
        // Declared after translator, it runs before translator is destroyed, and the next row
        // starts without this row's texts or locale.
        const auto restore = qScopeGuard([&] {
            QCoreApplication::removeTranslator(&translator);
            QLocale::setDefault(QLocale::system());
        });
        // Loading must succeed in every row, de_DE included.
        QVERIFY(loadTranslation(translator));
        QVERIFY(QCoreApplication::installTranslator(&translator));

        QCOMPARE(Sentences::skipped(count), skipped);
        StatusLine::State state;
        state.itemCount = count;
        state.allSaved = true;
        QCOMPARE(StatusLine::status(state).text, allSaved);
    }
};

TRIMLET_TEST(TranslationTest)
#include "TranslationTest.moc"
