// SPDX-License-Identifier: GPL-3.0-or-later
#include "GifWritePlugin.h"

#include "GifWriteHandler.h"

// Offers write support by format name alone, ignoring the device, and creates handlers already
// bound to both.
QImageIOPlugin::Capabilities GifWritePlugin::capabilities(QIODevice*,
                                                          const QByteArray& format) const
{
    // An empty format yields no capabilities either.
    return format == "gif" ? CanWrite : Capabilities();
}

QImageIOHandler* GifWritePlugin::create(QIODevice* device, const QByteArray& format) const
{
    // The caller owns the handler.
    auto* handler = new GifWriteHandler;
    handler->setDevice(device);
    handler->setFormat(format);
    return handler;
}
