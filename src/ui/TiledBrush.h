// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QBrush>
#include <QImage>
#include <QPointF>

// A brush that repeats an image made at the device pixel ratio, one image
// pixel per device pixel, with the image's top-left corner at origin.
namespace TiledBrush {

// logicalWidth: the width in points the image stands for.
QBrush make(const QImage& image, qreal logicalWidth, QPointF origin);

} // namespace TiledBrush
