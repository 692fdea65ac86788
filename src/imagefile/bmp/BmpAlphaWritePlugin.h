// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bmp/BmpAlphaWriteHandler.h"
#include "ImagePlugin.h"

// Registers BmpAlphaWriteHandler for writing under its own format name, so
// Qt's BMP handler keeps reading every BMP and writing those without alpha.
class BmpAlphaWritePlugin : public ImagePlugin<BmpAlphaWriteHandler>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "bmp.json")
};
