// SPDX-License-Identifier: GPL-3.0-or-later
#include "DropZone.h"

#include "Fade.h"
#include "model/CropModel.h"
#include "ui/Style.h"
#include "ui/Symbols.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVariantAnimation>

namespace {

// Paints an invitation to drop or choose images and turns a click into CropModel::openPanel.
// layoutFor turns the widget's size into rectangles that both paintEvent and placeButton use, so
// the painted parts and the real child button stay in step. m_amount is the state they share:
// setTargeted starts the animation, each value it yields is stored there, and the button is then
// moved and a repaint asked for.
constexpr qreal kOuterPadding = 28;
constexpr qreal kHorizontalPadding = 44;
constexpr qreal kSpacing = 14;
constexpr qreal kButtonExtraSpace = 6;
constexpr qreal kSymbolSize = 52;
constexpr qreal kSentenceWidth = 380;
constexpr qreal kRadius = 16;
constexpr qreal kLineWidth = 2;
constexpr qreal kTargetedScale = 1.01;
constexpr int kTargetedDuration = 120;
constexpr int kSentenceFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

// One source for the text that is measured, painted and read out, so the height reserved for it
// fits what is drawn.
QString sentence()
{
    return DropZone::tr("Transparent and white edges get trimmed to the artwork. Drop several "
                        "images — or a folder — to queue them up.");
}

// Used for measuring as well as painting: a change of weight or size here moves the parts below
// the title too.
QFont titleFont()
{
    QFont font = Style::title3();
    font.setWeight(QFont::DemiBold);
    return font;
}

QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(float(colour.alphaF() * alpha));
    return colour;
}

// A push button of the larger control size.
class LargeButton : public QPushButton
{
public:
    LargeButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

    // The larger hint is what layoutFor and contentHeight read, so the extra 28 by 10 is counted
    // in the layout. No layout manager sizes the button; placeButton does.
    QSize sizeHint() const override { return QPushButton::sizeHint() + QSize(28, 10); }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace

DropZone::DropZone(CropModel* model, QWidget* parent)
    : QWidget(parent), m_model(model), m_button(new LargeButton(tr("Choose Images…"), this)),
      m_animation(new QVariantAnimation(this))
{
    setAccessibleName(tr("Drop images here"));
    setAccessibleDescription(sentence());
    m_button->setObjectName(QStringLiteral("chooseImages"));
    m_button->setAccessibleName(tr("Choose Images…"));
    m_button->setAutoDefault(false);
    connect(m_button, &QPushButton::clicked, m_model, &CropModel::openPanel);

    m_animation->setObjectName(QStringLiteral("targetedAnimation"));
    Fade::setUp(*m_animation, kTargetedDuration);
    // m_amount has to be set first, since placeButton and the repaint both read it.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_amount = value.toReal();
        placeButton();
        update();
    });
}

void DropZone::setTargeted(bool targeted)
{
    // Without this check a repeated call with the same value would start the easing over from the
    // current amount.
    if (targeted == m_targeted)
        return;
    m_targeted = targeted;
    Fade::retarget(*m_animation, m_amount, targeted ? 1.0 : 0.0);
}

// Measured with the flags paintEvent draws with, so the lines break at the same places. The height
// of 1e6 is merely room enough for the wrapped text.
qreal DropZone::sentenceHeight(qreal textWidth)
{
    return QFontMetricsF(Style::callout())
        .boundingRect(QRectF(0, 0, textWidth, 1e6), kSentenceFlags, sentence())
        .height();
}

// Has to add up the same heights and gaps that layoutFor steps through; if one changes alone, the
// block is no longer centred in the frame.
qreal DropZone::contentHeight(qreal sentenceHeight) const
{
    return kSymbolSize + kSpacing + QFontMetricsF(titleFont()).height() + kSpacing +
           sentenceHeight + kSpacing + kButtonExtraSpace + m_button->sizeHint().height();
}

// Gives the idle positions; the growth is applied later by the callers. In a widget 600 wide the
// frame is 544, the inner width 456 and the sentence gets its full 380. At 400 wide these are 344
// and 256, so the sentence narrows to 256. Below 144 the inner width would be negative and is held
// at 0.
DropZone::Layout DropZone::layoutFor(const QRectF& area) const
{
    Layout layout;
    layout.frame = area.adjusted(kOuterPadding, kOuterPadding, -kOuterPadding, -kOuterPadding);
    const qreal inner = std::max<qreal>(0, layout.frame.width() - 2 * kHorizontalPadding);
    const qreal textWidth = std::min(kSentenceWidth, inner);
    const qreal centreX = layout.frame.center().x();
    // The wrapped sentence is laid out once: its height places everything.
    const qreal textHeight = sentenceHeight(textWidth);
    // Starts half the content's height above the frame's centre; from here y runs down from part
    // to part.
    qreal y = layout.frame.center().y() - contentHeight(textHeight) / 2;

    layout.symbol = QRectF(centreX - kSymbolSize / 2, y, kSymbolSize, kSymbolSize);
    y += kSymbolSize + kSpacing;
    const qreal titleHeight = QFontMetricsF(titleFont()).height();
    layout.title = QRectF(layout.frame.left(), y, layout.frame.width(), titleHeight);
    y += titleHeight + kSpacing;
    layout.sentence = QRectF(centreX - textWidth / 2, y, textWidth, textHeight);
    y += textHeight + kSpacing + kButtonExtraSpace;
    const QSizeF button = m_button->sizeHint();
    layout.button = QRectF(QPointF(centreX - button.width() / 2, y), button);
    return layout;
}

// The painter's scaling does not reach a child widget, so the button is moved by hand with the
// same factor as in paintEvent. Its size stays as it is. A button whose centre lies 100 below the
// frame's centre ends up 101 below it when fully targeted.
void DropZone::placeButton()
{
    // The button follows the growing frame: its centre moves with the scale.
    const Layout layout = layoutFor(QRectF(rect()));
    const QPointF centre = layout.frame.center();
    const qreal scale = 1 + (kTargetedScale - 1) * m_amount;
    const QPointF buttonCentre = centre + (layout.button.center() - centre) * scale;
    QRectF button = layout.button;
    button.moveCenter(buttonCentre);
    m_button->setGeometry(button.toRect());
}

void DropZone::paintEvent(QPaintEvent*)
{
    const Layout layout = layoutFor(QRectF(rect()));
    const QPalette& colours = palette();
    const QColor accent = Style::accent(colours);
    const QColor secondary = Style::secondary(colours);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = layout.frame.center();
    const qreal scale = 1 + (kTargetedScale - 1) * m_amount;
    // Moves the origin to the frame's centre, scales and moves it back, so the frame grows evenly
    // on all sides. A 544 wide frame gains 2.72 on the left and right, well within the padding of
    // 28.
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);

    // Stroked inside its edge: inset by half the line.
    const QRectF edge =
        layout.frame.adjusted(kLineWidth / 2, kLineWidth / 2, -kLineWidth / 2, -kLineWidth / 2);
    // The tint goes under the dashes and fades in with the amount, up to an alpha factor of 0.06.
    if (m_amount > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(accent, 0.06 * m_amount));
        painter.drawRoundedRect(layout.frame, kRadius, kRadius);
    }
    QPen dashes(Style::mix(withAlpha(secondary, 0.35), accent, m_amount), kLineWidth,
                Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt counts dashes in line widths: 9 drawn, 7 left out.
    dashes.setDashPattern({9 / kLineWidth, 7 / kLineWidth});
    dashes.setMiterLimit(10);
    painter.setPen(dashes);
    painter.setBrush(Qt::NoBrush);
    // The radius shrinks by the same half line as the rectangle, 16 to 15, so the line's outer
    // edge follows the frame's own corners.
    painter.drawRoundedRect(edge, kRadius - kLineWidth / 2, kRadius - kLineWidth / 2);

    Symbols::paint(painter, Symbol::PhotoOnRectangle, layout.symbol,
                   Style::mix(secondary, accent, m_amount));
    painter.setFont(titleFont());
    painter.setPen(Style::primary(colours));
    painter.drawText(layout.title, Qt::AlignCenter | Qt::TextSingleLine, tr("Drop images here"));
    painter.setFont(Style::callout());
    painter.setPen(secondary);
    painter.drawText(layout.sentence, kSentenceFlags, sentence());
}

void DropZone::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The button sits in no layout, so each new size has to place it again.
    placeButton();
}

void DropZone::mousePressEvent(QMouseEvent* event)
{
    // A press of another button while the left one is held clears the flag, which calls the click
    // off.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void DropZone::mouseReleaseEvent(QMouseEvent* event)
{
    // Both press and release must be of the left button, and the release must fall inside the
    // widget, so dragging off it before letting go cancels.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    // Reset before openPanel is called, so no press is left pending whatever that call does.
    m_pressed = false;
    event->accept();
    if (click)
        m_model->openPanel();
}

// Room for the sentence at its full width: 2 × (28 + 44) + 380 = 524, with two extra gaps of 14 in
// the height.
QSize DropZone::sizeHint() const
{
    const qreal width = 2 * (kOuterPadding + kHorizontalPadding) + kSentenceWidth;
    return QSizeF(width,
                  2 * kOuterPadding + 2 * kSpacing + contentHeight(sentenceHeight(kSentenceWidth)))
        .toSize();
}

// The sentence may narrow to 240, giving a width of 384. The height is measured at that width,
// where the text can wrap onto more lines.
QSize DropZone::minimumSizeHint() const
{
    const qreal textWidth = 240;
    const qreal width = 2 * (kOuterPadding + kHorizontalPadding) + textWidth;
    return QSizeF(width, 2 * kOuterPadding + contentHeight(sentenceHeight(textWidth))).toSize();
}
