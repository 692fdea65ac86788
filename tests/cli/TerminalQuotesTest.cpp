// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TerminalQuotes.h"

#include "cli/TrimOptions.h"
#include "CliFixtures.h"
#include "TestRunner.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace CliFixtures;

// Checks when the program's texts get plain ASCII quotes in place of curly ones. The first tests
// call the choice by locale and character set, and the replacing of quotes, directly. The last two
// start the program under a chosen locale with a tolerance that is no number and read the quotes
// in the error it prints, which shows that the program itself acts on its locale.
class TerminalQuotesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only a character set that is not UTF-8 wants plain quotes; C and
    // POSIX are read as UTF-8.
    void plainFor_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QByteArray>("codeset");
        QTest::addColumn<bool>("plain");
        QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8") << QByteArray("UTF-8") << false;
        QTest::newRow("utf8 spelt small")
            << QByteArray("en_US.utf8") << QByteArray("utf8") << false;
        // ANSI_X3.4-1968 is a name for ASCII, so the character set alone would ask for plain
        // quotes; the locale's name has to count as well to give false here and for POSIX.
        QTest::newRow("C") << QByteArray("C") << QByteArray("ANSI_X3.4-1968") << false;
        QTest::newRow("POSIX") << QByteArray("POSIX") << QByteArray("ANSI_X3.4-1968") << false;
        QTest::newRow("Latin-1") << QByteArray("en_US.ISO-8859-1") << QByteArray("ISO-8859-1")
                                 << true;
        QTest::newRow("Latin-9 with a variant")
            << QByteArray("de_DE@euro") << QByteArray("ISO-8859-15") << true;
        QTest::newRow("EUC-JP") << QByteArray("ja_JP.eucJP") << QByteArray("EUC-JP") << true;
    }

    void plainFor()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QByteArray, codeset);
        QFETCH(bool, plain);
        QCOMPARE(TerminalQuotes::plainFor(locale, codeset), plain);
    }

    // The texts' quotes become plain, English and German alike; a value
    // filled in keeps its own.
    void translatorMakesTextsPlain()
    {
        TerminalQuotes::PlainTranslator translator({});
        QCoreApplication::installTranslator(&translator);
        // arg() fills the value in after tr() has returned, so the translator sees the text with
        // its %1 and never the value's quotes.
        const QString text =
            CommandLine::tr("The tolerance must be a number from 0 to 100, not “%1”.")
                .arg(QStringLiteral("’„“"));
        const QString usage = CommandLine::tr("Run “trimlet --help” for the options.");
        // Taken out before the comparisons, because a failing QCOMPARE returns from the test at
        // once and would skip this line.
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(text,
                 QStringLiteral("The tolerance must be a number from 0 to 100, not \"’„“\"."));
        QCOMPARE(usage, QStringLiteral("Run \"trimlet --help\" for the options."));
        QCOMPARE(TerminalQuotes::plain(QStringLiteral("„Datei“ can’t ‘x’")),
                 QStringLiteral("\"Datei\" can't 'x'"));
    }

    // Under C the program writes UTF-8, its curly quotes included.
    void cLocaleKeepsCurlyQuotes()
    {
        QTemporaryDir dir;
        const Run run = trimlet({"--trim", "--tolerance", "x", "a.png"}, dir.path(), std::nullopt,
                                QStringLiteral("C"));
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith(QStringLiteral(
                     "trimlet: The tolerance must be a number from 0 to 100, not “x”.\n")),
                 qPrintable(run.err));
    }

    // A Latin-1 locale, made for the run where the system has none, gets
    // plain quotes.
    void latin1LocaleGetsPlainQuotes()
    {
        QTemporaryDir dir;
        const QString name = QStringLiteral("en_US.ISO-8859-1");
        // execute() gives a value other than 0 when localedef cannot be started too, so a system
        // without the tool skips the test.
        if (QProcess::execute(QStringLiteral("localedef"),
                              {"-i", "en_US", "-f", "ISO-8859-1", dir.filePath(name)}) != 0)
            QSKIP("localedef cannot make a Latin-1 locale here");
        const QByteArray before = qgetenv("LOCPATH");
        qputenv("LOCPATH", QFile::encodeName(dir.path()));
        const Run run =
            trimlet({"--trim", "--tolerance", "x", "a.png"}, dir.path(), std::nullopt, name);
        // qgetenv gives an empty array for an unset variable and an empty one alike, and both end
        // up unset. Restoring comes before the comparisons, so a failure leaves no changed LOCPATH
        // to later tests.
        if (before.isEmpty())
            qunsetenv("LOCPATH");
        else
            qputenv("LOCPATH", before);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err, QStringLiteral("trimlet: The tolerance must be a number from 0 to 100, "
                                         "not \"x\".\nUsage: trimlet [options] PATH...\n"
                                         "Run \"trimlet --help\" for the options.\n"));
    }
};

TRIMLET_TEST(TerminalQuotesTest)
#include "TerminalQuotesTest.moc"
