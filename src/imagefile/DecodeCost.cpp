#include "DecodeCost.h"

#include "CodecAccess.h"
#include "FileType.h"

#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>

namespace ImageFile {

namespace {

// A strip of RGBA rows and its colour-converted twin, generously.
constexpr std::int64_t kStripRows = 64;

} // namespace

std::int64_t decodeCost(const QString& path)
{
    if (refusalBeforeReading(path))
        return 0;
    createPluginsOnce();
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return 0;
    const QImage::Format format = reader.imageFormat();
    const int bits =
        format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    const std::int64_t width = size.width();
    const std::int64_t height = size.height();
    const std::int64_t pixels = (width * height * bits + 7) / 8;

    int copies = 1;
    // Turning an image upright makes a transformed copy beside the decoded one.
    if (reader.transformation() != QImageIOHandler::TransformationNone)
        ++copies;
    // libheif decodes into an image of its own that is then copied.
    const auto type = FileType::fromQtFormat(reader.format());
    if (type && (*type == FileType::heic() || *type == FileType::heif()))
        ++copies;
    return pixels * copies + width * 4 * kStripRows * 2;
}

} // namespace ImageFile
