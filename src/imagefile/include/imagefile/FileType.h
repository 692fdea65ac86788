// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QByteArray>
#include <QString>
#include <QStringList>

// A file format by its public identifier ("public.png", …), with the
// identifiers it conforms to, its filename extensions, MIME name and the
// Qt image format that reads and writes it. Only a fixed table of types
// exists: the eight accepted image types and their ancestors.
class FileType
{
public:
    static std::optional<FileType> fromIdentifier(QStringView identifier);
    // The type for a filename extension (compared case-insensitively) that
    // conforms to "public.data"; none for an extension the table lacks.
    static std::optional<FileType> fromExtension(QStringView extension);
    // The type a Qt image format name stands for ("jpg" and "jpeg" alike).
    static std::optional<FileType> fromQtFormat(QByteArrayView format);

    static FileType png();
    static FileType jpeg();
    static FileType tiff();
    static FileType bmp();
    static FileType gif();
    static FileType heic();
    static FileType heif();
    static FileType webp();
    static FileType image();
    static FileType data();

    QString identifier() const;
    // Every ancestor identifier, nearest first.
    QStringList ancestors() const;
    // True for the type itself and for each of its ancestors.
    bool conformsTo(const FileType& other) const;
    QString preferredExtension() const;
    // All extensions, the preferred one first; empty for abstract types.
    QStringList extensions() const;
    QString mimeType() const;
    // Empty for types no codec handles.
    QByteArray qtFormat() const;

    friend bool operator==(const FileType& a, const FileType& b) { return a.m_index == b.m_index; }

private:
    explicit FileType(int index) : m_index(index) {}
    int m_index;
};
