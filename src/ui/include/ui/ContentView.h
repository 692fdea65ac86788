// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <QStringList>
#include <QWidget>

class ControlsPanel;
class CropModel;
class DropZone;
class FileDialogs;
class HeaderView;
class QMimeData;
class PreviewArea;
class QueueDrawer;
class QueueGrid;
class SlideContainer;
class WindowActions;

// The window's content: it owns the window's one model and lays out the
// drawer, the header, the preview and the controls, showing each when the
// queue calls for it. The whole of it is the drop target for files and
// folders.
class ContentView : public QWidget
{
    Q_OBJECT

public:
    // With the desktop's file dialogs over this window.
    explicit ContentView(QWidget* parent = nullptr);
    // With the given dialogs, which must outlive the view (tests).
    explicit ContentView(FileDialogs* dialogs, QWidget* parent = nullptr);
    ~ContentView() override;

    CropModel* model() const { return m_model; }
    WindowActions* actions() const { return m_actions; }
    // True while a drag carrying local files hovers over the window.
    bool isTargeted() const { return m_targeted; }

    HeaderView* header() const { return m_header; }
    PreviewArea* previewArea() const { return m_previewArea; }
    DropZone* dropZone() const { return m_dropZone; }
    ControlsPanel* controls() const { return m_controls; }
    QueueDrawer* drawer() const { return m_drawer; }
    // The queue as a grid, shown in the preview's place while the Show All
    // action is on; a tile picked makes its image active and turns it off.
    QueueGrid* grid() const { return m_grid; }
    SlideContainer* drawerSlide() const { return m_drawerSlide; }
    SlideContainer* headerSlide() const { return m_headerSlide; }

    // The local files and folders a drag carries, in drop order; empty when
    // it carries none.
    static QStringList localPaths(const QMimeData* data);

    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void targetedChanged(bool targeted);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void build();
    void connectLoupe();
    void connectGrid();
    void setTargeted(bool targeted);
    // Shows what the queue calls for; animated unless the window is not
    // on screen yet.
    void updateRegions();

    std::unique_ptr<FileDialogs> m_ownDialogs;
    CropModel* m_model;
    WindowActions* m_actions = nullptr;
    HeaderView* m_header = nullptr;
    PreviewArea* m_previewArea = nullptr;
    DropZone* m_dropZone = nullptr;
    ControlsPanel* m_controls = nullptr;
    QueueDrawer* m_drawer = nullptr;
    QueueGrid* m_grid = nullptr;
    SlideContainer* m_drawerSlide = nullptr;
    SlideContainer* m_headerSlide = nullptr;
    bool m_targeted = false;
};
