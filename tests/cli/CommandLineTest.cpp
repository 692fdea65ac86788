// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TrimOptions.h"
#include "CliFixtures.h"
#include "ProgramTexts.h"
#include "TestRunner.h"

#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace CliFixtures;

// Checks how trimlet reads its command line, on two levels. Tests that call parseCommandLine look
// at the action, options and error it returns, inside the test process. The others start the built
// program and look at its exit code, its output and the files it leaves. The exit codes expected
// are 0 for success, 1 for output that could not be written, 2 for a refused command line or a
// window without a display, and 141 when the reader of the output has gone.
class CommandLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
        // A valid image with margin to cut, so a command line that ran instead of being refused
        // would leave a new file for listing to find.
        QVERIFY(writeFramed(dir->filePath("photo.png"), FileType::png(), {20, 20}, {5, 5, 5, 5}));
        // Exists so that rows with --output out are refused for the rule they break and not for a
        // missing folder.
        QVERIFY(QDir(dir->path()).mkpath("out"));
    }

    // Errors name themselves; the trim's options alone do not start the
    // window.
    void refusedArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("start");
        // Only the program's own prefix is compared in these rows; optionsTogether_data holds the
        // exact wording of many of the refusals.
        const QString error = QStringLiteral("trimlet: ");
        QTest::newRow("tolerance 101")
            << QStringList{"--trim", "--tolerance", "101", "photo.png"} << error;
        QTest::newRow("tolerance -1")
            << QStringList{"--trim", "--tolerance", "-1", "photo.png"} << error;
        QTest::newRow("tolerance abc")
            << QStringList{"--trim", "--tolerance", "abc", "photo.png"} << error;
        // Not a number compares false with both 0 and 100, so a check that only asks for too small
        // or too large would let it through.
        QTest::newRow("tolerance nan")
            << QStringList{"--trim", "--tolerance=nan", "photo.png"} << error;
        // The option stands last, so there is no following word that could be taken as its value.
        QTest::newRow("tolerance without value")
            << QStringList{"--trim", "photo.png", "--tolerance"} << error;
        QTest::newRow("no path") << QStringList{"--trim"} << error;
        QTest::newRow("in place and output")
            << QStringList{"--trim", "--in-place", "--output", "out", "photo.png"} << error;
        QTest::newRow("unknown option")
            << QStringList{"--trim", "--sideways", "photo.png"} << error;
        QTest::newRow("output folder missing")
            << QStringList{"--trim", "--output", "nowhere", "photo.png"} << error;
        // The path exists but is a file, so testing for existence alone would not be enough.
        QTest::newRow("output is a file")
            << QStringList{"--trim", "--output", "photo.png", "photo.png"} << error;
        QTest::newRow("in place without --trim") << QStringList{"--in-place", "photo.png"} << error;
        QTest::newRow("json without --trim") << QStringList{"--json"} << error;
        QTest::newRow("trash without --in-place")
            << QStringList{"--trim", "--trash", "photo.png"} << error;
        QTest::newRow("trash with --output")
            << QStringList{"--trim", "--trash", "--output", "out", "photo.png"} << error;
        QTest::newRow("trash without --trim") << QStringList{"--trash", "photo.png"} << error;
        QTest::newRow("-0 without --files-from")
            << QStringList{"--trim", "-0", "photo.png"} << error;
        QTest::newRow("files-from without --trim") << QStringList{"--files-from", "list"} << error;
        // init creates no file called list, and out in the next row is a folder; neither can be
        // read as a list of paths.
        QTest::newRow("list missing") << QStringList{"--trim", "--files-from", "list"} << error;
        QTest::newRow("list is a folder") << QStringList{"--trim", "--files-from", "out"} << error;
        QTest::newRow("-t 101") << QStringList{"--trim", "-t", "101", "photo.png"} << error;
        QTest::newRow("-j 0") << QStringList{"--trim", "-j", "0", "photo.png"} << error;
        QTest::newRow("-o missing") << QStringList{"--trim", "-o", "nowhere", "photo.png"} << error;
        // With a slash in the suffix the result's name would become a path into another folder,
        // photo/x.png.
        QTest::newRow("suffix with a slash")
            << QStringList{"--trim", "--suffix", "/x", "photo.png"} << error;
        // With nothing added, the result would have the same name as its source.
        QTest::newRow("suffix empty") << QStringList{"--trim", "--suffix=", "photo.png"} << error;
        QTest::newRow("suffix in place")
            << QStringList{"--trim", "--suffix", "-x", "--in-place", "photo.png"} << error;
        QTest::newRow("- and another path") << QStringList{"--trim", "-", "photo.png"} << error;
        QTest::newRow("- in place") << QStringList{"--trim", "--in-place", "-"} << error;
        QTest::newRow("- into a folder") << QStringList{"--trim", "-o", "out", "-"} << error;
        QTest::newRow("--output - without -")
            << QStringList{"--trim", "-o", "-", "photo.png"} << error;
        QTest::newRow("-v without --trim") << QStringList{"-v"} << error;
        // Qt's command line parser adds this option together with its standard help option;
        // trimlet has to refuse it all the same.
        QTest::newRow("--help-all") << QStringList{"--help-all"} << error;
    }

    void refusedArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, start);
        // Taken before the run, because a refusal must come before anything is written. The
        // listing holds names only, so it shows entries that were added or removed, not changed
        // contents.
        const QStringList before = listing(dir->path());
        const Run run = trimlet(arguments, dir->path());
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith(start), qPrintable(run.err));
        QCOMPARE(listing(dir->path()), before);
    }

    // Which refusal a command line gets when it breaks several at once: the
    // values in the order --help lists the options, then the rules between
    // options, then the missing PATH. The options are named by their long
    // names, the value quoted as given last. No error: what the rules allow.
    void optionsTogether_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        const QString together = QStringLiteral("--in-place and --output cannot be used together.");
        const QString trash = QStringLiteral("--trash only works with --in-place.");
        const QString nul = QStringLiteral("-0 only works with --files-from.");
        QTest::newRow("in place and output")
            << QStringList{"--trim", "--in-place", "--output", "out", "photo.png"} << together;
        // The same pair in the other order, with a --trash that --in-place allows: the message
        // stays the same.
        QTest::newRow("output and in place")
            << QStringList{"--trim", "--output=out", "--in-place", "--trash", "photo.png"}
            << together;
        QTest::newRow("trash with output")
            << QStringList{"--trim", "--trash", "--output", "out", "photo.png"} << trash;
        // Breaks three rules: --trash lacks --in-place, -0 lacks --files-from, and there is no
        // PATH. The --trash rule comes first, though -0 was typed first.
        QTest::newRow("trash before -0") << QStringList{"--trim", "-0", "--trash"} << trash;
        QTest::newRow("--null without --files-from")
            << QStringList{"--trim", "--null", "photo.png"} << nul;
        QTest::newRow("-0 before no path") << QStringList{"--trim", "-0"} << nul;
        QTest::newRow("no path, a list of none")
            << QStringList{"--trim", "--recursive"}
            << QStringLiteral("No PATH given: name the images or folders to trim.");
        // The need for --trim is checked before the need for --files-from, and the message says
        // --null although -0 was typed.
        QTest::newRow("-0 without --trim")
            << QStringList{"-0", "photo.png"} << QStringLiteral("--null only works with --trim.");
        // --recursive is typed first, but --margin is the one named, since the order is that of
        // the option list and not of the command line.
        QTest::newRow("first listed without --trim")
            << QStringList{"--recursive", "--margin", "1", "photo.png"}
            << QStringLiteral("--margin only works with --trim.");
        QTest::newRow("first listed value")
            << QStringList{"--trim", "--background", "x", "--tolerance", "101", "photo.png"}
            << QStringLiteral("The tolerance must be a number from 0 to 100, not “101”.");
        // Three things are wrong here: the margin's value, the pair --in-place and --output, and
        // the missing PATH. The value is reported, as values are checked first.
        QTest::newRow("a value before a rule")
            << QStringList{"--trim", "--in-place", "--output", "out", "--margin", "-1"}
            << QStringLiteral("The margin must be a whole number of pixels, 0 or "
                              "more, not “-1”.");
        // auto would be accepted, but a repeated option counts with its last value, and #12345 has
        // five digits where six are needed.
        QTest::newRow("the last value given")
            << QStringList{"--trim", "--background", "auto", "--background", "#12345", "photo.png"}
            << QStringLiteral("The background must be white, auto or a colour as "
                              "#RRGGBB, not “#12345”.");
        QTest::newRow("trash with in place")
            << QStringList{"--trim", "--trash", "--in-place", "photo.png"} << QString();
        // Parsing alone accepts a list that is not there; the file is missed only when the program
        // runs, as the "list missing" row of refusedArguments_data expects.
        QTest::newRow("-0 with a list, no path")
            << QStringList{"--trim", "-0", "--files-from", "list"} << QString();
        // -nqv joins three switches in one word, and -j2 joins an option with its value; both
        // forms must parse.
        QTest::newRow("short options")
            << QStringList{"--trim", "-nqv", "-t", "10", "-j2", "-o", "out", "photo.png"}
            << QString();
        QTest::newRow("-j as its value says")
            << QStringList{"--trim", "-j", "x", "photo.png"}
            << QStringLiteral("The number of jobs must be a whole number, 1 or more, not “x”.");
        QTest::newRow("- for standard input") << QStringList{"--trim", "-"} << QString();
        QTest::newRow("- with --output -") << QStringList{"--trim", "-o", "-", "-"} << QString();
        QTest::newRow("- with a list")
            << QStringList{"--trim", "--files-from", "list", "-"}
            << QStringLiteral("- reads one image from standard input and comes alone, without "
                              "other PATHs or --files-from; --output - needs it.");
    }

    void optionsTogether()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        // The program's name goes first, as in argv, so the arguments proper begin at the second
        // entry.
        const CommandLine line = parseCommandLine(QStringList{"trimlet"} + arguments);
        QCOMPARE(line.error, error);
        // A row without a message must still parse as a trim, so an action of another kind with an
        // empty error fails too.
        QCOMPARE(line.action,
                 error.isEmpty() ? CommandLine::Action::Trim : CommandLine::Action::UsageError);
    }

    // Each short option reads as its long one.
    void shortOptionsAreTheLongOnes()
    {
        const CommandLine line = parseCommandLine(
            {"trimlet", "--trim", "-nqv", "-t", "10", "-j3", "-o", "out", "photo.png"});
        QCOMPARE(line.action, CommandLine::Action::Trim);
        const TrimOptions& options = line.options;
        QVERIFY(options.dryRun && options.quiet && options.verbose);
        QCOMPARE(options.tolerance, 10.0);
        // jobs is an optional, so a value that was never set would compare unequal to 3 instead of
        // passing as some default number.
        QCOMPARE(options.jobs, std::optional(3));
        QCOMPARE(options.destination, TrimOptions::Destination::Folder);
        QCOMPARE(options.outputFolder, QStringLiteral("out"));
        // A lone - sends the result to standard output without --output - being given.
        const CommandLine stream = parseCommandLine({"trimlet", "--trim", "-"});
        QCOMPARE(stream.options.destination, TrimOptions::Destination::Stream);
    }

    void helpAndVersion_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("pattern");
        // The options have to appear in this order with any text between them. The .* parts reach
        // across lines only because the match is made with DotMatchesEverythingOption.
        const QString usage = QStringLiteral("^Usage: trimlet \\[options\\] PATH\\.\\.\\.\n.*"
                                             "--trim.*--tolerance <N>.*--in-place.*"
                                             "--output <DIR>.*--overwrite.*--dry-run.*--json");
        QTest::newRow("--help") << QStringList{"--help"} << usage;
        QTest::newRow("-h") << QStringList{"-h"} << usage;
        // Help wins over --trim: x.png does not exist, yet the run must succeed and print the
        // usage.
        QTest::newRow("--help with --trim") << QStringList{"--trim", "--help", "x.png"} << usage;
        QTest::newRow("--help names the inputs")
            << QStringList{"--help"}
            << QStringLiteral("--files-from <FILE>.*-0, --null.*--recursive");
        // Anchored at both ends, so no other text may come before or after the version.
        const QString version = QStringLiteral("^Trimlet \\d+\\.\\d+\\.\\d+\n$");
        QTest::newRow("--version") << QStringList{"--version"} << version;
        QTest::newRow("-V") << QStringList{"-V"} << version;
        QTest::newRow("--help ends with the address")
            << QStringList{"--help"} << QStringLiteral("\n\nReport bugs at https://[^\n]+\n$");
    }

    void helpAndVersion()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, pattern);
        const Run run = trimlet(arguments, dir->path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        const QRegularExpression expected(pattern, QRegularExpression::DotMatchesEverythingOption);
        QVERIFY2(expected.match(run.out).hasMatch(), qPrintable(run.out));
    }

    // The help, the errors and the report speak the user's language where
    // the program has texts for it, with Qt's own lines (the options'
    // headings, the parser's errors) in the same one when the system has
    // Qt's; English where it has none.
    void speaksTheUsersLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("lines");
        // Names the Qt translation file that a row's lines depend on; it is empty when the lines
        // come from the program's own texts.
        QTest::addColumn<QString>("qtCatalogue");
        const QStringList help{"--help"};
        QTest::newRow("help, German")
            << "de_DE.UTF-8" << help
            << QStringList{"Schneidet die leeren Ränder von Bildern ab.",
                           "Exit-Status:", "  --trim Die Bilder unter PATH zuschneiden, ohne das"}
            << QString();
        QTest::newRow("help, Qt's own, German")
            << "de_DE.UTF-8" << help
            << QStringList{"Aufruf: trimlet [Optionen] PATH...", "Optionen:", "Argumente:"}
            << "qtbase_de.qm";
        // There is no need for texts made for Austria: the region falls back to the German ones.
        QTest::newRow("help, Austrian German")
            << "de_AT.UTF-8" << help << QStringList{"Schneidet die leeren Ränder von Bildern ab."}
            << QString();
        QTest::newRow("usage error, German")
            << "de_DE.UTF-8" << QStringList{"--trim", "--tolerance", "x", "photo.png"}
            << QStringList{"trimlet: Die Toleranz muss eine Zahl von 0 bis 100 "
                           "sein, nicht „x“.",
                           "„trimlet --help“ zeigt die Optionen."}
            << QString();
        QTest::newRow("Qt's own error, German")
            << "de_DE.UTF-8" << QStringList{"--trim", "--sideways", "photo.png"}
            << QStringList{"trimlet: Unbekannte Option 'sideways'."} << "qtbase_de.qm";
        QTest::newRow("report, German")
            << "de_DE.UTF-8" << QStringList{"--trim", "--dry-run", "missing.png"}
            << QStringList{"trimlet: missing.png: nicht vorhanden",
                           "trimlet: 1 Datei konnte nicht geöffnet werden."}
            << QString();
        QTest::newRow("help, a language without texts")
            << "fr_FR.UTF-8" << help
            << QStringList{"Trims the empty margins off images.", "Exit status:"} << QString();
    }

    void speaksTheUsersLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, lines);
        QFETCH(QString, qtCatalogue);
        // Skips just the current row, giving the reason, where the system lacks Qt's translations;
        // the rows on the program's own texts still run.
        if (const QString missing = missingQtTexts(qtCatalogue); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        const Run run = trimlet(arguments, dir->path(), std::nullopt, locale);
        // Each line given begins a line written (the help wraps its own, and
        // pads its option column to the longest option).
        const QStringList written = (run.out + run.err).split(u'\n');
        // Makes option lines comparable whatever the width of their column: simplified() turns
        // each run of spaces into one and drops those at the ends, then two leading spaces are put
        // back. "  --trim     Die Bilder" becomes "  --trim Die Bilder". Lines that do not start
        // with a space are compared unchanged.
        const auto padded = [](const QString& text) {
            return text.startsWith(u' ') ? QStringLiteral("  ") + text.simplified() : text;
        };
        for (const QString& line : lines)
            QVERIFY2(std::any_of(written.begin(), written.end(),
                                 [&](const QString& each) {
                                     return padded(each).startsWith(padded(line));
                                 }),
                     qPrintable(line + QStringLiteral("\n---\n") + run.out + run.err));
    }

    // Without a display the window cannot start; the user hears why, and
    // how to trim without one, instead of Qt's advice to reinstall.
    void windowWithoutDisplay()
    {
        // Set up by hand because the CliFixtures helpers pass on the desktop's environment,
        // display included, and let a caller choose only the locale.
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // All three have to go: either display variable could lead to a running desktop, and a
        // platform such as offscreen would let the window start without any display, so the
        // program would not end by itself.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(dir->path());
        process.start(QStringLiteral(TRIMLET_EXE), {QStringLiteral("photo.png")});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 2);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(err.startsWith(QStringLiteral("trimlet: There is no display")), qPrintable(err));
        QVERIFY(err.contains(QStringLiteral("--trim")));
    }

    // Nothing but the window needs a display: with one named that does not
    // exist, the rest still answers, and Qt's own options are known
    // without asking it.
    void noDisplayNeeded_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("start");
        const QString unknown = QStringLiteral("trimlet: Unknown option 'bogus'.\n");
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << unknown;
        // One option with its value in the next word, one with a joined value and one plain
        // switch. All three must be passed over, so that the message names bogus alone.
        QTest::newRow("after Qt's options")
            << QStringList{"-platform", "xcb", "-style=fusion", "--reverse", "--bogus"} << 2
            << unknown;
        QTest::newRow("trim's option without --trim")
            << QStringList{"--json"} << 2
            << QStringLiteral("trimlet: --json only works with --trim.\n");
        QTest::newRow("help") << QStringList{"--help"} << 0 << QString();
        QTest::newRow("version") << QStringList{"--version"} << 0 << QString();
        QTest::newRow("trim") << QStringList{"--trim", "--dry-run", "photo.png"} << 0 << QString();
    }

    void noDisplayNeeded()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, start);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        // Set instead of removed, so that code which does ask for a display tries this one and
        // fails, and the row's expected status and text do not come.
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":63.7"));
        // The rows compare English messages, so the desktop's language must not reach the program.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(dir->path());
        process.start(QStringLiteral(TRIMLET_EXE), arguments);
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), status);
        // An empty start matches any text, so for rows that give none this line proves nothing;
        // the successful ones are held to an empty standard error below.
        QVERIFY2(err.startsWith(start), qPrintable(err));
        if (status == 0)
            QCOMPARE(err, QString());
    }

    // Qt's own options and their values are the window's, taken out before
    // the rest is read; after --, or with --trim, they are the user's.
    void qtOptionsAreTheWindows_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("error");
        // Each option here takes the next word as its value, with one dash or two, which leaves
        // a.png and b.png as the only paths.
        QTest::newRow("with values")
            << QStringList{"-platform", "offscreen",     "-display", ":1",
                           "a.png",     "-geometry",     "10x10",    "--stylesheet",
                           "s.qss",     "-qwindowtitle", "T",        "b.png"}
            << QStringList{"a.png", "b.png"} << QString();
        QTest::newRow("switches") << QStringList{"-reverse", "a.png", "-nograb", "--widgetcount",
                                                 "-dograb"}
                                  << QStringList{"a.png"} << QString();
        QTest::newRow("joined values")
            << QStringList{"-style=fusion", "-stylesheet=s.qss", "-qmljsdebugger=port:1", "a.png"}
            << QStringList{"a.png"} << QString();
        // The first a.png is the window's title, so only b.png remains to be opened.
        QTest::newRow("a value that looks like a path")
            << QStringList{"-title", "a.png", "b.png"} << QStringList{"b.png"} << QString();
        // After -- the word -reverse is an ordinary path, even though it is spelled like one of
        // Qt's switches.
        QTest::newRow("after --") << QStringList{"a.png", "--", "-reverse"}
                                  << QStringList{"a.png", "-reverse"} << QString();
        // With --trim the word is read as joined short options: r, e, v, e, r, s, e. -v is one
        // that trimlet knows, so the message names the other six letters.
        QTest::newRow("with --trim") << QStringList{"--trim", "-reverse", "a.png"} << QStringList{}
                                     << QStringLiteral("Unknown options: r, e, e, r, s, e.");
    }

    void qtOptionsAreTheWindows()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, paths);
        QFETCH(QString, error);
        const CommandLine line = parseCommandLine(QStringList{"trimlet"} + arguments);
        QCOMPARE(line.error, error);
        // The paths are compared only when parsing succeeded; a row that expects an error leaves
        // its list empty.
        if (error.isEmpty()) {
            QCOMPARE(line.action, CommandLine::Action::OpenWindow);
            QCOMPARE(line.options.paths, paths);
        }
    }

    // A report that cannot be written to a full disk is a failure the
    // caller hears of.
    void unwritableOutputFails_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("trim") << QStringList{"--trim", "--dry-run", "photo.png"}
                              << "no space left on device";
        QTest::newRow("help") << QStringList{"--help"} << "no space left on device";
    }

    void unwritableOutputFails()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        // Linux lets /dev/full be opened for writing but fails each write with "no space left on
        // device". The close-on-exec flag does not carry over to the copy that dup2 makes, so the
        // child keeps its standard output and loses the extra descriptor.
        const int output = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        QVERIFY(output >= 0);
        const Run run = trimletWith(arguments, dir->path(), {{}, output});
        ::close(output);
        // The trim or the help itself went well; the lost output alone turns the result into a
        // failure.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.endsWith(QStringLiteral("trimlet: Couldn’t write to standard output: ") +
                                  reason + QStringLiteral(".\n")),
                 qPrintable(run.err));
    }

    // A reader that has gone (the pipe's read end closed before the program
    // starts, so nothing of it is ever read) ends the run without a word,
    // with the status a shell gives a command SIGPIPE ended.
    void readerGoneEndsQuietly_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("trim") << QStringList{"--trim", "--dry-run", "photo.png"};
        QTest::newRow("JSON") << QStringList{"--trim", "--json", "photo.png"};
        QTest::newRow("help") << QStringList{"--help"};
        QTest::newRow("version") << QStringList{"--version"};
    }

    void readerGoneEndsQuietly()
    {
        QFETCH(QStringList, arguments);
        const Run run = withoutReader(arguments);
        // 128 plus 13, the number of SIGPIPE. The program has to exit with this status itself: if
        // the signal killed it, the run would not count as a normal exit and exitCode would stay
        // at -1.
        QCOMPARE(run.exitCode, 141);
        QCOMPARE(run.err, QString());
    }

    // No image is started once the report could not be written: of many
    // files that cannot be opened only the first is ever told.
    void readerGoneStopsAtOnce()
    {
        QStringList arguments{"--trim", "--dry-run", "--json"};
        for (int i = 0; i < 40; ++i)
            arguments << QStringLiteral("missing%1.png").arg(i);
        const Run run = withoutReader(arguments);
        QCOMPARE(run.exitCode, 141);
        // A run that carried on would add lines for missing1.png up to missing39.png.
        QCOMPARE(run.err, QStringLiteral("trimlet: missing0.png: no such file\n"));
    }

    // Writes under way when the reader goes finish whole; nothing half
    // written or temporary is left.
    void readerGoneLeavesWholeFiles()
    {
        QStringList arguments{"--trim"};
        for (int i = 0; i < 24; ++i) {
            const QString name = QStringLiteral("s%1.png").arg(i);
            QVERIFY(writeFramed(dir->filePath(name), FileType::png(), kSize, kArt));
            arguments << name;
        }
        const Run run = withoutReader(arguments);
        QCOMPARE(run.exitCode, 141);
        QCOMPARE(run.err, QString());
        // How many of the 24 images get finished depends on how far the run came before it
        // noticed, so no count is checked. What was there before the run is passed over, and each
        // remaining entry must be a complete result.
        for (const QString& entry : listing(dir->path())) {
            if (entry == QLatin1String("out/") || entry == QLatin1String("photo.png") ||
                QRegularExpression(QStringLiteral("^s\\d+\\.png$")).match(entry).hasMatch())
                continue;
            // A leftover temporary file fails here by its name, which is then shown.
            QVERIFY2(
                QRegularExpression(QStringLiteral("^s\\d+-cropped\\.png$")).match(entry).hasMatch(),
                qPrintable(entry));
            // sizeOf decodes the whole image and gives an invalid size when that fails, so a file
            // cut short does not compare equal to 48x32.
            QCOMPARE(sizeOf(dir->filePath(entry)), kArt.size());
        }
    }

private:
    // Runs trimlet with its standard output the write end of a pipe whose
    // read end is closed.
    Run withoutReader(const QStringList& arguments)
    {
        int ends[2];
        // If no pipe can be made, the Run returned has exit code -1, which the callers' comparison
        // with 141 turns into a failure. ends[0] is the read end and is closed before the program
        // starts, so no write can ever find a reader.
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return {};
        ::close(ends[0]);
        // Returns only when the program has ended or the wait was given up, so this process can
        // keep its own write end open until then.
        Run run = trimletWith(arguments, dir->path(), {{}, ends[1]});
        ::close(ends[1]);
        return run;
    }

    // Replaced by init before each test and each data row; replacing it removes the old folder
    // with all that the run before left in it.
    std::optional<QTemporaryDir> dir;
};

TRIMLET_TEST(CommandLineTest)
#include "CommandLineTest.moc"
