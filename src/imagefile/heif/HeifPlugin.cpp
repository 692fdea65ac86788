#include "HeifPlugin.h"

#include "HeifHandler.h"

QImageIOPlugin::Capabilities HeifPlugin::capabilities(QIODevice*, const QByteArray&) const
{
    return {};
}

QImageIOHandler* HeifPlugin::create(QIODevice*, const QByteArray&) const { return nullptr; }
