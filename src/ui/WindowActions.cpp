// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowActions.h"

#include "model/CropModel.h"
#include "ui/Symbols.h"

#include <QAction>
#include <tuple>

namespace {

// Builds the window's commands as actions, passes what the user triggers on to the crop model, and
// keeps the actions' states in line with it. The model's change signals come back to update(),
// which works the states out afresh instead of patching them. Setting a check mark there can emit
// toggled and enter update() again; this settles because setChecked() emits nothing when the state
// stays the same. Whether the loupe or the grid is on is read from the check marks of their own
// actions, not from the model. The edge actions sit in an array whose slots edgeIndex() fixes for
// both the constructor and showEdge().
constexpr std::size_t edgeIndex(Qt::Edge edge)
{
    switch (edge) {
    case Qt::LeftEdge:
        return 0;
    case Qt::TopEdge:
        return 1;
    case Qt::RightEdge:
        return 2;
    case Qt::BottomEdge:
        return 3;
    }
    // Reached only by a value that is none of the four edges; it keeps the index inside the array.
    return 0;
}

} // namespace

// The actions are children of this object and go with it. The model is neither owned nor tested
// for null: it is used right here, so it must exist already and stay alive as long as the actions
// can fire.
WindowActions::WindowActions(CropModel* model, QObject* parent)
    : QObject(parent), m_model(model), m_open(new QAction(tr("Open…"), this)),
      m_openFolder(new QAction(tr("Open Folder…"), this)),
      m_saveOverOriginal(new QAction(tr("Save Over Original"), this)),
      m_saveAsNew(new QAction(tr("Save as New…"), this)),
      m_saveAllOverOriginals(new QAction(tr("Save All Over Originals"), this)),
      m_saveAllAsNew(new QAction(tr("Save All as &New…"), this)),
      m_undoSave(new QAction(tr("Undo Save"), this)), m_remove(new QAction(tr("Remove"), this)),
      m_nextImage(new QAction(tr("Next Image"), this)),
      m_previousImage(new QAction(tr("Previous Image"), this)),
      m_keepJpegQuality(new QAction(tr("Keep JPEG Quality"), this)),
      m_sameCrop(new QAction(tr("Same Crop for All"), this)),
      m_actualPixels(new QAction(tr("Actual Pixels"), this)),
      m_leaveActualPixels(new QAction(tr("Fitted View"), this)),
      m_showAll(new QAction(tr("Show All"), this))
{
    m_open->setShortcut(QKeySequence::Open);
    m_open->setIcon(Symbols::icon(Symbol::DocumentOpen));
    m_openFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    m_openFolder->setIcon(Symbols::icon(Symbol::FolderOpen));
    m_saveOverOriginal->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_saveOverOriginal->setIcon(Symbols::icon(Symbol::DocumentSave));
    m_saveAsNew->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    m_saveAsNew->setIcon(Symbols::icon(Symbol::DocumentSaveAs));
    m_saveAllOverOriginals->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    m_saveAllAsNew->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_S));
    m_undoSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Delete is Linux's key for it; Backspace is where the other key sits.
    m_remove->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    m_remove->setIcon(Symbols::icon(Symbol::Trash));
    // Named as the key reads on a PC keyboard.
    m_remove->setToolTip(tr("Remove the selected image (Delete)"));
    m_nextImage->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    m_previousImage->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));

    connect(m_open, &QAction::triggered, m_model, &CropModel::openPanel);
    connect(m_openFolder, &QAction::triggered, m_model, &CropModel::openFolderPanel);
    connect(m_saveOverOriginal, &QAction::triggered, m_model, &CropModel::saveOverOriginal);
    connect(m_saveAsNew, &QAction::triggered, m_model, &CropModel::saveAsNewFile);
    connect(m_saveAllOverOriginals, &QAction::triggered, m_model, &CropModel::saveAllOverOriginals);
    connect(m_saveAllAsNew, &QAction::triggered, m_model, &CropModel::saveAllAsNew);
    connect(m_undoSave, &QAction::triggered, m_model, &CropModel::undoSave);
    // The active image is looked up when the action fires, not when it is connected; with none
    // active nothing happens.
    connect(m_remove, &QAction::triggered, this, [this] {
        if (const auto id = m_model->activeID())
            m_model->remove(*id);
    });
    m_keepJpegQuality->setCheckable(true);
    // Set before toggled is connected, so that taking over the model's value does not write it
    // back.
    m_keepJpegQuality->setChecked(m_model->keepJpegQuality());
    // Shown unchecked while it cannot take effect; the choice itself stays
    // for when it can.
    connect(m_keepJpegQuality, &QAction::toggled, this, [this](bool keep) {
        // update() unchecks the action when the option cannot apply, and that emits toggled(false)
        // too. Without this test the stored choice would be lost: with the choice on, setting Pad
        // would write false to the model, and clearing Pad could not bring the check mark back.
        if (m_model->canKeepJpegQuality())
            m_model->setKeepJpegQuality(keep);
    });
    connect(m_model, &CropModel::keepJpegQualityChanged, this, &WindowActions::update);
    // Pad and Shape decide whether JPEG quality can be kept, so a change of either has to refresh
    // that action.
    connect(m_model, &CropModel::padChanged, this, &WindowActions::update);
    connect(m_model, &CropModel::shapeChanged, this, &WindowActions::update);
    m_sameCrop->setCheckable(true);
    m_sameCrop->setToolTip(tr("Crop every image of one size to one rectangle that holds the "
                              "artwork of them all"));
    connect(m_sameCrop, &QAction::toggled, m_model, &CropModel::setSameCrop);
    connect(m_model, &CropModel::sameCropChanged, this, &WindowActions::update);
    m_actualPixels->setCheckable(true);
    m_actualPixels->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    m_leaveActualPixels->setShortcut(QKeySequence(Qt::Key_Escape));
    // Unchecking emits toggled, and the update() that follows disables Escape and the arrow keys
    // again.
    connect(m_leaveActualPixels, &QAction::triggered, m_actualPixels,
            [this] { m_actualPixels->setChecked(false); });
    connect(m_actualPixels, &QAction::toggled, this, &WindowActions::update);
    m_showAll->setCheckable(true);
    m_showAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    m_showAll->setIcon(Symbols::icon(Symbol::SquareGrid));
    m_showAll->setToolTip(tr("Show all images (Ctrl+G)"));
    connect(m_showAll, &QAction::toggled, this, &WindowActions::update);
    // These take the bare arrow keys, so they must be enabled only while the loupe is on; update()
    // sees to that. Whoever gets them from showEdge() connects what they do.
    for (const auto& [edge, name, key] :
         {std::tuple{Qt::LeftEdge, tr("Left Edge"), Qt::Key_Left},
          std::tuple{Qt::TopEdge, tr("Top Edge"), Qt::Key_Up},
          std::tuple{Qt::RightEdge, tr("Right Edge"), Qt::Key_Right},
          std::tuple{Qt::BottomEdge, tr("Bottom Edge"), Qt::Key_Down}}) {
        auto* action = new QAction(name, this);
        action->setShortcut(QKeySequence(key));
        m_showEdge[edgeIndex(edge)] = action;
    }
    connect(m_nextImage, &QAction::triggered, this, [this] { step(1); });
    connect(m_previousImage, &QAction::triggered, this, [this] { step(-1); });

    connect(m_model, &CropModel::itemsChanged, this, &WindowActions::update);
    connect(m_model, &CropModel::activeIDChanged, this, &WindowActions::update);
    connect(m_model, &CropModel::undoChanged, this, &WindowActions::update);
    connect(m_model, &CropModel::saveAllProgressChanged, this, &WindowActions::update);
    // Last, because it touches every action, the edge ones in the array included, and no model
    // signal has set their first state yet.
    update();
}

void WindowActions::update()
{
    const bool hasActive = m_model->active().has_value();
    m_open->setEnabled(true);
    m_openFolder->setEnabled(true);
    m_saveOverOriginal->setEnabled(hasActive);
    m_saveAsNew->setEnabled(hasActive);
    // An empty queue is ruled out by its own test, so the result does not hang on what allSaved()
    // says of no images. A save of all in progress blocks a second one.
    const bool canSaveAll =
        !m_model->allSaved() && !m_model->items().isEmpty() && !m_model->saveAllProgress();
    m_saveAllOverOriginals->setEnabled(canSaveAll);
    m_saveAllAsNew->setEnabled(canSaveAll);
    m_undoSave->setEnabled(m_model->canUndoSave());
    m_undoSave->setText(m_model->undoIsSaveAll() ? tr("Undo Save All") : tr("Undo Save"));
    m_remove->setEnabled(hasActive);
    // When the user's own toggle caused this call, the action already agrees with the model and
    // nothing is emitted, which ends the round trip.
    m_sameCrop->setChecked(m_model->sameCrop());
    const bool canKeep = m_model->canKeepJpegQuality();
    m_keepJpegQuality->setEnabled(canKeep);
    m_keepJpegQuality->setChecked(canKeep && m_model->keepJpegQuality());
    m_keepJpegQuality->setToolTip(canKeep ? QString()
                                          : tr("Off while Pad or Shape is set: a JPEG cut in "
                                               "its coded blocks cannot be padded."));
    // Positions count from 1.
    const auto position = m_model->activePosition();
    // With three images and the third active, 3 < 3 turns Next off and 3 > 1 leaves Previous on.
    // Without an active image both are off.
    m_nextImage->setEnabled(position && *position < m_model->items().size());
    m_previousImage->setEnabled(position && *position > 1);
    const bool queued = !m_model->items().isEmpty();
    m_showAll->setEnabled(queued);
    // Disabling an action does not uncheck it, so that is a step of its own. It comes before the
    // check mark is read for grid below, or the loupe would be judged by a grid that is about to
    // close.
    if (!queued)
        m_showAll->setChecked(false);
    // The grid takes the preview's place, so the loupe has nothing to show.
    const bool grid = m_showAll->isChecked();
    m_actualPixels->setEnabled(hasActive && !grid);
    // The loupe is dropped, not just disabled, so it does not come back by itself when the grid
    // closes or another image becomes active.
    if (!hasActive || grid)
        m_actualPixels->setChecked(false);
    // Read after the unchecking above, so that Escape and the arrow keys go off in the same pass.
    const bool loupe = m_actualPixels->isChecked();
    m_leaveActualPixels->setEnabled(loupe);
    for (QAction* edge : m_showEdge)
        edge->setEnabled(loupe);
}

QAction* WindowActions::showEdge(Qt::Edge edge) const
{
    return m_showEdge[edgeIndex(edge)];
}

// Stops at both ends of the queue rather than wrapping round.
void WindowActions::step(int step)
{
    const auto position = m_model->activePosition();
    if (!position)
        return;
    // From a position counted from 1 to an index counted from 0: at position 3 a step of -1 gives
    // index 1, the second image. At position 1 it gives -1, which the range test below turns away.
    const qsizetype to = *position - 1 + step;
    if (to >= 0 && to < m_model->items().size())
        m_model->select(m_model->items()[to].id);
}
