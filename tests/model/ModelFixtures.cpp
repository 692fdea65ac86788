#include "ModelFixtures.h"

#include <QImageWriter>

namespace ModelFixtures {

QImage framed(QSize size, QRect art)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = art.top(); y <= art.bottom(); ++y) {
        for (int x = art.left(); x <= art.right(); ++x)
            image.setPixel(x, y, qRgb(200, 30, 30));
    }
    return image;
}

bool writeFramed(const QString& path, QSize size, QRect art, const char* format)
{
    QImageWriter writer(path, format);
    return writer.write(framed(size, art));
}

} // namespace ModelFixtures

std::optional<QStringList> FakeDialogs::chooseFilesToOpen(const QList<FileType>& types)
{
    ++openCalls;
    lastOpenTypes = types;
    if (openReplies.empty())
        return std::nullopt;
    const QStringList reply = openReplies.front();
    openReplies.pop_front();
    return reply;
}

std::optional<QString> FakeDialogs::chooseSaveLocation(const QString& suggestedName,
                                                       const FileType& type)
{
    ++saveCalls;
    lastSuggestedName = suggestedName;
    lastSaveType = type;
    if (saveReplies.empty())
        return std::nullopt;
    const QString reply = saveReplies.front();
    saveReplies.pop_front();
    return reply;
}
