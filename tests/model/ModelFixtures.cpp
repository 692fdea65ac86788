#include "ModelFixtures.h"

#include "ImageFixtures.h"

#include <QImageWriter>

namespace ModelFixtures {

bool writeFramed(const QString& path, QSize size, QRect art, const char* format)
{
    QImageWriter writer(path, format);
    return writer.write(ImageFixtures::framed(size, art));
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
