// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TrimOptions.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// The parser names the program by the path it was started with, or not at
// all before the application object exists; the usage shows the command's
// own name however it was reached. The exit statuses, the environment and
// the address for bug reports follow the options; the manual page and the shell completions
// are made from this same text at build time.
QString helpTextNamed(const QCommandLineParser& parser)
{
    QString text = parser.helpText();
    // The parser's own words before the name, in the user's language.
    const QString line = QCoreApplication::translate("QCommandLineParser", "Usage: %1");
    const QString usage = line.left(line.indexOf(QStringLiteral("%1")));
    const qsizetype end = text.indexOf(QLatin1Char(' '), usage.size());
    if (text.startsWith(usage) && end > usage.size())
        text.replace(usage.size(), end - usage.size(), QStringLiteral("trimlet"));
    text += u'\n' + CommandLine::tr("Exit status:") + u'\n';
    text += QStringLiteral("  0  ") +
            CommandLine::tr("Every image was trimmed and written, or needed no trim.") + u'\n';
    text += QStringLiteral("  1  ") +
            CommandLine::tr("A file was skipped, a write failed, an image was left as it is "
                            "by --max-remove, or no image was found.") +
            u'\n';
    text += QStringLiteral("  2  ") +
            CommandLine::tr("The command line was not understood, or its output folder or list "
                            "is unusable.") +
            u'\n';
    text += QStringLiteral("  141  ") +
            CommandLine::tr("Standard output’s reader went away, as a pipe’s reader that has "
                            "read enough does; the run stopped.") +
            u'\n';
    text += u'\n' + CommandLine::tr("Environment:") + u'\n';
    text += QStringLiteral("  TRIMLET_MEMORY_MB  ") +
            CommandLine::tr("The memory budget of the window and of --trim, in megabytes: "
                            "the decoded images and what their encoders need. Unset, the "
                            "window’s is a quarter of the machine’s memory, at most 2 GiB, and "
                            "--trim’s half of the memory available when it starts, never less "
                            "than the window’s.") +
            u'\n';
    // A build may set no address; the help then names none.
    if (const QString address = QStringLiteral(TRIMLET_BUG_REPORT_URL); !address.isEmpty())
        text += u'\n' + CommandLine::tr("Report bugs at %1").arg(address) + u'\n';
    return text;
}

// None for anything but a number from 0 to 100; NaN fails the range test.
std::optional<double> toleranceFrom(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !(value >= 0.0 && value <= 100.0))
        return std::nullopt;
    return value;
}

// None for anything but a whole number from least to most.
std::optional<int> wholeFrom(const QString& text, int least,
                             int most = std::numeric_limits<int>::max())
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < least || value > most)
        return std::nullopt;
    return value;
}

// "N" pixels, 0 or more, or "N%" of the kept rectangle's longer side,
// from 0 to 100.
std::optional<TrimPlan::Pad> padFrom(const QString& text)
{
    const QString trimmed = text.trimmed();
    const bool percent = trimmed.endsWith(u'%');
    bool ok = false;
    const int value = (percent ? trimmed.chopped(1) : trimmed).toInt(&ok);
    if (!ok || value < 0 || (percent && value > 100))
        return std::nullopt;
    return TrimPlan::Pad{value, percent};
}

std::optional<CropEngine::Background> backgroundFrom(const QString& text)
{
    if (text == QLatin1String("white"))
        return CropEngine::Background::white();
    if (text == QLatin1String("auto"))
        return CropEngine::Background::automatic();
    return CropEngine::Background::fromHex(text);
}

std::optional<int> speckFrom(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 1 || value > CropEngine::kMaxSpeck)
        return std::nullopt;
    return value;
}

CommandLine usageError(CommandLine line, const QString& error)
{
    line.action = CommandLine::Action::UsageError;
    line.error = error;
    return line;
}

// Sets field to value when there is one; false when the text gave none.
template <typename Field, typename Value>
bool assign(Field& field, const std::optional<Value>& value)
{
    if (!value)
        return false;
    field = *value;
    return true;
}

template <bool TrimOptions::*kField> bool turnOn(TrimOptions& options, const QString&)
{
    options.*kField = true;
    return true;
}

// One option of the trim, in the order --help lists them: name is the long
// name the errors use, shortName its one-letter form, if any; a switch has no
// valueName. set fills the options from the value given (the last one, if
// given more than once) and returns false for a value the option does not
// take; refusal then says so, with the value as %1. The texts are the
// CommandLine context's, translated where they are shown. Adding an option
// is a row here and its field in TrimOptions.
struct Option
{
    const char* name = nullptr;
    const char* shortName = nullptr;
    const char* valueName = nullptr;
    const char* help = nullptr;
    bool (*set)(TrimOptions& options, const QString& value) = nullptr;
    const char* refusal = nullptr;
};

const Option kOptions[] = {
    {.name = "tolerance",
     .shortName = "t",
     .valueName = "N",
     .help = QT_TRANSLATE_NOOP(
         "CommandLine",
         "How far from empty a pixel must be to count as artwork, 0 to 100 (default 25)."),
     .set = [](TrimOptions& options,
               const QString& value) { return assign(options.tolerance, toleranceFrom(value)); },
     .refusal = QT_TRANSLATE_NOOP("CommandLine",
                                  "The tolerance must be a number from 0 to 100, not “%1”.")},
    {.name = "margin",
     .valueName = "N",
     .help = QT_TRANSLATE_NOOP("CommandLine",
                               "Keep N pixels around the artwork on every side, as far as the "
                               "image reaches (default 0)."),
     .set = [](TrimOptions& options,
               const QString& value) { return assign(options.margin, wholeFrom(value, 0)); },
     .refusal = QT_TRANSLATE_NOOP(
         "CommandLine", "The margin must be a whole number of pixels, 0 or more, not “%1”.")},
    {.name = "pad",
     .valueName = "N",
     .help = QT_TRANSLATE_NOOP("CommandLine",
                               "Add N pixels of background on every side of what is kept, past "
                               "the image’s edges where needed, after the margin; N% is a share "
                               "of its longer side. Transparent for an image with alpha, else "
                               "the colour of --background."),
     .set = [](TrimOptions& options,
               const QString& value) { return assign(options.pad, padFrom(value)); },
     .refusal = QT_TRANSLATE_NOOP("CommandLine",
                                  "The pad must be a whole number of pixels, 0 or more, or a "
                                  "percentage from 0% to 100%, not “%1”.")},
    {.name = "pad-to",
     .valueName = "W:H",
     .help = QT_TRANSLATE_NOOP("CommandLine",
                               "After the trim, the margin and the pad, grow the canvas (never "
                               "shrink it) to the aspect ratio W:H, the image centred, filled as "
                               "--pad fills; 1:1 makes a square."),
     .set = [](TrimOptions& options,
               const QString& value) { return assign(options.padTo, TrimPlan::shapeFrom(value)); },
     .refusal = QT_TRANSLATE_NOOP("CommandLine",
                                  "The shape must be two whole numbers above 0 as W:H, such as "
                                  "1:1 or 4:5, not “%1”.")},
    {.name = "background",
     .valueName = "COLOUR",
     .help = QT_TRANSLATE_NOOP("CommandLine",
                               "What counts as empty besides transparency: white, auto (the "
                               "colour the corners agree on) or a colour as #RRGGBB (default "
                               "white)."),
     .set = [](TrimOptions& options,
               const QString& value) { return assign(options.background, backgroundFrom(value)); },
     .refusal = QT_TRANSLATE_NOOP(
         "CommandLine", "The background must be white, auto or a colour as #RRGGBB, not “%1”.")},
    {.name = "ignore-specks",
     .valueName = "N",
     .help = QT_TRANSLATE_NOOP("CommandLine",
                               "Count specks as background when finding the artwork: groups of "
                               "artwork pixels at most N pixels wide and high, 1 to 8, with no "
                               "other artwork within N pixels. The pixels are not changed."),
     .set = [](TrimOptions& options,
               const QString& value) { return assign(options.ignoreSpecks, speckFrom(value)); },
     .refusal = QT_TRANSLATE_NOOP("CommandLine",
                                  "The speck size must be a whole number of pixels from 1 to 8, "
                                  "not “%1”.")},
    {.name = "lossless",
     .help = QT_TRANSLATE_NOOP("CommandLine",
                               "Crop JPEG files without coding them again, so no kept pixel "
                               "changes; their left and top edges then stay on the file’s 8- or "
                               "16-pixel grid."),
     .set = turnOn<&TrimOptions::lossless>},
    {.name = "max-remove",
     .valueName = "P",
     .help = QT_TRANSLATE_NOOP("CommandLine",
                               "Leave an image as it is when its trim would remove more than P % "
                               "of its area, or when it has no artwork; the run then ends with "
                               "status 1."),
     .set =
         [](TrimOptions& options, const QString& value) {
             return assign(options.maxRemove, wholeFrom(value, 0, 100));
         },
     .refusal = QT_TRANSLATE_NOOP(
         "CommandLine", "The removal limit must be a whole number from 0 to 100, not “%1”.")},
    {.name = "same-rect",
     .help = QT_TRANSLATE_NOOP("CommandLine",
                               "Cut every image of one size to one rectangle, the union of what "
                               "each would keep, so that a set's results line up; each file is "
                               "read twice."),
     .set = turnOn<&TrimOptions::sameRect>},
    {.name = "in-place",
     .help = QT_TRANSLATE_NOOP("CommandLine", "Write each trimmed image over its source."),
     .set =
         [](TrimOptions& options, const QString&) {
             options.destination = TrimOptions::Destination::Source;
             return true;
         }},
    {.name = "trash",
     .help = QT_TRANSLATE_NOOP("CommandLine",
                               "With --in-place: keep each source in the trash before replacing "
                               "it; a source that can't be kept is left as it is."),
     .set = turnOn<&TrimOptions::trash>},
    {.name = "output",
     .shortName = "o",
     .valueName = "DIR",
     .help = QT_TRANSLATE_NOOP("CommandLine",
                               "Write the trimmed images into the existing folder DIR instead of "
                               "next to their sources; a DIR of - is standard output, for the "
                               "one PATH - (which implies it)."),
     .set =
         [](TrimOptions& options, const QString& value) {
             const bool stream = value == QLatin1String("-");
             options.destination =
                 stream ? TrimOptions::Destination::Stream : TrimOptions::Destination::Folder;
             options.outputFolder = stream ? QString() : value;
             return true;
         }},
    {.name = "suffix",
     .valueName = "SUFFIX",
     .help = QT_TRANSLATE_NOOP("CommandLine",
                               "What a trimmed image's name adds to its source's (default "
                               "-cropped); a folder's files named so beside their source are "
                               "left out."),
     .set =
         [](TrimOptions& options, const QString& value) {
             if (value.isEmpty() || value.contains(u'/'))
                 return false;
             options.suffix = value;
             return true;
         },
     .refusal =
         QT_TRANSLATE_NOOP("CommandLine", "The suffix must be a part of a file name, not empty and "
                                          "without a /, not “%1”.")},
    {.name = "preserve-times",
     .help = QT_TRANSLATE_NOOP("CommandLine",
                               "Give each file written its source’s modification time, so that "
                               "an image trimmed in place keeps its own."),
     .set = turnOn<&TrimOptions::preserveTimes>},
    {.name = "overwrite",
     .help = QT_TRANSLATE_NOOP("CommandLine",
                               "Replace files already at the new names (never symbolic links); "
                               "without it they are left alone."),
     .set = turnOn<&TrimOptions::overwrite>},
    {.name = "dry-run",
     .shortName = "n",
     .help = QT_TRANSLATE_NOOP("CommandLine", "Report what would be trimmed; write nothing."),
     .set = turnOn<&TrimOptions::dryRun>},
    {.name = "json",
     .help = QT_TRANSLATE_NOOP(
         "CommandLine", "Report each image as one JSON object per line instead of the text lines."),
     .set = turnOn<&TrimOptions::json>},
    {.name = "files-from",
     .valueName = "FILE",
     .help = QT_TRANSLATE_NOOP(
         "CommandLine",
         "Also trim the paths listed in FILE, one a line; a FILE of - is standard input."),
     .set =
         [](TrimOptions& options, const QString& value) {
             options.filesFrom = value;
             return true;
         }},
    {.name = "null",
     .shortName = "0",
     .help = QT_TRANSLATE_NOOP("CommandLine",
                               "With --files-from: the names in the list end with a NUL byte, "
                               "not a new line, as find -print0 writes them."),
     .set = turnOn<&TrimOptions::nulSeparated>},
    {.name = "recursive",
     .help = QT_TRANSLATE_NOOP("CommandLine",
                               "Trim the images in the folders inside each folder too, at every "
                               "depth; links to folders found there are not followed."),
     .set = turnOn<&TrimOptions::recursive>},
    {.name = "jobs",
     .shortName = "j",
     .valueName = "N",
     .help = QT_TRANSLATE_NOOP("CommandLine",
                               "Decode and encode at most N images at once, and no image on more "
                               "than N threads (default: one per core)."),
     .set = [](TrimOptions& options,
               const QString& value) { return assign(options.jobs, wholeFrom(value, 1)); },
     .refusal = QT_TRANSLATE_NOOP("CommandLine",
                                  "The number of jobs must be a whole number, 1 or more, not "
                                  "“%1”.")},
    {.name = "quiet",
     .shortName = "q",
     .help = QT_TRANSLATE_NOOP("CommandLine",
                               "Show no progress and no summary on the terminal; each image’s "
                               "line and the errors stay."),
     .set = turnOn<&TrimOptions::quiet>},
    {.name = "verbose",
     .shortName = "v",
     .help = QT_TRANSLATE_NOOP("CommandLine",
                               "Name the file written at the end of each trimmed image’s line."),
     .set = turnOn<&TrimOptions::verbose>},
};

// What the trim's options given together must keep to, by the options'
// long names, checked in this order once every value has been read.
struct Rule
{
    enum class Kind {
        Needs,    // option only with other
        Excludes, // option and other not together
    };
    const char* option;
    Kind kind;
    const char* other;
    const char* message;
};

const Rule kRules[] = {
    {"in-place", Rule::Kind::Excludes, "output",
     QT_TRANSLATE_NOOP("CommandLine", "--in-place and --output cannot be used together.")},
    {"suffix", Rule::Kind::Excludes, "in-place",
     QT_TRANSLATE_NOOP("CommandLine",
                       "--suffix and --in-place cannot be used together: --in-place keeps the "
                       "name.")},
    {"trash", Rule::Kind::Needs, "in-place",
     QT_TRANSLATE_NOOP("CommandLine", "--trash only works with --in-place.")},
    {"pad", Rule::Kind::Excludes, "lossless",
     QT_TRANSLATE_NOOP("CommandLine",
                       "--pad and --lossless cannot be used together: coded blocks cannot be "
                       "padded.")},
    {"pad-to", Rule::Kind::Excludes, "lossless",
     QT_TRANSLATE_NOOP("CommandLine",
                       "--pad-to and --lossless cannot be used together: coded blocks cannot be "
                       "padded.")},
    {"null", Rule::Kind::Needs, "files-from",
     QT_TRANSLATE_NOOP("CommandLine", "-0 only works with --files-from.")},
};

QString translated(const char* text)
{
    return QCoreApplication::translate("CommandLine", text);
}

bool isSet(const QCommandLineParser& parser, const char* name)
{
    return parser.isSet(QString::fromLatin1(name));
}

// Standard input holds one image, and its trimmed bytes are all standard
// output can hold: "-" comes alone, and the image goes nowhere else.
std::optional<QString> streamRules(TrimOptions& options)
{
    const bool streamIn = options.paths.contains(QStringLiteral("-"));
    const bool streamOut = options.destination == TrimOptions::Destination::Stream;
    if (!streamIn && !streamOut)
        return std::nullopt;
    if (!streamIn || options.paths.size() != 1 || options.filesFrom)
        return CommandLine::tr("- reads one image from standard input and comes alone, without "
                               "other PATHs or --files-from; --output - needs it.");
    if (options.destination == TrimOptions::Destination::Source ||
        options.destination == TrimOptions::Destination::Folder)
        return CommandLine::tr("- writes the trimmed image to standard output, not with "
                               "--in-place or --output DIR.");
    options.destination = TrimOptions::Destination::Stream;
    return std::nullopt;
}

void addOptions(QCommandLineParser& parser, const QCommandLineOption& trim)
{
    parser.addOption(trim);
    for (const Option& option : kOptions) {
        QStringList names{QString::fromLatin1(option.name)};
        if (option.shortName)
            names.prepend(QString::fromLatin1(option.shortName));
        if (option.valueName)
            parser.addOption(QCommandLineOption(names, translated(option.help),
                                                QString::fromLatin1(option.valueName)));
        else
            parser.addOption(QCommandLineOption(names, translated(option.help)));
    }
    parser.addPositionalArgument(QStringLiteral("PATH"),
                                 CommandLine::tr("Image files and folders of images."),
                                 QStringLiteral("PATH..."));
}

// Fills options from what was given; the first refusal or broken rule if
// something does not fit.
std::optional<QString> readTrimOptions(const QCommandLineParser& parser, TrimOptions& options)
{
    for (const Option& option : kOptions) {
        if (!isSet(parser, option.name))
            continue;
        const QString value =
            option.valueName ? parser.value(QString::fromLatin1(option.name)) : QString();
        if (!option.set(options, value))
            return translated(option.refusal).arg(value);
    }
    for (const Rule& rule : kRules) {
        const bool other = isSet(parser, rule.other);
        if (isSet(parser, rule.option) && (rule.kind == Rule::Kind::Needs ? !other : other))
            return translated(rule.message);
    }
    options.paths = parser.positionalArguments();
    if (options.paths.isEmpty() && !options.filesFrom)
        return CommandLine::tr("No PATH given: name the images or folders to trim.");
    return streamRules(options);
}

// The options Qt's application objects take out of the arguments of a
// window (QCoreApplication, QGuiApplication with its platform plugins, and
// QApplication), and the ones their manuals list for X11 and Windows: read
// before any of them exists, so that a usage error, --help and --version
// never need a display. Each is written with one dash or two. A value is
// the next argument, as far as there is one; the kJoined ones also take it
// after "=".
constexpr const char* kWindowSwitches[] = {
    "reverse", "widgetcount", "testability", "nograb", "dograb", "sync", "cmap",
};
constexpr const char* kWindowValued[] = {
    "platform",
    "platformpluginpath",
    "platformtheme",
    "plugin",
    "qwindowgeometry",
    "qwindowicon",
    "qwindowtitle",
    "session",
    "display",
    "geometry",
    "title",
    "icon",
    "name",
    "visual",
    "ncols",
    "fn",
    "font",
    "bg",
    "background",
    "fg",
    "foreground",
    "btn",
    "button",
    "im",
    "inputstyle",
    "style",
    "stylesheet",
    "qmljsdebugger",
};
constexpr const char* kWindowJoined[] = {
    "style", "stylesheet", "qmljsdebugger", "dialogs", "fontengine",
};

template <std::size_t kCount> bool names(const char* const (&table)[kCount], QStringView name)
{
    return std::any_of(std::begin(table), std::end(table),
                       [name](const char* each) { return name == QLatin1String(each); });
}

bool asksForTrim(const QStringList& arguments)
{
    for (const QString& argument : arguments.sliced(std::min<qsizetype>(1, arguments.size()))) {
        if (argument == QLatin1String("--"))
            break;
        if (argument == QLatin1String("--trim"))
            return true;
    }
    return false;
}

// The arguments without Qt's window options and their values, up to "--".
QStringList withoutWindowOptions(const QStringList& arguments)
{
    QStringList kept = arguments.first(std::min<qsizetype>(1, arguments.size()));
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--")) {
            kept << arguments.sliced(i);
            break;
        }
        if (!argument.startsWith(u'-')) {
            kept << argument;
            continue;
        }
        const QStringView name =
            QStringView(argument).sliced(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        if (const qsizetype equals = name.indexOf(u'='); equals >= 0) {
            if (!names(kWindowJoined, name.first(equals)))
                kept << argument;
        } else if (names(kWindowValued, name)) {
            ++i; // its value, when there is one
        } else if (!names(kWindowSwitches, name)) {
            kept << argument;
        }
    }
    return kept;
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(CommandLine::tr("Trims the empty margins off images."));
    // Qt's own help and version options, in Qt's words, but without
    // --help-all: the toolkit's options it would list are the window's, taken
    // out before this reading, and the trim reads none of them. -V, as other
    // tools write it, leaves -v to --verbose.
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help")},
        QCoreApplication::translate("QCommandLineParser", "Displays help on commandline options."));
    const QCommandLineOption version(
        {QStringLiteral("V"), QStringLiteral("version")},
        QCoreApplication::translate("QCommandLineParser", "Displays version information."));
    parser.addOption(help);
    parser.addOption(version);
    const QCommandLineOption trim(
        QStringLiteral("trim"),
        CommandLine::tr("Trim the images at PATH without opening the window."));
    addOptions(parser, trim);

    CommandLine line;
    const bool parsed =
        parser.parse(asksForTrim(arguments) ? arguments : withoutWindowOptions(arguments));
    line.helpText = helpTextNamed(parser);
    if (!parsed)
        return usageError(line, parser.errorText());
    if (parser.isSet(help)) {
        line.action = CommandLine::Action::ShowHelp;
        return line;
    }
    if (parser.isSet(version)) {
        line.action = CommandLine::Action::ShowVersion;
        return line;
    }
    if (!parser.isSet(trim)) {
        // The window has no use for the trim's options; saying so beats
        // opening it as if they had been read. Each is named by its long
        // name (-0 as --null).
        for (const Option& option : kOptions)
            if (isSet(parser, option.name))
                return usageError(line, CommandLine::tr("--%1 only works with --trim.")
                                            .arg(QString::fromLatin1(option.name)));
        line.action = CommandLine::Action::OpenWindow;
        line.options.paths = parser.positionalArguments();
        return line;
    }
    if (const std::optional<QString> error = readTrimOptions(parser, line.options))
        return usageError(line, *error);
    line.action = CommandLine::Action::Trim;
    return line;
}
