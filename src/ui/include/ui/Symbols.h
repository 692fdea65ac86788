// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

class QPainter;
class QRectF;

// The small pictures of the window. Tinted ones are drawn by the program
// itself, so they take the colour their place asks for (orange warnings,
// green check marks, the accent) and look the same on every desktop; menu
// and button icons come from the freedesktop icon theme where a standard
// name fits, with the same drawings as fallback.
enum class Symbol {
    PhotoOnRectangle,        // the drop zone's picture
    ArrowRight,              // between the sizes in the header
    CircleDashed,            // low tolerance end of the slider
    CircleDashedInsetFilled, // high tolerance end of the slider
    CheckmarkCircleFill,     // saved
    ExclamationTriangleFill, // an error
    Plus,                    // add to the queue
    Trash,                   // remove from the queue
    ArrowsCirclePath,        // check for updates
    DocumentOpen,
    FolderOpen,
    DocumentSave,
    DocumentSaveAs,
    Quit,
    Help,
    About,
    SquareGrid, // the queue as a grid
};

namespace Symbols {

// Draws the symbol filling rect in colour.
void paint(QPainter& painter, Symbol symbol, const QRectF& rect, const QColor& colour);
// The symbol at a logical size for the device pixel ratio, in colour.
QPixmap pixmap(Symbol symbol, int size, const QColor& colour, qreal devicePixelRatio);
// For menus and buttons: the theme's icon, else the drawing in the text colour.
QIcon icon(Symbol symbol);

} // namespace Symbols
