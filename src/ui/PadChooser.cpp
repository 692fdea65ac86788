// SPDX-License-Identifier: GPL-3.0-or-later
#include "PadChooser.h"

#include "model/CropModel.h"
#include "ui/Style.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

// Far past any image's side, as the margin's; a percentage stops at 100.
constexpr int kMaximumPixels = 9999;
constexpr int kMaximumPercent = 100;
// The values double as row indexes in m_unit, so they must keep the order in which the constructor
// adds "px" and "%".
enum Unit { Pixels, Percent };

void setForeground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

// The order matters: the preset at index i is menu entry i + 1, after Original. 4:3 at index 1 is
// entry 2. Square must stay first, as the constructor names it by hand.
QList<QSize> PadChooser::presetShapes()
{
    return {QSize(1, 1), QSize(4, 3), QSize(3, 2), QSize(4, 5), QSize(16, 9)};
}

// Edits go to the model, and its padChanged and shapeChanged come back through followModel(),
// which brings the widgets into line with it.
PadChooser::PadChooser(CropModel* model, QWidget* parent)
    : QWidget(parent), m_model(model), m_padCaption(new QLabel(tr("Pad"), this)),
      m_pad(new QSpinBox(this)), m_unit(new QComboBox(this)),
      m_shapeCaption(new QLabel(tr("Shape"), this)), m_shape(new QComboBox(this)),
      m_custom(new QLineEdit(this))
{
    m_padCaption->setTextFormat(Qt::PlainText);
    m_pad->setObjectName(QStringLiteral("pad"));
    m_pad->setAccessibleName(tr("Pad"));
    m_pad->setToolTip(tr("Background added on every side of what is kept, past the image’s "
                         "edges where needed: transparent for an image with alpha, else the "
                         "background colour."));
    m_pad->setFocusPolicy(Qt::StrongFocus);
    m_padCaption->setBuddy(m_pad);
    m_unit->setObjectName(QStringLiteral("padUnit"));
    m_unit->addItem(tr("px"));
    m_unit->addItem(tr("%"));
    m_unit->setAccessibleName(tr("Pad unit"));
    m_unit->setFocusPolicy(Qt::StrongFocus);

    m_shapeCaption->setTextFormat(Qt::PlainText);
    m_shape->setObjectName(QStringLiteral("shape"));
    m_shape->addItem(tr("Original"));
    m_shape->addItem(tr("Square"));
    // Skips 1:1, already added as "Square". Entries 1 to 5 are then the presets and 6 is Custom.
    for (const QSize shape : presetShapes().sliced(1))
        m_shape->addItem(TrimPlan::shapeName(shape));
    m_shape->addItem(tr("Custom"));
    m_shape->setAccessibleName(tr("Shape"));
    m_shape->setToolTip(tr("The canvas grows (never shrinks) to this aspect, what is kept "
                           "centred on it."));
    m_shape->setFocusPolicy(Qt::StrongFocus);
    m_shapeCaption->setBuddy(m_shape);
    m_custom->setObjectName(QStringLiteral("customShape"));
    m_custom->setAccessibleName(tr("Custom shape"));
    m_custom->setPlaceholderText(tr("W:H"));
    // The second number may be empty, so a half-typed "16:" is accepted. Four digits, a colon and
    // four digits make the nine characters allowed below.
    m_custom->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{1,4}:[0-9]{0,4}")), m_custom));
    m_custom->setMaxLength(9);
    m_custom->setFixedWidth(m_custom->fontMetrics().horizontalAdvance(QStringLiteral("0000:0000")) +
                            16);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_padCaption);
    row->addWidget(m_pad);
    row->addWidget(m_unit);
    row->addSpacing(12);
    row->addWidget(m_shapeCaption);
    row->addWidget(m_shape);
    row->addWidget(m_custom);
    setTabOrder(m_pad, m_unit);
    setTabOrder(m_unit, m_shape);
    setTabOrder(m_shape, m_custom);

    // valueChanged also fires when code sets the value, unlike activated and textEdited below,
    // which only the user causes.
    connect(m_pad, &QSpinBox::valueChanged, this, &PadChooser::padEdited);
    connect(m_unit, &QComboBox::activated, this, &PadChooser::padEdited);
    connect(m_shape, &QComboBox::activated, this, &PadChooser::shapeChosen);
    connect(m_custom, &QLineEdit::textEdited, this,
            [this] { m_model->setShape(TrimPlan::shapeFrom(m_custom->text())); });
    connect(m_model, &CropModel::padChanged, this, &PadChooser::followModel);
    connect(m_model, &CropModel::shapeChanged, this, &PadChooser::followModel);
    followModel();
}

QWidget* PadChooser::first() const
{
    return m_pad;
}

QWidget* PadChooser::last() const
{
    return m_custom;
}

// Serves both number and unit. Just after a switch to percent the spin box may still hold a pixel
// amount, so it is capped here: 250 px becomes 100 %.
void PadChooser::padEdited()
{
    const bool percent = m_unit->currentIndex() == Percent;
    m_model->setPad(
        {std::min(m_pad->value(), percent ? kMaximumPercent : kMaximumPixels), percent});
}

void PadChooser::shapeChosen(int entry)
{
    const QList<QSize> presets = presetShapes();
    if (entry == 0) {
        m_model->setShape(std::nullopt);
    } else if (entry <= presets.size()) {
        // Entry 5 takes presets[4], which is 16:9.
        m_model->setShape(presets[entry - 1]);
    } else {
        // Custom: the field's shape, once it reads as one.
        m_custom->setVisible(true);
        m_custom->setFocus(Qt::OtherFocusReason);
        m_model->setShape(TrimPlan::shapeFrom(m_custom->text()));
        return;
    }
}

void PadChooser::followModel()
{
    const TrimPlan::Pad pad = m_model->pad();
    {
        // Without the blocker, setting the range or value would call padEdited() halfway through.
        // If the model went from 250 px to 40 %, the new range would first clamp to 100 and write
        // that back, with the unit still at pixels.
        const QSignalBlocker blocker(m_pad);
        // The range comes before the value: 250 px set under a limit of 100 would be cut to 100.
        m_pad->setRange(0, pad.percent ? kMaximumPercent : kMaximumPixels);
        m_pad->setValue(pad.amount);
    }
    m_unit->setCurrentIndex(pad.percent ? Percent : Pixels);
    const auto shape = m_model->shape();
    const QList<QSize> presets = presetShapes();
    // -1 stands both for no shape and for one outside the presets; the code below tells them apart
    // by shape itself.
    const qsizetype preset = shape ? presets.indexOf(*shape) : -1;
    // Custom stays chosen while its field is edited, whatever it reads.
    const bool custom = m_shape->currentIndex() == m_shape->count() - 1 && preset < 0;
    // No shape selects entry 0, 3:2 at index 2 selects entry 3, and a shape such as 7:5 selects
    // the last entry, Custom.
    if (!custom)
        m_shape->setCurrentIndex(!shape ? 0 : preset >= 0 ? int(preset) + 1 : m_shape->count() - 1);
    // The text is replaced only when it reads as another shape than the model's, so typing is not
    // overwritten by its own echo.
    if (shape && preset < 0 && TrimPlan::shapeFrom(m_custom->text()) != shape)
        m_custom->setText(TrimPlan::shapeName(*shape));
    // Comes last because it depends on the entry settled above.
    m_custom->setVisible(m_shape->currentIndex() == m_shape->count() - 1);
}

// The colour is stored in each caption's own palette, so it has to be applied again after the
// palette changes.
void PadChooser::applyLook()
{
    const QPalette& colours = palette();
    setForeground(m_padCaption, Style::secondary(colours));
    setForeground(m_shapeCaption, Style::secondary(colours));
}
