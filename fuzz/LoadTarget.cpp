// SPDX-License-Identifier: GPL-3.0-or-later
// Loads the input as a file from outside would be loaded: the format is
// decided from the content, so one target reaches every decoder, and the
// seed corpus holds each format's magic. The decode cost estimate reads the
// same headers first, as the queue does before each load.
#include "FuzzInput.h"
#include "imagefile/DecodeCost.h"
#include "imagefile/ImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzInput::write(data, size);
    if (path.isEmpty())
        return 0;
    static_cast<void>(ImageFile::decodeCost(path));
    static_cast<void>(ImageFile::trimCost(path));
    if (const auto result = ImageFile::load(path); !result)
        static_cast<void>(result.error().reason());
    return 0;
}
