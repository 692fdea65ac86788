// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QWidget>

class CropModel;
class QComboBox;
class QFrame;
class QLabel;

// The "Background" choice beside the tolerance: White, Auto, or a colour
// picked in a colour dialog, and a swatch of the colour that counts as
// empty, named beside it: the one picked, or the one Auto found in the
// active image ("Found #202020"). The swatch is a round dot in a frame with
// its name, so it never passes for a check box. Children, for tests:
// "background" (the combo box), "backgroundSwatch" (the dot, a label),
// "backgroundSwatchName" (a label).
class BackgroundChooser : public QWidget
{
    Q_OBJECT

public:
    // The entries of the combo box, in order.
    enum Entry { White, Auto, Colour };

    explicit BackgroundChooser(CropModel* model, QWidget* parent = nullptr);

    QComboBox* comboBox() const { return m_combo; }
    // The colour the swatch shows; invalid while it shows none.
    QColor swatchColour() const { return m_swatchColour; }
    // Applies the look of the palette to the caption and the swatch.
    void applyLook();

private:
    void chosen(int entry);
    void followModel();

    CropModel* m_model;
    QLabel* m_caption;
    QComboBox* m_combo;
    QFrame* m_swatchFrame;
    QLabel* m_swatch;
    QLabel* m_swatchName;
    QColor m_swatchColour;
};
