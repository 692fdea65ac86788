// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeaderContent.h"

#include "filesystem/NativePath.h"
#include "model/CropModel.h"

#include <QCoreApplication>
#include <QFileInfo>

// Reads the model's active item, queue, plan and kept rectangle and words them as the strings the
// header shows. The of method builds a fresh value at each call and keeps nothing, so callers can
// compare two results to see whether anything changed. The size method words both sizes alike.
QString HeaderContent::size(std::int64_t width, std::int64_t height)
{
    return QCoreApplication::translate("HeaderView", "%1×%2").arg(width).arg(height);
}

HeaderContent HeaderContent::of(const CropModel& model)
{
    // Starts out empty, and is returned so when no item is active.
    HeaderContent content;
    const std::optional<CropModel::Item> active = model.active();
    if (!active)
        return content;
    content.name = NativePath::forDisplay(QFileInfo(active->path).fileName());
    const qsizetype count = model.items().size();
    if (const auto position = model.activePosition(); position && count >= 2)
        content.badge =
            QCoreApplication::translate("HeaderView", "%1 of %2").arg(*position).arg(count);
    const auto plan = model.activePlan();
    const bool refused = plan && plan->outcome == TrimPlan::Plan::Outcome::Refused;
    // A refused plan gets a row even without a kept rectangle, since the reason takes the size's
    // place.
    if (const auto rect = model.activeKeptRect(); rect || refused) {
        const int frames = active->source.animation.frameCount;
        // A cut that cannot be made says why where its size would be, before
        // any save is tried.
        // What a save writes: the kept rectangle, or the canvas a pad or
        // shape places it on.
        const QSize written =
            plan && plan->pads() ? plan->canvas.size : rect.value_or(QRectF()).size().toSize();
        // Only marked for translation here; translate looks it up below, when the plan is refused.
        const char* why = model.canKeepJpegQuality()
                              ? QT_TRANSLATE_NOOP("HeaderView", "can’t keep JPEG quality: %1")
                              : QT_TRANSLATE_NOOP("HeaderView", "can’t pad: %1");
        // Filled by position, so the order must match the fields of Dimensions. The shared note
        // starts empty and is set below.
        content.dimensions = Dimensions{
            size(active->width(), active->height()),
            refused ? QCoreApplication::translate("HeaderView", why).arg(plan->reason)
                    : size(written.width(), written.height()),
            model.willTrim(),
            refused,
            frames > 1 ? QCoreApplication::translate("HeaderView", ", %n frames", nullptr, frames)
                       : QString(),
            {},
        };
        // Counts below two are left out: a rectangle used by one image is not shared.
        if (const auto shared = model.sharedBy(*active); shared && *shared >= 2)
            content.dimensions->shared = QCoreApplication::translate(
                "HeaderView", ", shared by %n images", nullptr, *shared);
    }
    return content;
}
