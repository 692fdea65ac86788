// SPDX-License-Identifier: GPL-3.0-or-later
#include "trim/TrimPlan.h"

#include <algorithm>
#include <cstdint>
#include <QCoreApplication>
#include <QStringList>

namespace TrimPlan {

namespace {

// The canvas the options place a kept rectangle of keptSize on, its fill
// left to the caller; none when a side would pass kMaxCanvasSide. In 64
// bits, so a huge pad is refused rather than wrapped round.
std::optional<CropEngine::Canvas> canvasFor(QSize keptSize, const Options& options)
{
    const std::int64_t longer = std::max(keptSize.width(), keptSize.height());
    const std::int64_t amount = std::max(options.pad.amount, 0);
    const std::int64_t pad = options.pad.percent ? (amount * longer + 50) / 100 : amount;
    const std::int64_t paddedWidth = keptSize.width() + 2 * pad;
    const std::int64_t paddedHeight = keptSize.height() + 2 * pad;
    std::int64_t width = paddedWidth;
    std::int64_t height = paddedHeight;
    if (options.shape && !options.shape->isEmpty()) {
        const std::int64_t w = options.shape->width();
        const std::int64_t h = options.shape->height();
        if (width * h > height * w)
            height = (width * h + w - 1) / w;
        else
            width = (height * w + h - 1) / h;
    }
    if (width > kMaxCanvasSide || height > kMaxCanvasSide)
        return std::nullopt;
    // What the shape adds is split evenly, the odd pixel to the right and
    // the bottom.
    const QPoint at(int(pad + (width - paddedWidth) / 2), int(pad + (height - paddedHeight) / 2));
    return CropEngine::Canvas{QSize(int(width), int(height)), at};
}

Plan refused(const QString& reason)
{
    Plan result;
    result.outcome = Plan::Outcome::Refused;
    result.reason = reason;
    return result;
}

// The plan for a kept rectangle, placed on the canvas the options ask for.
Plan placed(Plan result, const Subject& subject, const Options& options)
{
    result.canvas = {result.kept.size(), QPoint()};
    if (!options.pads())
        return result;
    const auto canvas = canvasFor(result.kept.size(), options);
    if (!canvas)
        return refused(QCoreApplication::translate("TrimPlan",
                                                   "the padded image would be more than %1 "
                                                   "pixels wide or high")
                           .arg(kMaxCanvasSide));
    result.canvas = *canvas;
    result.canvas.fill = subject.profile.borderColour(options.tolerance);
    if (result.canvas.size != result.kept.size())
        result.outcome = Plan::Outcome::Trim;
    return result;
}

} // namespace

bool needsJpegHeader(const FileType& type, const Options& options,
                     const std::optional<FileType>& output)
{
    return options.keepJpegQuality && !options.pads() && type.traits().losslessCrop &&
           output.value_or(type) == type;
}

bool needsLevelMap(const Options& options)
{
    return options.ignoreSpecks > 0;
}

Plan plan(const Subject& subject, const Options& options)
{
    Plan result;
    const QSize size(int(subject.profile.width()), int(subject.profile.height()));
    if (needsLevelMap(options) && !subject.levels) {
        // As with a JPEG header: no plan promises a box it was not shown.
        result.outcome = Plan::Outcome::Refused;
        result.reason = QCoreApplication::translate("TrimPlan", "the image’s pixels weren’t read");
        return result;
    }
    std::optional<QRect> kept = ownKept(subject, options);
    if (options.shared) {
        // Within the image whatever it was made from.
        const QRect shared = kept ? kept->united(*options.shared) : *options.shared;
        kept = shared & QRect(QPoint(), size);
    }
    if (!kept || kept->isEmpty())
        return result;
    result.kept = *kept;
    if (result.kept.size() == size) {
        result.outcome = Plan::Outcome::Whole;
        return placed(result, subject, options);
    }
    if (needsJpegHeader(subject.type, options, subject.output)) {
        // No header handed over reads as one that did not read: a plan
        // never promises a cut in blocks it was not shown.
        const auto aligned =
            !subject.jpegHeader
                ? Result<QRect>(Failure(Failure::Kind::Refused,
                                        QCoreApplication::translate(
                                            "TrimPlan", "the file’s coded blocks weren’t read")))
            : *subject.jpegHeader ? ImageFile::JpegCrop::keptRect(**subject.jpegHeader, result.kept)
                                  : Result<QRect>(subject.jpegHeader->error());
        if (!aligned) {
            result.outcome = Plan::Outcome::Refused;
            result.kept = {};
            result.reason = aligned.error().reason();
            return result;
        }
        result.kept = *aligned;
        if (result.kept.size() == size) {
            result.outcome = Plan::Outcome::Whole;
            return placed(result, subject, options);
        }
        result.lossless = true;
    }
    result.outcome = Plan::Outcome::Trim;
    return placed(result, subject, options);
}

std::optional<QRect> ownKept(const Subject& subject, const Options& options)
{
    if (needsLevelMap(options) && !subject.levels)
        return std::nullopt;
    const auto kept =
        needsLevelMap(options)
            ? CropEngine::keptRect(*subject.levels, options.tolerance, options.margin,
                                   options.ignoreSpecks)
            : CropEngine::keptRect(subject.profile, options.tolerance, options.margin);
    if (!kept)
        return std::nullopt;
    return kept->toRect();
}

void SharedRects::add(QSize size, const std::optional<QRect>& own)
{
    Set& set = m_sets[{size.width(), size.height()}];
    ++set.images;
    if (own)
        set.united |= *own;
}

std::optional<QRect> SharedRects::rectOf(QSize size) const
{
    const auto found = m_sets.find({size.width(), size.height()});
    if (found == m_sets.end() || found->second.united.isNull())
        return std::nullopt;
    return found->second.united;
}

int SharedRects::imagesOf(QSize size) const
{
    const auto found = m_sets.find({size.width(), size.height()});
    return found == m_sets.end() ? 0 : found->second.images;
}

std::optional<QSize> shapeFrom(const QString& text)
{
    const QStringList parts = text.trimmed().split(u':');
    if (parts.size() != 2)
        return std::nullopt;
    bool widthOk = false;
    bool heightOk = false;
    const QSize shape(parts[0].toInt(&widthOk), parts[1].toInt(&heightOk));
    if (!widthOk || !heightOk || shape.width() < 1 || shape.height() < 1)
        return std::nullopt;
    return shape;
}

QString shapeName(QSize shape)
{
    return QStringLiteral("%1:%2").arg(shape.width()).arg(shape.height());
}

std::optional<int> removedShare(const Plan& plan, QSize imageSize)
{
    if (!plan.keeps() || imageSize.isEmpty())
        return std::nullopt;
    // In 64 bits: the area of a large image does not fit an int.
    const std::int64_t area = std::int64_t(imageSize.width()) * imageSize.height();
    const std::int64_t kept = std::int64_t(plan.kept.width()) * plan.kept.height();
    const std::int64_t removed = std::clamp<std::int64_t>(area - kept, 0, area);
    // Rounded half up in integers, so 80.5 % is 81 % whatever the doubles do.
    return int((200 * removed + area) / (2 * area));
}

std::optional<Flag> flag(const Plan& plan, QSize imageSize, int maxRemovedPercent)
{
    if (plan.outcome == Plan::Outcome::NoArtwork)
        return Flag{Flag::Reason::NoArtwork, 0};
    const auto removed = removedShare(plan, imageSize);
    if (removed && *removed > maxRemovedPercent)
        return Flag{Flag::Reason::RemovesTooMuch, *removed};
    return std::nullopt;
}

} // namespace TrimPlan
