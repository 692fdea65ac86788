// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TrimOptions.h"

#include <optional>
#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// The parser names the program by the path it was started with, or not at
// all before the application object exists; the usage shows the command's
// own name however it was reached. The exit statuses and the address for
// bug reports follow the options; the manual page and the shell completions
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
            CommandLine::tr("A file was skipped, a write failed or no image was found.") + u'\n';
    text += QStringLiteral("  2  ") +
            CommandLine::tr("The command line was not understood, or its output folder or list "
                            "is unusable.") +
            u'\n';
    text += u'\n' +
            CommandLine::tr("Report bugs at %1").arg(QStringLiteral(TRIMLET_BUG_REPORT_URL)) +
            u'\n';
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

std::optional<int> marginFrom(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

std::optional<CropEngine::Background> backgroundFrom(const QString& text)
{
    if (text == QLatin1String("white"))
        return CropEngine::Background::white();
    if (text == QLatin1String("auto"))
        return CropEngine::Background::automatic();
    return CropEngine::Background::fromHex(text);
}

CommandLine usageError(CommandLine line, const QString& error)
{
    line.action = CommandLine::Action::UsageError;
    line.error = error;
    return line;
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(CommandLine::tr("Trims the empty margins off images."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption trim(
        QStringLiteral("trim"),
        CommandLine::tr("Trim the images at PATH without opening the window."));
    const QCommandLineOption tolerance(
        QStringLiteral("tolerance"),
        CommandLine::tr(
            "How far from empty a pixel must be to count as artwork, 0 to 100 (default 25)."),
        QStringLiteral("N"), QStringLiteral("25"));
    const QCommandLineOption margin(
        QStringLiteral("margin"),
        CommandLine::tr("Keep N pixels around the artwork on every side, as far as the image "
                        "reaches (default 0)."),
        QStringLiteral("N"));
    const QCommandLineOption background(
        QStringLiteral("background"),
        CommandLine::tr("What counts as empty besides transparency: white, auto (the colour the "
                        "corners agree on) or a colour as #RRGGBB (default white)."),
        QStringLiteral("COLOUR"));
    const QCommandLineOption lossless(
        QStringLiteral("lossless"),
        CommandLine::tr("Crop JPEG files without coding them again, so no kept pixel changes; "
                        "their left and top edges then stay on the file’s 8- or 16-pixel grid."));
    const QCommandLineOption inPlace(QStringLiteral("in-place"),
                                     CommandLine::tr("Write each trimmed image over its source."));
    const QCommandLineOption trash(
        QStringLiteral("trash"),
        CommandLine::tr("With --in-place: keep each source in the trash before replacing it; a "
                        "source that can't be kept is left as it is."));
    const QCommandLineOption output(
        QStringLiteral("output"),
        CommandLine::tr(
            "Write the trimmed images into the existing folder DIR instead of next to their "
            "sources."),
        QStringLiteral("DIR"));
    const QCommandLineOption dryRun(
        QStringLiteral("dry-run"), CommandLine::tr("Report what would be trimmed; write nothing."));
    const QCommandLineOption overwrite(
        QStringLiteral("overwrite"),
        CommandLine::tr(
            "Replace files already at the new names (never symbolic links); without it they are "
            "left alone."));
    const QCommandLineOption json(
        QStringLiteral("json"),
        CommandLine::tr(
            "Report each image as one JSON object per line instead of the text lines."));
    const QCommandLineOption filesFrom(
        QStringLiteral("files-from"),
        CommandLine::tr(
            "Also trim the paths listed in FILE, one a line; a FILE of - is standard input."),
        QStringLiteral("FILE"));
    const QCommandLineOption nul(
        {QStringLiteral("0"), QStringLiteral("null")},
        CommandLine::tr("With --files-from: the names in the list end with a NUL byte, not a "
                        "new line, as find -print0 writes them."));
    const QCommandLineOption recursive(
        QStringLiteral("recursive"),
        CommandLine::tr("Trim the images in the folders inside each folder too, at every "
                        "depth; links to folders found there are not followed."));
    parser.addOptions({trim, tolerance, margin, background, lossless, inPlace, trash, output,
                       overwrite, dryRun, json});
    parser.addOptions({filesFrom, nul, recursive});
    parser.addPositionalArgument(QStringLiteral("PATH"),
                                 CommandLine::tr("Image files and folders of images."),
                                 QStringLiteral("PATH..."));

    CommandLine line;
    const bool parsed = parser.parse(arguments);
    line.helpText = helpTextNamed(parser);
    if (!parsed)
        return usageError(line, parser.errorText());
    // --help-all would add Qt's own options, which this mode does not read.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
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
        for (const QCommandLineOption& option :
             {tolerance, margin, background, lossless, inPlace, trash, output, overwrite, dryRun,
              json, filesFrom, nul, recursive})
            if (parser.isSet(option))
                return usageError(
                    line,
                    CommandLine::tr("--%1 only works with --trim.").arg(option.names().last()));
        line.action = CommandLine::Action::OpenWindow;
        line.options.paths = parser.positionalArguments();
        return line;
    }

    TrimOptions& options = line.options;
    const auto value = toleranceFrom(parser.value(tolerance));
    if (!value)
        return usageError(line,
                          CommandLine::tr("The tolerance must be a number from 0 to 100, not “%1”.")
                              .arg(parser.value(tolerance)));
    options.tolerance = *value;
    if (parser.isSet(margin)) {
        options.margin = marginFrom(parser.value(margin));
        if (!options.margin)
            return usageError(
                line, CommandLine::tr("The margin must be a whole number of pixels, 0 or more, "
                                      "not “%1”.")
                          .arg(parser.value(margin)));
    }
    if (parser.isSet(background)) {
        options.background = backgroundFrom(parser.value(background));
        if (!options.background)
            return usageError(line, CommandLine::tr("The background must be white, auto or a "
                                                    "colour as #RRGGBB, not “%1”.")
                                        .arg(parser.value(background)));
    }
    options.lossless = parser.isSet(lossless);
    if (parser.isSet(inPlace) && parser.isSet(output))
        return usageError(line,
                          CommandLine::tr("--in-place and --output cannot be used together."));
    if (parser.isSet(trash) && !parser.isSet(inPlace))
        return usageError(line, CommandLine::tr("--trash only works with --in-place."));
    if (parser.isSet(inPlace))
        options.destination = TrimOptions::Destination::Source;
    options.trash = parser.isSet(trash);
    if (parser.isSet(output)) {
        options.destination = TrimOptions::Destination::Folder;
        options.outputFolder = parser.value(output);
    }
    options.dryRun = parser.isSet(dryRun);
    options.overwrite = parser.isSet(overwrite);
    options.json = parser.isSet(json);
    if (parser.isSet(nul) && !parser.isSet(filesFrom))
        return usageError(line, CommandLine::tr("-0 only works with --files-from."));
    if (parser.isSet(filesFrom))
        options.filesFrom = parser.value(filesFrom);
    options.nulSeparated = parser.isSet(nul);
    options.recursive = parser.isSet(recursive);
    options.paths = parser.positionalArguments();
    if (options.paths.isEmpty() && !parser.isSet(filesFrom))
        return usageError(line,
                          CommandLine::tr("No PATH given: name the images or folders to trim."));
    line.action = CommandLine::Action::Trim;
    return line;
}
