// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "heif/HeifHandler.h"
#include "ImagePlugin.h"

// Registers HeifHandler for the "heic" and "heif" formats: reading whatever
// HEIF content it recognises, writing HEIC.
class HeifPlugin : public ImagePlugin<HeifHandler>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "heif.json")
};
