// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackgroundChooser.h"

#include "model/CropModel.h"
#include "ui/Style.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

namespace {

// Keeps a combo box and a colour swatch in step with the background the model holds. A user's
// choice goes to the model in chosen(), and the model's signals lead back to followModel(), which
// sets the entry, the swatch colour and its texts, then has applyLook() paint the dot. The colour
// kept in m_swatchColour is derived there, and the colour dialog starts from it.
QString hexOf(const QColor& colour)
{
    // HexRgb leaves out any alpha, so 171, 205, 239 reads #ABCDEF.
    return colour.name(QColor::HexRgb).toUpper();
}

} // namespace

BackgroundChooser::BackgroundChooser(CropModel* model, QWidget* parent)
    : QWidget(parent), m_model(model), m_caption(new QLabel(tr("Background"), this)),
      m_combo(new QComboBox(this)), m_swatchFrame(new QFrame(this)),
      m_swatch(new QLabel(m_swatchFrame)), m_swatchName(new QLabel(m_swatchFrame))
{
    m_caption->setTextFormat(Qt::PlainText);
    m_combo->setObjectName(QStringLiteral("background"));
    // Added in the order of Entry: chosen() and followModel() use its values as combo box indexes.
    m_combo->addItem(tr("White"));
    m_combo->addItem(tr("Auto"));
    m_combo->addItem(tr("Colour…"));
    m_combo->setAccessibleName(tr("Background"));
    m_combo->setFocusPolicy(Qt::StrongFocus);
    m_caption->setBuddy(m_combo);
    m_swatch->setObjectName(QStringLiteral("backgroundSwatch"));
    m_swatch->setAccessibleName(tr("Background colour"));
    m_swatchName->setObjectName(QStringLiteral("backgroundSwatchName"));
    m_swatchName->setTextFormat(Qt::PlainText);
    m_swatchName->setFont(Style::withTabularDigits(Style::caption()));
    m_swatchFrame->setFrameShape(QFrame::StyledPanel);
    auto* chip = new QHBoxLayout(m_swatchFrame);
    chip->setContentsMargins(5, 2, 6, 2);
    chip->setSpacing(4);
    chip->addWidget(m_swatch);
    chip->addWidget(m_swatchName);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_caption);
    row->addWidget(m_combo);
    row->addWidget(m_swatchFrame);

    // Activated, not changed: "Colour…" chosen again picks another colour.
    connect(m_combo, &QComboBox::activated, this, &BackgroundChooser::chosen);
    connect(m_model, &CropModel::backgroundChanged, this, &BackgroundChooser::followModel);
    // Auto's colour is found anew for each image and tolerance.
    connect(m_model, &CropModel::activeKeptRectChanged, this, &BackgroundChooser::followModel);
    // The signals only tell of later changes, so the state at the start is read here.
    followModel();
}

// Sets no swatch itself: a new background shows once the model signals it.
void BackgroundChooser::chosen(int entry)
{
    using CropEngine::Background;
    switch (entry) {
    case White:
        m_model->setBackground(Background::white());
        return;
    case Auto:
        m_model->setBackground(Background::automatic());
        return;
    default:
        break;
    }
    // From the colour now counting as empty, so a small change is a small step.
    const QColor start = m_swatchColour.isValid() ? m_swatchColour : QColor(Qt::white);
    QColorDialog dialog(start, this);
    dialog.setWindowTitle(tr("Background"));
    // The combo box already stands on "Colour…" here, so after a cancel the entry must return to,
    // say, Auto.
    if (dialog.exec() == QDialog::Accepted && dialog.selectedColor().isValid())
        m_model->setBackground(Background::colour(dialog.selectedColor().rgb()));
    else
        followModel(); // back to what the model holds
}

// Rebuilds everything shown from the model alone, so it may run at any time and after either
// signal.
void BackgroundChooser::followModel()
{
    const CropEngine::Background background = m_model->background();
    // Following the model is no choice by the user, so the combo box stays silent while its index
    // is set.
    const QSignalBlocker blocker(m_combo);
    QString tip;
    // Filled only when Auto has no colour; otherwise the label shows the tip's text.
    QString name;
    switch (background.kind()) {
    case CropEngine::Background::Kind::White:
        m_combo->setCurrentIndex(White);
        m_swatchColour = QColor(Qt::white);
        break;
    case CropEngine::Background::Kind::Auto:
        m_combo->setCurrentIndex(Auto);
        if (const auto found = m_model->activeBorderColour())
            m_swatchColour = QColor::fromRgb(*found);
        else
            m_swatchColour = QColor();
        if (m_swatchColour.isValid())
            tip = tr("Found %1").arg(hexOf(m_swatchColour));
        else
            //: Beside Auto while no image shows which colour it finds.
            name = tr("None yet");
        break;
    case CropEngine::Background::Kind::Colour:
        m_combo->setCurrentIndex(Colour);
        m_swatchColour = QColor::fromRgb(background.colour());
        break;
    }
    // Auto's "Found #202020" stays as it is; White gets #FFFFFF here, and without a colour the tip
    // stays empty.
    if (tip.isEmpty() && m_swatchColour.isValid())
        tip = hexOf(m_swatchColour);
    m_swatch->setToolTip(tip);
    m_swatch->setAccessibleDescription(tip);
    m_swatchName->setText(name.isEmpty() ? tip : name);
    m_swatchFrame->setToolTip(tr("The colour that counts as empty"));
    // Must follow the switch, since the dot is painted from m_swatchColour.
    applyLook();
}

void BackgroundChooser::applyLook()
{
    const QPalette& colours = palette();
    QPalette caption = m_caption->palette();
    caption.setColor(QPalette::WindowText, Style::secondary(colours));
    m_caption->setPalette(caption);
    m_swatchName->setPalette(caption);
    // A dot of the colour with a faint edge, so white shows on a light bar;
    // without a colour, the edge alone.
    const int side = qRound(m_caption->fontMetrics().height() * 0.8);
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels: a side of 13 at ratio 2 makes 26, still shown 13 wide.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, so the corners around the dot need clearing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Style::tertiary(colours), 1));
    painter.setBrush(m_swatchColour.isValid() ? QBrush(m_swatchColour) : QBrush(Qt::NoBrush));
    // Inset by half the pen's width, so the edge isn't clipped: with side 13 the outline runs from
    // 0 to 13.
    painter.drawEllipse(QRectF(0.5, 0.5, side - 1, side - 1));
    painter.end();
    m_swatch->setPixmap(pixmap);
}
