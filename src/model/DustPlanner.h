// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/CropEngine.h"
#include "filesystem/FileIdentity.h"
#include "trim/TrimPlan.h"

#include <optional>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QThreadPool>
#include <QUuid>

// Plans the active item's trim where specks are ignored, on a worker of its
// own: which pixels make up a speck changes with the tolerance, so a step
// reads pixels (a few milliseconds at 24 megapixels, see the specks
// benchmark), too long for the main thread while the slider moves. The level
// map is made once per image and background and kept for the next steps; of
// the steps asked for while one is planned only the last is planned next.
// Lives on the main thread; its signal arrives there.
class DustPlanner : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QUuid id;
        // The file the image was read from, handed back with the plan.
        std::optional<FileIdentity> identity;
        QImage image;
        QList<QImage> frames;
        // All the plan needs but the level map, which is made here.
        TrimPlan::Subject subject;
        TrimPlan::Options trim;
    };

    explicit DustPlanner(QObject* parent = nullptr);
    // Waits for a plan under way.
    ~DustPlanner() override;

    void plan(Request request);

Q_SIGNALS:
    void planned(const QUuid& id, const std::optional<FileIdentity>& identity,
                 const TrimPlan::Options& trim, const TrimPlan::Plan& plan);

private:
    void work();

    QMutex m_mutex;
    // Under m_mutex: the last step asked for and not yet taken, and whether
    // the worker is taking them.
    std::optional<Request> m_pending;
    bool m_running = false;
    // The worker's alone: the map of the last image planned.
    struct Held
    {
        QUuid id;
        std::optional<FileIdentity> identity;
        CropEngine::Background background;
        std::optional<CropEngine::LevelMap> map;
    };
    std::optional<Held> m_held;
    QThreadPool m_pool;
};
