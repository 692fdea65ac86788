// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowActions.h"

#include "CropModel.h"
#include "Symbols.h"

#include <QAction>

WindowActions::WindowActions(CropModel* model, QObject* parent)
    : QObject(parent), m_model(model), m_open(new QAction(tr("Open…"), this)),
      m_openFolder(new QAction(tr("Open Folder…"), this)),
      m_saveOverOriginal(new QAction(tr("Save Over Original"), this)),
      m_saveAsNew(new QAction(tr("Save as New…"), this)), m_remove(new QAction(tr("Remove"), this))
{
    m_open->setShortcut(QKeySequence::Open);
    m_open->setIcon(Symbols::icon(Symbol::DocumentOpen));
    m_openFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    m_openFolder->setIcon(Symbols::icon(Symbol::FolderOpen));
    m_saveOverOriginal->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_saveOverOriginal->setIcon(Symbols::icon(Symbol::DocumentSave));
    m_saveAsNew->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    m_saveAsNew->setIcon(Symbols::icon(Symbol::DocumentSaveAs));
    // Delete is Linux's key for it; Backspace is where the other key sits.
    m_remove->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    m_remove->setIcon(Symbols::icon(Symbol::Trash));
    m_remove->setToolTip(tr("Remove the selected image (⌫)"));

    connect(m_open, &QAction::triggered, m_model, &CropModel::openPanel);
    connect(m_openFolder, &QAction::triggered, m_model, &CropModel::openFolderPanel);
    connect(m_saveOverOriginal, &QAction::triggered, m_model, &CropModel::saveOverOriginal);
    connect(m_saveAsNew, &QAction::triggered, m_model, &CropModel::saveAsNewFile);
    connect(m_remove, &QAction::triggered, this, [this] {
        if (const auto id = m_model->activeID())
            m_model->remove(*id);
    });

    connect(m_model, &CropModel::itemsChanged, this, &WindowActions::update);
    connect(m_model, &CropModel::activeIDChanged, this, &WindowActions::update);
    update();
}

void WindowActions::update()
{
    const bool hasActive = m_model->active().has_value();
    m_open->setEnabled(true);
    m_openFolder->setEnabled(true);
    m_saveOverOriginal->setEnabled(hasActive);
    m_saveAsNew->setEnabled(hasActive);
    m_remove->setEnabled(hasActive);
}
