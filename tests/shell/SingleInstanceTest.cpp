// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApplicationBusObject.h"
#include "CliFixtures.h"
#include "shell/AppIdentity.h"
#include "StartupListener.h"
#include "TestRunner.h"

#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

namespace {

constexpr int kPatienceMs = 30000;

// A desktop session of the tests' own: a runtime folder and, when asked
// for, a private session bus, so no window of the user's ever hears the
// tests' launches.
class Session
{
public:
    explicit Session(bool withBus)
    {
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_environment.insert(QStringLiteral("TRIMLET_PRINT_QUEUE"), QStringLiteral("1"));
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        // No bus at this address: the launches find none.
        m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                             QStringLiteral("unix:path=") + m_runtime.filePath("no-bus"));
        if (withBus)
            startBus({QStringLiteral("--session")});
    }

    ~Session()
    {
        for (const std::unique_ptr<QProcess>& process : m_launches) {
            process->kill();
            process->waitForFinished(5000);
        }
        if (m_bus.state() != QProcess::NotRunning) {
            m_bus.kill();
            m_bus.waitForFinished(5000);
        }
    }

    QString runtimeFolder() const { return m_runtime.path(); }
    QProcessEnvironment environment() const { return m_environment; }

    // A private bus as configured: what it starts has the session's
    // environment.
    void startBus(const QStringList& arguments)
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            m_problem = QStringLiteral("dbus-daemon is not installed (package dbus-daemon).");
            return;
        }
        QProcessEnvironment environment = m_environment;
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_bus.setProcessEnvironment(environment);
        m_bus.setStandardErrorFile(QProcess::nullDevice());
        m_bus.start(daemon,
                    QStringList{QStringLiteral("--nofork"), QStringLiteral("--print-address=1")} +
                        arguments);
        QByteArray address;
        while (!address.contains('\n') && m_bus.waitForReadyRead(10000))
            address += m_bus.readAllStandardOutput();
        if (!address.contains('\n')) {
            m_problem = QStringLiteral("The private session bus did not start.");
            return;
        }
        m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                             QString::fromUtf8(address.trimmed()));
    }

    // The launches show their windows on this X server.
    void useDisplay(const QString& display)
    {
        m_environment.insert(QStringLiteral("DISPLAY"), display);
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }

    // As a session without a bus has it: no address at all, and a home of
    // the session's own, where an autolaunched bus would leave its address.
    void leaveBusUnnamed()
    {
        m_environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_environment.insert(QStringLiteral("HOME"), m_runtime.filePath(QStringLiteral("home")));
        QDir().mkpath(m_runtime.filePath(QStringLiteral("home")));
    }

    // Why the session could not be made, or empty.
    QString problem() const { return m_problem; }

    // Starts the program's window with arguments in folder; the session
    // ends it with the test.
    QProcess& launch(const QStringList& arguments, const QString& folder,
                     const QProcessEnvironment& extra = {})
    {
        auto& process = *m_launches.emplace_back(std::make_unique<QProcess>());
        QProcessEnvironment environment = m_environment;
        for (const QString& name : extra.keys())
            environment.insert(name, extra.value(name));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder);
        process.start(QStringLiteral(TRIMLET_EXE), arguments);
        return process;
    }

private:
    QTemporaryDir m_runtime;
    QProcessEnvironment m_environment;
    QProcess m_bus;
    QString m_problem;
    std::vector<std::unique_ptr<QProcess>> m_launches;
};

// The window's queue as it last printed it, the active path marked with a
// star, once it satisfies done (or the last one seen when it never does).
QStringList printedQueue(QProcess& window, const std::function<bool(const QStringList&)>& done)
{
    static const QByteArray prefix = "queue: ";
    QStringList queue;
    QDeadlineTimer patience(kPatienceMs);
    while (!done(queue) && !patience.hasExpired()) {
        if (!window.canReadLine() && !window.waitForReadyRead(500))
            continue;
        while (window.canReadLine() && !done(queue)) {
            const QByteArray line = window.readLine().chopped(1);
            if (line.startsWith(prefix))
                queue = QString::fromUtf8(line.mid(prefix.size())).split(QLatin1Char('\t'));
        }
    }
    return queue;
}

// The paths of the queue, unmarked, once it shows at least count items.
QStringList queueOf(QProcess& window, qsizetype count)
{
    QStringList queue =
        printedQueue(window, [count](const QStringList& paths) { return paths.size() >= count; });
    for (QString& path : queue) {
        if (path.startsWith(QLatin1Char('*')))
            path.remove(0, 1);
    }
    return queue;
}

QProcessEnvironment startupId(const QString& id)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), id);
    return environment;
}

// The bus daemons (and their launchers) that run with this session's
// runtime folder in their environment: the ones its launches started.
QList<qint64> busesStartedIn(const QString& runtimeFolder)
{
    const QByteArray marker = "XDG_RUNTIME_DIR=" + QFile::encodeName(runtimeFolder);
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        QFile comm(QStringLiteral("/proc/%1/comm").arg(entry));
        QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
        if (!isNumber || !comm.open(QIODevice::ReadOnly) || !environ.open(QIODevice::ReadOnly))
            continue;
        const QByteArray name = comm.readAll().trimmed();
        if ((name == "dbus-daemon" || name == "dbus-launch") &&
            environ.readAll().split('\0').contains(marker))
            found << pid;
    }
    return found;
}

// A bus whose only service is the one in the service file as built, with
// the program it names the one built; nothing when the file names another.
bool writeBusConfig(const QString& folder)
{
    QFile built(QStringLiteral(TRIMLET_SERVICE_FILE));
    if (!built.open(QIODevice::ReadOnly))
        return false;
    QString service = QString::fromUtf8(built.readAll());
    static const QRegularExpression exec(QStringLiteral("^Exec=(/\\S*/trimlet)$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch program = exec.match(service);
    if (!service.contains(QStringLiteral("\nName=") + appId() + u'\n') || !program.hasMatch())
        return false;
    service.replace(program.capturedStart(1), program.capturedLength(1),
                    QStringLiteral(TRIMLET_EXE));
    const QString config = QStringLiteral("<busconfig>\n"
                                          "  <type>session</type>\n"
                                          "  <listen>unix:dir=%1</listen>\n"
                                          "  <servicedir>%1/services</servicedir>\n"
                                          "  <policy context='default'>\n"
                                          "    <allow send_destination='*' eavesdrop='true'/>\n"
                                          "    <allow eavesdrop='true'/>\n"
                                          "    <allow own='*'/>\n"
                                          "  </policy>\n"
                                          "</busconfig>\n")
                               .arg(folder);
    QFile serviceFile(folder + QStringLiteral("/services/") + appId() + QStringLiteral(".service"));
    QFile configFile(folder + QStringLiteral("/bus.conf"));
    return QDir(folder).mkpath(QStringLiteral("services")) &&
           serviceFile.open(QIODevice::WriteOnly) && serviceFile.write(service.toUtf8()) > 0 &&
           configFile.open(QIODevice::WriteOnly) && configFile.write(config.toUtf8()) > 0;
}

bool endsWell(QProcess& launch)
{
    return launch.waitForFinished(kPatienceMs) && launch.exitStatus() == QProcess::NormalExit &&
           launch.exitCode() == 0;
}

bool writeImage(const QString& path)
{
    return QDir().mkpath(QFileInfo(path).path()) &&
           CliFixtures::writeFramed(path, FileType::png(), {50, 40}, {5, 6, 20, 10});
}

} // namespace

// Each launch is a real program, as the desktop starts it, offscreen.
class SingleInstanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        folder.emplace();
        QVERIFY(folder->isValid());
    }

    void cleanup() { folder.reset(); }

    void withBusOrSocket_data()
    {
        QTest::addColumn<bool>("bus");
        QTest::newRow("session bus") << true;
        QTest::newRow("local socket, no bus") << false;
    }

    // The second launch's files, relative to its own working folder, join
    // the first window's queue after its own, in order; the launch ends.
    void secondLaunchHandsItsFilesOver_data() { withBusOrSocket_data(); }
    void secondLaunchHandsItsFilesOver()
    {
        QFETCH(bool, bus);
        Session session(bus);
        if (!session.problem().isEmpty())
            QSKIP(qPrintable(session.problem()));
        for (const char* name : {"first/a.png", "second/b.png", "second/sub/c.png"})
            QVERIFY(writeImage(path(name)));

        QProcess& first = session.launch({QStringLiteral("a.png")}, path("first"));
        QCOMPARE(queueOf(first, 1), QStringList{path("first/a.png")});

        QProcess& second =
            session.launch({QStringLiteral("b.png"), QStringLiteral("sub/c.png")}, path("second"));
        QVERIFY2(endsWell(second), second.readAllStandardError().constData());
        // It never made a window of its own.
        QCOMPARE(second.readAllStandardOutput(), QByteArray());
        // The first file handed over is the one shown.
        const QStringList expected{path("first/a.png"), "*" + path("second/b.png"),
                                   path("second/sub/c.png")};
        QCOMPARE(printedQueue(first, [&](const QStringList& queue) { return queue == expected; }),
                 expected);

        // A launch without files only brings the window forward.
        QProcess& third = session.launch({}, path("second"));
        QVERIFY(endsWell(third));
        QCOMPARE(first.state(), QProcess::Running);
    }

    // However the launches fall, one of them keeps a window and it gets
    // every file.
    void simultaneousLaunchesEndWithOnePrimary_data() { withBusOrSocket_data(); }
    void simultaneousLaunchesEndWithOnePrimary()
    {
        QFETCH(bool, bus);
        Session session(bus);
        if (!session.problem().isEmpty())
            QSKIP(qPrintable(session.problem()));
        QStringList files;
        std::vector<QProcess*> launches;
        for (int i = 0; i < 4; ++i) {
            files << path(QStringLiteral("%1.png").arg(i));
            QVERIFY(writeImage(files.last()));
        }
        for (const QString& file : std::as_const(files))
            launches.push_back(&session.launch({file}, folder->path()));

        // All but one end, each having handed its file over.
        QDeadlineTimer patience(kPatienceMs);
        qsizetype ended = 0;
        while (ended < qsizetype(launches.size()) - 1 && !patience.hasExpired()) {
            ended = 0;
            for (QProcess* launch : launches)
                ended += launch->state() == QProcess::NotRunning || launch->waitForFinished(50);
        }
        QProcess* primary = nullptr;
        for (QProcess* launch : launches) {
            if (launch->state() == QProcess::NotRunning) {
                QCOMPARE(launch->exitStatus(), QProcess::NormalExit);
                QCOMPARE(launch->exitCode(), 0);
            } else {
                QVERIFY2(!primary, "two launches kept a window");
                primary = launch;
            }
        }
        QVERIFY(primary);
        QStringList queue = queueOf(*primary, files.size());
        queue.sort();
        QCOMPARE(queue, files);
    }

    // A window that was killed leaves its socket behind; the next launch
    // takes its place and serves the launches after it.
    void staleSocketIsReplaced()
    {
        Session session(false);
        QVERIFY(writeImage(path("a.png")));
        QVERIFY(writeImage(path("b.png")));
        const QString socket = session.runtimeFolder() + u'/' + appId() + QStringLiteral("/socket");
        QProcess& killed = session.launch({}, folder->path());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), kPatienceMs);
        killed.kill();
        QVERIFY(killed.waitForFinished());
        QVERIFY(QFileInfo::exists(socket));

        QProcess& next = session.launch({QStringLiteral("a.png")}, folder->path());
        QCOMPARE(queueOf(next, 1), QStringList{path("a.png")});
        QProcess& last = session.launch({QStringLiteral("b.png")}, folder->path());
        QVERIFY(endsWell(last));
        QCOMPARE(queueOf(next, 2), (QStringList{path("a.png"), path("b.png")}));
    }

    // The trim of the command line runs by itself beside a window.
    void trimNeverJoinsTheWindow_data() { withBusOrSocket_data(); }
    void trimNeverJoinsTheWindow()
    {
        QFETCH(bool, bus);
        Session session(bus);
        if (!session.problem().isEmpty())
            QSKIP(qPrintable(session.problem()));
        QVERIFY(writeImage(path("a.png")));
        QProcess& window = session.launch({QStringLiteral("a.png")}, folder->path());
        QCOMPARE(queueOf(window, 1), QStringList{path("a.png")});
        QProcess& trim = session.launch(
            {QStringLiteral("--trim"), QStringLiteral("--dry-run"), QStringLiteral("a.png")},
            folder->path());
        QVERIFY(endsWell(trim));
        QCOMPARE(trim.readAllStandardOutput(), QByteArray("a.png: 50x40 -> 20x10+5+6\n"));
    }

    // A launcher on X11 gives each launch a startup id and shows it as
    // starting until the window ends it. The first launch's window ends its
    // own; a later launch hands its id over, and the running window comes
    // forward with the time in it and ends that one too.
    void launchesEndTheirStartupNotification_data() { withBusOrSocket_data(); }
    void launchesEndTheirStartupNotification()
    {
        QFETCH(bool, bus);
        Session session(bus);
        if (!session.problem().isEmpty())
            QSKIP(qPrintable(session.problem()));
        StartupListener listener;
        if (!listener.problem().isEmpty())
            QSKIP(qPrintable(listener.problem()));
        session.useDisplay(listener.display());
        QVERIFY(writeImage(path("a.png")));
        QVERIFY(writeImage(path("b.png")));

        QProcess& first = session.launch({QStringLiteral("a.png")}, folder->path(),
                                         startupId(QStringLiteral("first-launch_TIME1000")));
        QCOMPARE(queueOf(first, 1), QStringList{path("a.png")});
        QVERIFY(listener.waitForMessage("remove: ID=first-launch_TIME1000", kPatienceMs));

        QProcess& second = session.launch({QStringLiteral("b.png")}, folder->path(),
                                          startupId(QStringLiteral("second-launch_TIME4242")));
        QVERIFY2(endsWell(second), second.readAllStandardError().constData());
        QCOMPARE(queueOf(first, 2), (QStringList{path("a.png"), path("b.png")}));
        QVERIFY(listener.waitForActivation(4242, kPatienceMs));
        QVERIFY(listener.waitForMessage("remove: ID=second-launch_TIME4242", kPatienceMs));
    }

    // Without a bus address libdbus would start a bus daemon of its own,
    // which outlives the window; the launches meet on the socket instead.
    void noBusAddressStartsNoBus()
    {
        Session session(false);
        session.leaveBusUnnamed();
        // Such a bus is started only for an X display.
        StartupListener listener;
        if (!listener.problem().isEmpty())
            QSKIP(qPrintable(listener.problem()));
        session.useDisplay(listener.display());
        QVERIFY(writeImage(path("a.png")));
        QVERIFY(writeImage(path("b.png")));

        QProcess& first = session.launch({QStringLiteral("a.png")}, folder->path());
        QCOMPARE(queueOf(first, 1), QStringList{path("a.png")});
        QProcess& second = session.launch({QStringLiteral("b.png")}, folder->path());
        QVERIFY2(endsWell(second), second.readAllStandardError().constData());
        QCOMPARE(queueOf(first, 2), (QStringList{path("a.png"), path("b.png")}));

        const QList<qint64> buses = busesStartedIn(session.runtimeFolder());
        for (const qint64 pid : buses)
            ::kill(static_cast<pid_t>(pid), SIGTERM);
        QCOMPARE(buses, QList<qint64>());
        QVERIFY(QFileInfo::exists(session.runtimeFolder() + u'/' + appId() +
                                  QStringLiteral("/socket")));
    }

    // The desktop entry is DBusActivatable: the desktop calls the name on
    // the bus, which starts the program its service file names; that takes
    // the name and answers the call.
    void busStartsTheWindowForACall()
    {
        const QString gdbus = QStandardPaths::findExecutable(QStringLiteral("gdbus"));
        if (gdbus.isEmpty())
            QSKIP("gdbus is not installed (package libglib2.0-bin).");
        Session session(false);
        QVERIFY(writeBusConfig(folder->path()));
        session.startBus({QStringLiteral("--config-file=") + path("bus.conf")});
        if (!session.problem().isEmpty())
            QSKIP(qPrintable(session.problem()));

        QProcess call;
        call.setProcessEnvironment(session.environment());
        call.start(gdbus,
                   {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                    appId(), QStringLiteral("--object-path"),
                    ApplicationBusObject::pathFor(appId()), QStringLiteral("--method"),
                    QStringLiteral("org.freedesktop.Application.Activate"), QStringLiteral("{}")});
        QVERIFY(call.waitForFinished(kPatienceMs));
        QVERIFY2(call.exitCode() == 0, call.readAllStandardError().constData());

        const QString address =
            session.environment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("activation"));
        const QDBusReply<uint> pid = bus.interface()->servicePid(appId());
        QVERIFY(pid.isValid());
        const QString program =
            QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid.value())).canonicalFilePath();
        ::kill(static_cast<pid_t>(pid.value()), SIGTERM);
        QCOMPARE(program, QFileInfo(QStringLiteral(TRIMLET_EXE)).canonicalFilePath());
        QTRY_VERIFY_WITH_TIMEOUT(!bus.interface()->isServiceRegistered(appId()).value(),
                                 kPatienceMs);
        QDBusConnection::disconnectFromBus(QStringLiteral("activation"));
    }

private:
    QString path(const QString& name) const { return folder->filePath(name); }
    QString path(const char* name) const { return path(QString::fromUtf8(name)); }

    std::optional<QTemporaryDir> folder;
};

TRIMLET_TEST(SingleInstanceTest)
#include "SingleInstanceTest.moc"
