// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gif/GifWriteHandler.h"
#include "ImagePlugin.h"

// Registers GifWriteHandler for writing "gif". Reading stays with Qt's own
// GIF plugin, so this one never claims CanRead.
class GifWritePlugin : public ImagePlugin<GifWriteHandler>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "gif.json")
};
