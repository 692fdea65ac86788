// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ContentView.h"

#include "ControlsPanel.h"
#include "Divider.h"
#include "DropZone.h"
#include "filesystem/NativePath.h"
#include "HeaderView.h"
#include "ImagePreview.h"
#include "model/CropModel.h"
#include "PreviewArea.h"
#include "QtFileDialogs.h"
#include "QueueDrawer.h"
#include "QueueGrid.h"
#include "SlideContainer.h"
#include "ui/WindowActions.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QListView>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kRegionMs = 180;

// The content followed by its divider, in a row or a column: the two come
// and go together.
QWidget* withDivider(QWidget* content, Qt::Orientation direction)
{
    auto* block = new QWidget;
    auto* layout = new QBoxLayout(
        direction == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    layout->addWidget(new Divider(direction == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal));
    return block;
}

// A dropped file:// address names a file here only without a host or with
// this machine's.
bool isLocal(const QUrl& url)
{
    return url.isLocalFile() && (url.host().isEmpty() || url.host() == QLatin1String("localhost"));
}

// Dropped files are opened, never taken: a drag is accepted only as a copy,
// so a source that offers to move them (a file manager's Shift-drag) keeps
// its files, and one that can only move them is refused.
bool acceptAsCopy(QDropEvent* event)
{
    if (!(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

} // namespace

ContentView::ContentView(QWidget* parent)
    : QWidget(parent), m_ownDialogs(std::make_unique<QtFileDialogs>(this)),
      m_model(new CropModel(m_ownDialogs.get(), this))
{
    build();
}

ContentView::ContentView(FileDialogs* dialogs, QWidget* parent)
    : QWidget(parent), m_model(new CropModel(dialogs, this))
{
    build();
}

// The views go first, since they read the model to the end; then the model,
// which waits for its workers, while the dialogs it was given still exist.
ContentView::~ContentView()
{
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    delete m_model;
}

void ContentView::build()
{
    setAcceptDrops(true);
    m_actions = new WindowActions(m_model, this);

    m_drawer = new QueueDrawer(m_model, m_actions);
    m_drawerSlide = new SlideContainer(Qt::Horizontal, withDivider(m_drawer, Qt::Horizontal), this);
    m_header = new HeaderView(m_model);
    m_headerSlide = new SlideContainer(Qt::Vertical, withDivider(m_header, Qt::Vertical), this);

    m_previewArea = new PreviewArea(m_model, this);
    m_dropZone = new DropZone(m_model);
    m_previewArea->setDropZone(m_dropZone);
    m_controls = new ControlsPanel(m_model, m_actions, this);
    m_grid = new QueueGrid(m_model, this);
    m_grid->hide();

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_headerSlide);
    column->addWidget(m_previewArea, 1);
    column->addWidget(m_grid, 1);
    column->addWidget(new Divider(Qt::Horizontal, this));
    column->addWidget(m_controls);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_drawerSlide);
    row->addLayout(column, 1);

    connect(m_model, &CropModel::itemsChanged, this, &ContentView::updateRegions);
    connect(m_model, &CropModel::activeIDChanged, this, &ContentView::updateRegions);
    connectLoupe();
    connectGrid();
    connect(this, &ContentView::targetedChanged, m_previewArea, &PreviewArea::setTargeted);
    connect(this, &ContentView::targetedChanged, m_dropZone, &DropZone::setTargeted);
    updateRegions();
}

// The loupe's keys work wherever the focus is in the window; its edge keys
// and Escape are enabled only while it is shown.
void ContentView::connectLoupe()
{
    ImagePreview* preview = m_previewArea->imagePreview();
    connect(m_actions->actualPixels(), &QAction::toggled, preview, &ImagePreview::setActualPixels);
    addAction(m_actions->actualPixels());
    addAction(m_actions->leaveActualPixels());
    for (const Qt::Edge edge : {Qt::LeftEdge, Qt::TopEdge, Qt::RightEdge, Qt::BottomEdge}) {
        QAction* action = m_actions->showEdge(edge);
        connect(action, &QAction::triggered, preview, [preview, edge] { preview->showEdge(edge); });
        addAction(action);
    }
}

// The grid stands in for the preview; the slider and the other controls
// stay below it, so each change is seen on every tile. A pick closes it:
// the image picked is the one to look at closely, and Ctrl+G brings the
// grid back where it was.
void ContentView::connectGrid()
{
    addAction(m_actions->showAll());
    connect(m_actions->showAll(), &QAction::toggled, this, [this](bool shown) {
        m_previewArea->setVisible(!shown);
        m_grid->setVisible(shown);
        if (!shown)
            return;
        m_grid->showActive();
        m_grid->setFocus(Qt::OtherFocusReason);
    });
    connect(m_grid, &QueueGrid::picked, m_actions->showAll(),
            [this] { m_actions->showAll()->setChecked(false); });
}

QSize ContentView::minimumSizeHint() const
{
    // 480 × 360 at the least, and more where the parts need it: the drawer
    // beside the buttons would otherwise cut them off.
    return QWidget::minimumSizeHint().expandedTo(QSize(480, 360));
}

void ContentView::updateRegions()
{
    const int ms = isVisible() ? kRegionMs : 0;
    const bool several = m_model->items().size() > 1;
    // A drawer shown again starts at the top, as a new one would.
    if (several && !m_drawerSlide->isShown())
        m_drawer->list()->scrollToTop();
    m_drawerSlide->setShown(several, ms);
    m_headerSlide->setShown(m_model->active().has_value(), ms);
}

QStringList ContentView::localPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (!isLocal(url))
            continue;
        // Decoded to bytes first: a name that is not UTF-8 keeps its bytes
        // instead of becoming another file's name with U+FFFD in it.
        const QByteArray bytes =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (!bytes.isEmpty())
            paths << NativePath::fromBytes(bytes);
    }
    return paths;
}

void ContentView::setTargeted(bool targeted)
{
    if (m_targeted == targeted)
        return;
    m_targeted = targeted;
    Q_EMIT targetedChanged(targeted);
}

void ContentView::dragEnterEvent(QDragEnterEvent* event)
{
    if (localPaths(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    if (acceptAsCopy(event))
        setTargeted(true);
}

void ContentView::dragMoveEvent(QDragMoveEvent* event)
{
    acceptAsCopy(event);
}

void ContentView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setTargeted(false);
    event->accept();
}

void ContentView::dropEvent(QDropEvent* event)
{
    setTargeted(false);
    const QStringList paths = localPaths(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    if (acceptAsCopy(event))
        m_model->open(paths);
}
