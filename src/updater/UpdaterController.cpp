// SPDX-License-Identifier: GPL-3.0-or-later
#include "updater/UpdaterController.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <QCoreApplication>
#include <QThread>

namespace {

std::atomic<UpdaterController*> made{nullptr};

std::mutex optionsLock;
std::optional<Updater::Options>& optionsForFirstUse()
{
    static std::optional<Updater::Options> options;
    return options;
}

Updater::Options takeOptions()
{
    const std::lock_guard lock(optionsLock);
    return optionsForFirstUse().value_or(UpdaterController::defaultOptions());
}

} // namespace

UpdaterController::UpdaterController() : m_controller(std::make_unique<Updater>(takeOptions()))
{
    // The updater runs on the application's event loop, whichever thread
    // made it.
    if (const QCoreApplication* app = QCoreApplication::instance();
        app && app->thread() != QThread::currentThread())
        m_controller->moveToThread(app->thread());
    made.store(this);
}

UpdaterController& UpdaterController::shared()
{
    // Made once even when two threads ask at the same time. Never deleted:
    // a static object ends after the application object, and deleting the
    // updater's window and network objects then would crash.
    static UpdaterController* const instance = new UpdaterController;
    return *instance;
}

UpdaterController* UpdaterController::existing()
{
    return made.load();
}

Updater::Options UpdaterController::defaultOptions()
{
    Updater::Options options;
    options.feed = QUrl(QStringLiteral(TRIMLET_UPDATE_FEED_URL));
    options.running = QVersionNumber::fromString(QStringLiteral(TRIMLET_VERSION));
    return options;
}

void UpdaterController::setOptionsForFirstUse(const Updater::Options& options)
{
    const std::lock_guard lock(optionsLock);
    optionsForFirstUse() = options;
}
