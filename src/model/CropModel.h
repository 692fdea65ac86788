#pragma once

#include "AtomicFile.h"
#include "CropEngine.h"
#include "FileType.h"

#include <optional>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUuid>

class FileDialogs;

// The one model behind the window: the queue of opened images, the active
// one and its artwork rectangle under the tolerance, and the two status
// messages. Every assignment to a published property emits its signal, also
// when the value is equal; derived values are computed on every read.
class CropModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<CropModel::Item> items READ items NOTIFY itemsChanged)
    Q_PROPERTY(std::optional<QUuid> activeID READ activeID NOTIFY activeIDChanged)
    Q_PROPERTY(std::optional<QRectF> activeContentRect READ activeContentRect NOTIFY
                   activeContentRectChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(std::optional<QString> saveConfirmation READ saveConfirmation NOTIFY
                   saveConfirmationChanged)
    Q_PROPERTY(double threshold READ threshold WRITE setThreshold NOTIFY thresholdChanged)

public:
    struct Item
    {
        QUuid id;
        QString path;
        FileType type;
        CropEngine::Buffer buffer;
        bool saved = false;
    };

    // The dialogs stay owned by the caller and must outlive the model.
    explicit CropModel(FileDialogs* dialogs, QObject* parent = nullptr);

    const QList<Item>& items() const { return m_items; }
    std::optional<QUuid> activeID() const { return m_activeID; }
    std::optional<QRectF> activeContentRect() const { return m_activeContentRect; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    std::optional<QString> saveConfirmation() const { return m_saveConfirmation; }
    double threshold() const { return m_threshold; }
    // Recomputes the active rectangle, every time.
    void setThreshold(double threshold);

    std::optional<Item> active() const;
    std::optional<qsizetype> activePosition() const;
    bool willTrim() const;
    bool allSaved() const;
    QString revealKey() const;

    void open(const QStringList& paths);
    void openPanel();
    void select(const QUuid& id);
    void remove(const QUuid& id);
    void saveOverOriginal();
    void saveAsNewFile();

    // How many files open() decodes at once; 1 decodes one after another.
    void setMaxParallelDecodes(int count) { m_maxParallelDecodes = count; }

    // "3 files couldn’t be opened." for files that did not become images.
    static QString skipMessage(qsizetype count);
    // For a non-empty list of paths that names no image at all.
    static QString noImagesMessage();
    // "Couldn’t write to “name”." for a failed write to path.
    static QString writeFailureMessage(const QString& path);

Q_SIGNALS:
    void itemsChanged();
    void activeIDChanged();
    void activeContentRectChanged();
    void errorMessageChanged();
    void saveConfirmationChanged();
    void thresholdChanged();

private:
    struct SaveJob
    {
        Item item;
        QImage trimmed;
    };

    std::optional<SaveJob> startSave();
    bool write(const SaveJob& job, const QString& path, WriteMode mode);
    void finishSave(const QUuid& id, const QString& writtenPath,
                    std::optional<CropEngine::Buffer> reread);

    void recomputeActive();
    std::optional<QImage> croppedActiveImage() const;
    void advanceToNextUnsaved(const QUuid& after);
    qsizetype indexOf(const QUuid& id) const;

    void setItems(QList<Item> items);
    void setActiveID(std::optional<QUuid> id);
    void setActiveContentRect(std::optional<QRectF> rect);
    void setErrorMessage(std::optional<QString> message);
    void setSaveConfirmation(std::optional<QString> confirmation);

    FileDialogs* m_dialogs;
    int m_maxParallelDecodes;

    QList<Item> m_items;
    std::optional<QUuid> m_activeID;
    std::optional<QRectF> m_activeContentRect;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_saveConfirmation;
    double m_threshold = 25.0;
};
