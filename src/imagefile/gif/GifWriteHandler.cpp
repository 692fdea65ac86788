// SPDX-License-Identifier: GPL-3.0-or-later
#include "GifWriteHandler.h"

#include "GifEncoder.h"

// Encodes one image to the handler's device, failing without one.
bool GifWriteHandler::write(const QImage& image)
{
    return device() && GifEncoder::writeStill(device(), image);
}
