#include "ImageFixtures.h"

#include <cstdio>
#include <filesystem>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

namespace ImageFixtures {

QImage sample(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 1; y < height - 1; ++y) {
        for (int x = 1; x < width - 1; ++x)
            image.setPixel(x, y, qRgba(x * 255 / width, y * 255 / height, 128, 255));
    }
    return image.convertToFormat(format);
}

QImage framed(QSize size, QRect art, QColor margin)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(margin);
    for (int y = art.top(); y <= art.bottom(); ++y) {
        for (int x = art.left(); x <= art.right(); ++x)
            image.setPixel(x, y, qRgb(150, 20, 30));
    }
    return image;
}

bool write(const QImage& image, const QString& path, const char* qtFormat)
{
    QImageWriter writer(path, qtFormat);
    return writer.write(image);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool renameToBytes(const QString& path, const QByteArray& newName)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    return std::rename(QFile::encodeName(path).constData(), (folder + '/' + newName).constData()) ==
           0;
}

void removeTree(const QString& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(QFile::encodeName(folder).toStdString(), ignored);
}

} // namespace ImageFixtures
