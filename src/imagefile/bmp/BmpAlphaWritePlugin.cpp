// SPDX-License-Identifier: GPL-3.0-or-later
#include "BmpAlphaWritePlugin.h"

#include "BmpAlphaWriteHandler.h"

// Offers writing for its own format name alone and nothing for any other; create returns a new
// handler already bound to the device, which the caller then owns.
QImageIOPlugin::Capabilities BmpAlphaWritePlugin::capabilities(QIODevice*,
                                                               const QByteArray& format) const
{
    return format == kFormat ? CanWrite : Capabilities();
}

QImageIOHandler* BmpAlphaWritePlugin::create(QIODevice* device, const QByteArray& format) const
{
    auto* handler = new BmpAlphaWriteHandler;
    handler->setDevice(device);
    handler->setFormat(format);
    return handler;
}
