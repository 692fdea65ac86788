// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImageIOPlugin>

// Registers BmpAlphaWriteHandler for writing under its own format name, so
// Qt's BMP handler keeps reading every BMP and writing those without alpha.
class BmpAlphaWritePlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "bmp.json")

public:
    // The format name save() asks for when a BMP must keep its alpha.
    static constexpr const char* kFormat = "bmp-alpha";

    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override;
};
