// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/FileDialogs.h"

class QWidget;

// The model's dialogs as modal QFileDialogs over the given parent window.
class QtFileDialogs : public FileDialogs
{
public:
    explicit QtFileDialogs(QWidget* parent = nullptr) : m_parent(parent) {}

    std::optional<QStringList> chooseFilesToOpen(const QList<FileType>& types) override;
    std::optional<QString> chooseFolderToOpen() override;
    std::optional<QString> chooseSaveLocation(const QString& suggestedPath, const FileType& type,
                                              const QString& refusal) override;
    // A question with "Next to each image", "Into a folder…" (then a folder
    // chooser) and Cancel.
    std::optional<NewFilesPlace> chooseNewFilesPlace(const QString& startFolder) override;
    bool confirmReplaceWithoutTrash(const QString& path, const QString& reason) override;

    // A QFileDialog name filter for the types: "label (*.png *.PNG …)", each
    // extension in lower and upper case, since Linux file names are.
    static QString nameFilter(const QString& label, const QList<FileType>& types);

private:
    // One existing folder, shown first at startFolder when given.
    std::optional<QString> chooseFolder(const QString& startFolder);

    QWidget* m_parent;
};
