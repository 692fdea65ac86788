// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtFileDialogs.h"

#include "model/SaveNaming.h"
#include "model/Sentences.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Runs the dialog; the one path chosen, none when cancelled.
std::optional<QString> singleChoice(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    // Anything but exactly one path counts as no choice, so first() below always has an element.
    if (chosen.size() != 1)
        return std::nullopt;
    return chosen.first();
}

} // namespace

// Joins the patterns of all the types into one filter entry, so the dialog shows every type at
// once instead of offering a list to switch between. The extensions come without their dot: "png"
// becomes "*.png *.PNG".
QString QtFileDialogs::nameFilter(const QString& label, const QList<FileType>& types)
{
    QStringList patterns;
    for (const FileType& type : types) {
        for (const QString& extension : type.extensions())
            patterns << QStringLiteral("*.") + extension
                     << QStringLiteral("*.") + extension.toUpper();
    }
    return label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

std::optional<QStringList> QtFileDialogs::chooseFilesToOpen(const QList<FileType>& types)
{
    // The dialog lives on the stack and exec() blocks, so it is gone again when the method
    // returns; the parent only places it and makes it modal to that window.
    QFileDialog dialog(m_parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(nameFilter(QCoreApplication::translate("FileDialogs", "Images"), types));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    // A returned list therefore holds at least one path, and cancelling is told apart by nullopt.
    if (files.isEmpty())
        return std::nullopt;
    return files;
}

std::optional<QString> QtFileDialogs::chooseFolderToOpen()
{
    // The empty folder leaves the starting directory to QFileDialog.
    return chooseFolder(QString());
}

std::optional<QString> QtFileDialogs::chooseFolder(const QString& startFolder)
{
    QFileDialog dialog(m_parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!startFolder.isEmpty())
        dialog.setDirectory(startFolder);
    return singleChoice(dialog);
}

// Asks in up to two steps: the message box first, then the folder chooser if a folder was wanted.
// Only a completed answer gives a place.
std::optional<NewFilesPlace> QtFileDialogs::chooseNewFilesPlace(const QString& startFolder)
{
    QMessageBox box(m_parent);
    box.setIcon(QMessageBox::Question);
    box.setTextFormat(Qt::PlainText);
    box.setText(QCoreApplication::translate("FileDialogs", "Where should the new files go?"));
    box.setInformativeText(
        QCoreApplication::translate("FileDialogs",
                                    "Next to each image, its copy is named after it with “%1” "
                                    "added; in a folder, it keeps the image’s own name. No file "
                                    "that is there already is replaced.")
            .arg(savedNameSuffix()));
    // Both answers have the accept role, so the role cannot tell them apart; the button pointers
    // are kept to compare with clickedButton() after exec().
    QPushButton* nextToEach = box.addButton(
        QCoreApplication::translate("FileDialogs", "Next to each image"), QMessageBox::AcceptRole);
    QPushButton* intoFolder = box.addButton(
        QCoreApplication::translate("FileDialogs", "Into a folder…"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(nextToEach);
    box.exec();
    if (box.clickedButton() == nextToEach)
        return NewFilesPlace{NewFilesPlace::Where::NextToEach, {}};
    // Reached for Cancel, and for Escape or closing the box, which Qt treats as Cancel.
    if (box.clickedButton() != intoFolder)
        return std::nullopt;
    // Cancelling the folder chooser cancels the whole question; the box is not shown again.
    const auto folder = chooseFolder(startFolder);
    if (!folder)
        return std::nullopt;
    return NewFilesPlace{NewFilesPlace::Where::IntoFolder, *folder};
}

std::optional<QString> QtFileDialogs::chooseSaveLocation(const QString& suggestedPath,
                                                         const FileType& type,
                                                         const QString& refusal)
{
    // Said over the window before the dialog comes back with the name, since
    // a dialog of the desktop's own has no room for it.
    if (!refusal.isEmpty()) {
        QMessageBox box(m_parent);
        box.setIcon(QMessageBox::Warning);
        box.setTextFormat(Qt::PlainText);
        box.setText(refusal);
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
    }
    QFileDialog dialog(m_parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user enter a name that does not exist yet, which the existing-file modes
    // would not accept.
    dialog.setFileMode(QFileDialog::AnyFile);
    // The label is the extension in capitals, so a type whose preferred extension is "png" reads
    // "PNG (*.png *.PNG)", with any further extensions of the type added to the patterns.
    dialog.setNameFilter(nameFilter(type.preferredExtension().toUpper(), {type}));
    // In the image's folder, not the working directory: started from a
    // launcher, that is /.
    const QFileInfo suggested(suggestedPath);
    // The path is split between two calls: for /a/b.png the dialog opens in /a with b.png filled
    // in as the name. The directory goes first, so that the name is selected within it.
    dialog.setDirectory(suggested.absolutePath());
    dialog.selectFile(suggested.fileName());
    return singleChoice(dialog);
}

// True only when the Replace button itself was clicked; Cancel, Escape and closing the box all
// give false.
bool QtFileDialogs::confirmReplaceWithoutTrash(const QString& path, const QString& reason)
{
    QMessageBox box(m_parent);
    box.setIcon(QMessageBox::Warning);
    // File names are outside text, never markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(Sentences::replaceWithoutTrash(path));
    QString why = reason;
    // An empty reason has no first character to index. Otherwise only that character changes, so
    // "disk is full" is shown as "Disk is full".
    if (!why.isEmpty())
        why[0] = why[0].toUpper();
    box.setInformativeText(why);
    QPushButton* replace = box.addButton(QCoreApplication::translate("FileDialogs", "Replace"),
                                         QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    // Enter pressed without reading lands on Cancel, and the file stays as it is.
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == replace;
}
