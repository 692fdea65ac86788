// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImageIOPlugin>
#include <QIODevice>

// The body of each of our static image plugins: it makes a Handler for the
// device and format Qt asks for. A handler that only writes names its one
// format in kWriteOnlyFormat, so Qt's own reader of that format keeps
// reading; any other says what it takes by pluginCapabilities().
//
// moc reads no templates, so each plugin is a thin Q_OBJECT subclass of
// this one that holds only its Q_PLUGIN_METADATA (the keys and MIME types
// of its .json), registered by Q_IMPORT_PLUGIN in ImageFile.cpp.
template <typename Handler> class ImagePlugin : public QImageIOPlugin
{
public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override
    {
        if constexpr (requires { Handler::kWriteOnlyFormat; })
            return format == Handler::kWriteOnlyFormat ? CanWrite : Capabilities();
        else
            return Handler::pluginCapabilities(device, format);
    }

    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override
    {
        auto* handler = new Handler;
        handler->setDevice(device);
        handler->setFormat(format);
        return handler;
    }
};
