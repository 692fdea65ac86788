// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QSize>
#include <QWidget>

class CropModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// "Pad" and "Shape" beside the margin: background added on every side of
// what is kept, in pixels or a percentage of its longer side, and the
// aspect the canvas then grows to (Original keeps its own; Custom reads
// W:H from a field shown beside it). Children, for tests: "pad" (a
// QSpinBox), "padUnit" (a QComboBox), "shape" (a QComboBox) and
// "customShape" (a QLineEdit).
class PadChooser : public QWidget
{
    Q_OBJECT

public:
    explicit PadChooser(CropModel* model, QWidget* parent = nullptr);

    // The focus chain's first and last widgets, for the panel's order.
    QWidget* first() const;
    QWidget* last() const;
    // Applies the look of the palette to the captions.
    void applyLook();

    // The aspects the shape menu offers after Original, in order; Custom
    // follows them.
    static QList<QSize> presetShapes();

private:
    void padEdited();
    void shapeChosen(int entry);
    void followModel();

    CropModel* m_model;
    QLabel* m_padCaption;
    QSpinBox* m_pad;
    QComboBox* m_unit;
    QLabel* m_shapeCaption;
    QComboBox* m_shape;
    QLineEdit* m_custom;
};
