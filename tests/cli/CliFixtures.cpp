// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliFixtures.h"

#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "SystemFixtures.h"

#include <cerrno>
#include <map>
#include <pty.h>
#include <QDirIterator>
#include <QImageReader>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <sys/wait.h>
#include <unistd.h>

namespace CliFixtures {

namespace {

const QFileDevice::Permissions kOpenToAll(0x7755);

// The build tree may sit in a folder closed to others (a private home, a
// folder from mktemp -d), so another user runs a copy of the program from
// a folder open to all. The copy runs as it is: the program links the
// project's libraries statically and Qt from the system.
struct ProgramCopy
{
    std::optional<QTemporaryDir> folder;
    QString path;
    QString problem;
};

const ProgramCopy& programFor(uint user)
{
    static std::map<uint, ProgramCopy> copies;
    const auto [it, made] = copies.try_emplace(user);
    ProgramCopy& copy = it->second;
    if (!made)
        return copy;
    const QString root = SystemFixtures::tempRootFor(user);
    if (root.isEmpty()) {
        copy.problem = QStringLiteral("No temporary folder is open to user %1.").arg(user);
        return copy;
    }
    copy.folder.emplace(root + QStringLiteral("/trimlet-program-XXXXXX"));
    const QString path = copy.folder->filePath(QStringLiteral("trimlet"));
    if (!copy.folder->isValid() || !QFile::setPermissions(copy.folder->path(), kOpenToAll) ||
        !QFile::copy(QStringLiteral(TRIMLET_EXE), path) ||
        !QFile::setPermissions(path, kOpenToAll)) {
        copy.problem = QStringLiteral("Couldn’t copy the program into %1.").arg(root);
        return copy;
    }
    copy.path = path;
    return copy;
}

} // namespace

bool writeFramed(const QString& path, const FileType& type, QSize size, QRect art, QColor margin)
{
    return ImageFile::save(ImageFixtures::framed(size, art, margin), path, type).has_value();
}

QSize sizeOf(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    return image.isNull() ? QSize() : image.size();
}

QStringList listing(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        entries << base.relativeFilePath(path) + (it.fileInfo().isDir() ? "/" : "");
    }
    entries.sort();
    return entries;
}

namespace {

// Starts program and waits for it; a run that hangs or crashes has no exit
// code.
Run finished(QProcess& process, const QString& program, const QStringList& arguments,
             const QByteArray& input = {})
{
    process.start(program, arguments);
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    Run run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The environment, with the program's language that of locale whatever the
// desktop running the tests speaks.
QProcessEnvironment speaking(const QString& locale)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_MESSAGES"})
        environment.remove(QString::fromLatin1(name));
    for (const char* name : {"LANG", "LC_ALL"})
        environment.insert(QString::fromLatin1(name), locale);
    return environment;
}

} // namespace

Run trimlet(const QStringList& arguments, const QString& workingFolder, std::optional<uint> asUser,
            const QString& locale)
{
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    process.setProcessEnvironment(speaking(locale));
    if (asUser) {
        const uint user = *asUser;
        process.setChildProcessModifier([user] {
            if (::setgid(user) != 0 || ::setuid(user) != 0)
                ::_exit(99);
        });
    }
    return finished(process, asUser ? programFor(*asUser).path : QStringLiteral(TRIMLET_EXE),
                    arguments);
}

Run trimletWith(const QStringList& arguments, const QString& workingFolder, const Streams& streams)
{
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    process.setProcessEnvironment(speaking(QStringLiteral("C.UTF-8")));
    // Run in the child once QProcess has set up its own pipes.
    if (const int output = streams.output; output >= 0)
        process.setChildProcessModifier([output] {
            if (::dup2(output, STDOUT_FILENO) < 0)
                ::_exit(99);
        });
    return finished(process, QStringLiteral(TRIMLET_EXE), arguments, streams.input);
}

Run trimletOnTerminal(const QStringList& arguments, const QString& workingFolder)
{
    // Everything the child needs is made before the fork: after it, only
    // calls that are safe there.
    QList<QByteArray> words{QByteArrayLiteral(TRIMLET_EXE)};
    for (const QString& argument : arguments)
        words << argument.toUtf8();
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    QList<QByteArray> environment;
    const QProcessEnvironment speech = speaking(QStringLiteral("C.UTF-8"));
    for (const QString& name : speech.keys())
        environment << (name + u'=' + speech.value(name)).toUtf8();
    std::vector<char*> envp;
    for (QByteArray& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const QByteArray folder = QFile::encodeName(workingFolder);

    int terminal = -1;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0)
        return {};
    if (child == 0) {
        if (::chdir(folder.constData()) != 0)
            ::_exit(99);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(98);
    }
    QByteArray shown;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(terminal, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break; // EIO once the child and its terminal are gone
        shown.append(buffer, count);
    }
    ::close(terminal);
    int status = 0;
    Run run;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return run;
    run.exitCode = WEXITSTATUS(status);
    run.out = QString::fromUtf8(shown);
    return run;
}

QString cannotRunAs(uint user, const QString& workingFolder)
{
    const ProgramCopy& copy = programFor(user);
    if (!copy.problem.isEmpty())
        return copy.problem;
    // "/." so that the folder itself must let the user in, not only its parents.
    if (!SystemFixtures::reachableBy(workingFolder + QStringLiteral("/."), user))
        return QStringLiteral("User %1 cannot enter %2.").arg(user).arg(workingFolder);
    return {};
}

QJsonObject jsonOf(const QString& line)
{
    return QJsonDocument::fromJson(line.toUtf8()).object();
}

QRect rectOf(const QJsonObject& object)
{
    return object.isEmpty() ? QRect()
                            : QRect(object.value("x").toInt(), object.value("y").toInt(),
                                    object.value("width").toInt(), object.value("height").toInt());
}

QRect keptOf(const QJsonObject& object)
{
    return rectOf(object.value("kept").toObject());
}

} // namespace CliFixtures
