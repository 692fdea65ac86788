#include "MemoryBudget.h"
#include "MessageFilter.h"
#include "NativePath.h"
#include "StderrDiversion.h"
#include "TrimCommand.h"
#include "TrimOptions.h"

#include <cstdio>
#include <QCoreApplication>
#include <QTextStream>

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

// Only the trim's own lines reach the terminal, whatever the decoders say.
int runQuietTrim(const TrimOptions& options, QTextStream& out)
{
    const StderrDiversion diversion;
    MessageFilter::sendCriticalTo(diversion.terminal());
    QTextStream err(diversion.terminal());
    const int status = runTrim(options, out, err);
    err.flush();
    MessageFilter::sendCriticalTo(nullptr);
    return status;
}

// Everything that needs no display: the trim, help, version and errors.
int runHeadless(const CommandLine& command)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    switch (command.action) {
    case CommandLine::Action::Trim:
        return runQuietTrim(command.options, out);
    case CommandLine::Action::ShowHelp:
        out << command.helpText;
        return 0;
    case CommandLine::Action::ShowVersion:
        out << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion()
            << Qt::endl;
        return 0;
    case CommandLine::Action::UsageError:
        err << "trimlet: " << command.error << '\n'
            << command.helpText.section(QLatin1Char('\n'), 0, 0) << '\n'
            << CommandLine::tr("Run “trimlet --help” for the options.") << Qt::endl;
        return 2;
    case CommandLine::Action::NoMode:
        break;
    }
    // Until the window exists, starting without a mode only shows the usage.
    err << command.helpText;
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    MemoryBudget::returnFreedMemoryPromptly();
    MessageFilter::install();
    // Read before the application object exists: the window, once there,
    // needs a different one.
    const CommandLine command = parseCommandLine(argumentsOf(argc, argv));

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Trimlet"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TRIMLET_VERSION));
    return runHeadless(command);
}
