#include "GifWritePlugin.h"

#include "GifWriteHandler.h"

QImageIOPlugin::Capabilities GifWritePlugin::capabilities(QIODevice*, const QByteArray&) const
{
    return {};
}

QImageIOHandler* GifWritePlugin::create(QIODevice*, const QByteArray&) const { return nullptr; }
