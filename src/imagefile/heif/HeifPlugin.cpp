// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeifPlugin.h"

#include "HeifHandler.h"

#include <QIODevice>

QImageIOPlugin::Capabilities HeifPlugin::capabilities(QIODevice* device,
                                                      const QByteArray& format) const
{
    const bool ours = format == "heic" || format == "heif";
    if (!ours && !format.isEmpty())
        return {};
    // Qt asks with no device for the lists of readable and writable formats.
    if (!device)
        return ours ? Capabilities(CanRead | CanWrite) : Capabilities();
    Capabilities capabilities;
    if (ours && device->isWritable())
        capabilities |= CanWrite;
    // Only content we recognise: a PNG named .heic goes on to the PNG reader.
    if (HeifHandler::canRead(device))
        capabilities |= CanRead;
    return capabilities;
}

QImageIOHandler* HeifPlugin::create(QIODevice* device, const QByteArray& format) const
{
    auto* handler = new HeifHandler;
    handler->setDevice(device);
    handler->setFormat(format);
    return handler;
}
