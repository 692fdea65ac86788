// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/DescriptorOutput.h"
#include "cli/MessageFilter.h"
#include "cli/StderrDiversion.h"
#include "cli/TerminalQuotes.h"
#include "cli/TrimCommand.h"
#include "cli/TrimOptions.h"
#include "filesystem/NativePath.h"
#include "model/CropModel.h"
#include "model/MemoryBudget.h"
#include "shell/AppIdentity.h"
#include "shell/Launch.h"
#include "shell/MainWindow.h"
#include "shell/SingleInstance.h"
#include "shell/Translation.h"
#include "ui/ContentView.h"

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <langinfo.h>
#include <optional>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <unistd.h>

namespace {

// A path that is not UTF-8 keeps its bytes (see NativePath) rather than
// turning into the name of another file.
QStringList argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << NativePath::fromBytes(argv[i]);
    return arguments;
}

// A full disk took the output: a script must not take the run for a
// success. At least 1, whatever status said. A reader that went away wanted
// no more: the run ends without a word, as SIGPIPE would have ended it.
int checkedOutput(int status, QTextStream& out, QTextStream& err)
{
    out.flush();
    if (out.status() == QTextStream::Ok)
        return status;
    if (DescriptorOutput::readerGoneFrom(out.device()))
        return kReaderGoneStatus;
    QString reason = out.device()->errorString();
    if (!reason.isEmpty())
        reason[0] = reason[0].toLower();
    err << CommandLine::tr("trimlet: Couldn’t write to standard output: %1.").arg(reason)
        << Qt::endl;
    return std::max(status, 1);
}

// Only the trim's own lines reach the terminal, whatever the decoders say.
int runQuietTrim(TrimOptions options, QTextStream& out)
{
    const StderrDiversion diversion;
    MessageFilter::sendCriticalTo(diversion.terminal());
    QTextStream err(diversion.terminal());
    // Where the progress line may go: a terminal, never a pipe or a file.
    options.terminal = ::isatty(::fileno(diversion.terminal())) == 1;
    const int status = checkedOutput(runTrim(options, out, err), out, err);
    err.flush();
    MessageFilter::sendCriticalTo(nullptr);
    return status;
}

// Everything that needs no display: the trim, help, version and errors.
int runHeadless(const CommandLine& command)
{
    // A closed pipe must not end the process before the writes under way
    // are finished: the write that fails says so instead.
    std::signal(SIGPIPE, SIG_IGN);
    DescriptorOutput output(STDOUT_FILENO);
    QTextStream out(&output);
    QTextStream err(stderr);
    switch (command.action) {
    case CommandLine::Action::Trim:
        return runQuietTrim(command.options, out);
    case CommandLine::Action::ShowHelp:
        out << command.helpText;
        return checkedOutput(0, out, err);
    case CommandLine::Action::ShowVersion:
        out << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion()
            << Qt::endl;
        return checkedOutput(0, out, err);
    case CommandLine::Action::UsageError:
        err << "trimlet: " << command.error << '\n'
            << command.helpText.section(QLatin1Char('\n'), 0, 0) << '\n'
            << CommandLine::tr("Run “trimlet --help” for the options.") << Qt::endl;
        return 2;
    case CommandLine::Action::OpenWindow:
        // Asked for with nothing to show it on, where Qt would abort with
        // advice to reinstall: say what is missing instead.
        err << CommandLine::tr("trimlet: There is no display to show the window on; "
                               "“trimlet --trim PATH...” trims without one.")
            << Qt::endl;
        return 2;
    }
    return 2;
}

bool hasDisplay()
{
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
           qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

void describeApplication()
{
    QCoreApplication::setApplicationName(appName());
    QCoreApplication::setApplicationVersion(QStringLiteral(TRIMLET_VERSION));
}

// The window, with the files and folders named on the command line opened
// as one drop.
int runWindow(int argc, char** argv, const QStringList& given)
{
    // Read before Qt's X11 platform takes it for the window of its own.
    const QString startupId = qEnvironmentVariable("DESKTOP_STARTUP_ID");
    SingleInstance::keepToTheUsersBus();
    QApplication app(argc, argv);
    // What the window starts (a browser for Help) is no part of this launch.
    qunsetenv("DESKTOP_STARTUP_ID");
    describeApplication();
    applyAppIdentity();
    const Translations translations;

    QStringList paths;
    for (const QString& path : given)
        paths << QDir::current().absoluteFilePath(path);
    int status = 0;
    {
        // A window that runs already takes these files instead.
        SingleInstance instance(appId());
        const SingleInstance::Role role =
            instance.claim({paths, qEnvironmentVariable("XDG_ACTIVATION_TOKEN"), startupId});
        if (role == SingleInstance::Role::HandedOver)
            return 0;

        MainWindow window;
        launch(window);
        if (role == SingleInstance::Role::Primary)
            serveLaunches(window, instance);
        if (!paths.isEmpty())
            window.contentView()->model()->open(paths);
        status = app.exec();
    } // a save under way finishes its file here; the name goes with it
    // Reads still inside a codec are not waited for: the process ends now,
    // rather than tear down the application object and the libraries'
    // statics under them.
    std::fflush(nullptr);
    ::_exit(status);
}

} // namespace

int main(int argc, char** argv)
{
    MemoryBudget::returnFreedMemoryPromptly();
    MessageFilter::install();
    // The terminal's character set, before the application object sets a
    // UTF-8 locale in its place.
    const char* locale = std::setlocale(LC_CTYPE, "");
    const bool plain = locale && TerminalQuotes::plainFor(locale, ::nl_langinfo(CODESET));
    // Read before any application object exists, Qt's own options known
    // to the reading: only the window needs a display.
    const CommandLine command = parseCommandLine(argumentsOf(argc, argv));
    if (command.action == CommandLine::Action::OpenWindow && hasDisplay())
        return runWindow(argc, argv, command.options.paths);

    QCoreApplication app(argc, argv);
    describeApplication();
    // The trim's report counts files in sentences of its own language too.
    const Translations translations;
    std::optional<TerminalQuotes::PlainTranslator> plainQuotes;
    if (plain) {
        plainQuotes.emplace(translations.installed());
        QCoreApplication::installTranslator(&*plainQuotes);
    }
    // Read again, for the help and the errors in the user's language: the
    // first reading had no texts to take them from.
    return runHeadless(parseCommandLine(argumentsOf(argc, argv)));
}
