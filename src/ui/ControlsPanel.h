// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BarPanel.h"

#include <QList>

class BackgroundChooser;
class CropModel;
class PadChooser;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QVariantAnimation;
class StatusRow;
class ToleranceSlider;
class WindowActions;

// The bar under the preview: the status line, the "Trim tolerance" slider
// while an image is active, and the open and save buttons, which trigger
// the window's actions and are enabled with them. Children, for tests:
// "status" (a StatusRow), "sliderRow", "tolerance" (the QSlider),
// "toleranceValue" (the number beside it), "margin" (a QSpinBox), the
// PadChooser's and the BackgroundChooser's, "ignoreSpecks" (a QComboBox:
// off, then 1 to 8 pixels), "sliderRowAnimation", the buttons "open", "saveAsNew",
// "saveOverOriginal", and "keepJpegQuality" (a QCheckBox beside them while a
// JPEG is active).
class ControlsPanel : public BarPanel
{
    Q_OBJECT

public:
    ControlsPanel(CropModel* model, WindowActions* actions, QWidget* parent = nullptr);

private:
    void applyLook() override;
    QWidget* makeSliderRow();
    QWidget* makeButtonRow(WindowActions* actions);
    void followTolerance();
    void followActive();
    void showSliderRow(bool shown);

    CropModel* m_model;
    StatusRow* m_status;
    QWidget* m_sliderRow = nullptr;
    ToleranceSlider* m_slider = nullptr;
    QLabel* m_caption = nullptr;
    QLabel* m_value = nullptr;
    QLabel* m_marginCaption = nullptr;
    QSpinBox* m_margin = nullptr;
    PadChooser* m_pad = nullptr;
    BackgroundChooser* m_background = nullptr;
    QLabel* m_specksCaption = nullptr;
    QComboBox* m_specks = nullptr;
    QCheckBox* m_keepJpegQuality = nullptr;
    QLabel* m_lowSymbol = nullptr;
    QLabel* m_highSymbol = nullptr;
    QList<QPushButton*> m_buttons;
    QVariantAnimation* m_sliderAnimation;
    bool m_sliderShown = false;
};
