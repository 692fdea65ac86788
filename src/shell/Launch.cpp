// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Launch.h"

#include "model/CropModel.h"
#include "shell/MainWindow.h"
#include "shell/SingleInstance.h"
#include "StartupNotification.h"
#include "ui/ContentView.h"
#include "updater/UpdaterController.h"

#include <QGuiApplication>
#include <QTextStream>
#include <QWindow>

void launch(MainWindow& window)
{
    window.show();
    window.raise();
    window.activateWindow();
    // Makes the updater, which starts checking on its own schedule.
    if (window.features().updater)
        static_cast<void>(UpdaterController::shared());
}

void serveLaunches(MainWindow& window, SingleInstance& instance)
{
    CropModel* model = window.contentView()->model();
    QObject::connect(&instance, &SingleInstance::requested, &window,
                     [&window, model](const LaunchRequest& request) {
                         if (!request.paths.isEmpty())
                             model->openAndShow(request.paths);
                         // Qt's Wayland shell hands this token to the
                         // compositor with the next activation.
                         if (!request.activationToken.isEmpty() &&
                             QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
                             qputenv("XDG_ACTIVATION_TOKEN", request.activationToken.toUtf8());
                         window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
                         window.show();
                         window.raise();
                         window.activateWindow();
                         if (QWindow* handle = window.windowHandle())
                             finishStartup(*handle, request.startupId);
                     });
    // For the tests of the hand-over, which see the queue from outside: its
    // paths, the active one marked with a star.
    if (qEnvironmentVariableIsSet("TRIMLET_PRINT_QUEUE")) {
        const auto print = [model] {
            QStringList paths;
            for (const CropModel::Item& item : model->items())
                paths << (item.id == model->activeID() ? QStringLiteral("*") : QString()) +
                             item.path;
            QTextStream(stdout) << "queue: " << paths.join(QLatin1Char('\t')) << Qt::endl;
        };
        QObject::connect(model, &CropModel::itemsChanged, &window, print);
        QObject::connect(model, &CropModel::activeIDChanged, &window, print);
    }
}
