// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeaderView.h"

#include "ElidedLabel.h"
#include "model/CropModel.h"
#include "ui/Style.h"
#include "ui/Symbols.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

// Lays out and paints the name, queue place and sizes of the active image. Model signals lead to
// refresh, which takes a new HeaderContent and, if it differs, hands its parts to the child
// widgets and calls relayout. The size hints, heightForWidth and relayout share the same small
// measuring methods, so the room asked for matches the room used. Whether the sizes go on a second
// line follows from the width alone for a given content and font.
constexpr int kHorizontalPadding = 16;
constexpr int kVerticalPadding = 9;
constexpr int kRowSpacing = 8;
constexpr int kMinimumGap = 12;
constexpr int kLineSpacing = 3;
constexpr int kNameRowMinimum = 110;

// Set on the name label once; the label's own size hint then reflects it.
QFont nameFont()
{
    QFont font = Style::callout();
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

// "2 of 5" on a capsule; always its full size.
class HeaderView::Badge : public QWidget
{
public:
    explicit Badge(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("badge"));
        setFont(Style::withTabularDigits(Style::caption()));
    }

    QString text() const { return m_text; }
    void setText(const QString& text)
    {
        m_text = text;
        setAccessibleName(text);
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics = fontMetrics();
        // 7 of padding at each end and 2 above and below the text.
        return {metrics.horizontalAdvance(m_text) + 2 * 7, metrics.height() + 2 * 2};
    }
    // Equal to the full hint, so that the name gives way and not the badge.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF capsule = QRectF(rect());
        // Half the height as radius makes the two ends half circles.
        const qreal radius = capsule.height() / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(Style::quaternary(palette()));
        painter.drawRoundedRect(capsule, radius, radius);
        painter.setPen(Style::secondary(palette()));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
    }

private:
    QString m_text;
};

// "1200×800 → 1000×640": the untrimmed size, an arrow, the trimmed size in
// the accent colour when trimming changes it, for an animation how many
// frames it has, and how many images share the rectangle. Always its full
// size.
class HeaderView::DimensionsRow : public QWidget
{
public:
    explicit DimensionsRow(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("dimensions"));
        setFont(Style::withTabularDigits(Style::callout()));
    }

    const HeaderContent::Dimensions& dimensions() const { return m_dimensions; }
    void setDimensions(const HeaderContent::Dimensions& dimensions)
    {
        m_dimensions = dimensions;
        // Both strings go in through one arg call, so a "%2" inside the first would not be
        // replaced by the second.
        setAccessibleName(QCoreApplication::translate("HeaderView", "%1, trimmed to %2")
                              .arg(dimensions.untrimmed, dimensions.trimmed) +
                          dimensions.notes());
        updateGeometry();
        update();
    }

    // Adds up the same widths that paintEvent steps over. The notes need no gap before them
    // because their texts begin with a comma and a space. The height is that of the taller of the
    // two fonts.
    QSize sizeHint() const override
    {
        const int height = std::max(fontMetrics().height(), QFontMetrics(trimmedFont()).height());
        return {untrimmedWidth() + kSpacing + arrowSize() + kSpacing + trimmedWidth() +
                    notesWidth(),
                height};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QPalette& colours = palette();
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        // The left edge of this rectangle moves right past each piece. With an untrimmed size 60
        // wide and an arrow of 10, the arrow starts at 66 and the trimmed size at 82.
        QRect part = rect();
        painter.setPen(Style::secondary(colours));
        painter.drawText(part, flags, m_dimensions.untrimmed);
        part.setLeft(part.left() + untrimmedWidth() + kSpacing);
        const int arrow = arrowSize();
        Symbols::paint(painter, Symbol::ArrowRight,
                       QRectF(part.left(), (height() - arrow) / 2.0, arrow, arrow),
                       Style::tertiary(colours));
        part.setLeft(part.left() + arrow + kSpacing);
        painter.setFont(trimmedFont());
        painter.setPen(m_dimensions.willTrim ? Style::accent(colours) : Style::secondary(colours));
        painter.drawText(part, flags, m_dimensions.trimmed);
        part.setLeft(part.left() + trimmedWidth());
        // Back to the regular weight, which notesWidth measures with.
        painter.setFont(font());
        painter.setPen(Style::secondary(colours));
        painter.drawText(part, flags, m_dimensions.notes());
    }

private:
    static constexpr int kSpacing = 6;

    // Derived from the widget's font at each call, so measuring and painting agree after a font
    // change.
    QFont trimmedFont() const
    {
        QFont bold = font();
        bold.setWeight(QFont::DemiBold);
        return bold;
    }
    int untrimmedWidth() const { return fontMetrics().horizontalAdvance(m_dimensions.untrimmed); }
    int trimmedWidth() const
    {
        return QFontMetrics(trimmedFont()).horizontalAdvance(m_dimensions.trimmed);
    }
    int notesWidth() const { return fontMetrics().horizontalAdvance(m_dimensions.notes()); }
    // The arrow at the size of caption 2 text.
    static int arrowSize() { return qRound(QFontMetricsF(Style::caption2()).height() * 0.8); }

    HeaderContent::Dimensions m_dimensions;
};

HeaderView::HeaderView(CropModel* model, QWidget* parent)
    : BarPanel(parent), m_model(model), m_name(new ElidedLabel(this)), m_badge(new Badge(this)),
      m_dimensions(new DimensionsRow(this))
{
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setFont(nameFont());
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The height depends on the width, since a narrow header puts the sizes on a second line.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    // One change in the model may raise several of these signals; refresh returns early when the
    // content comes out the same.
    connect(m_model, &CropModel::itemsChanged, this, &HeaderView::refresh);
    connect(m_model, &CropModel::activeIDChanged, this, &HeaderView::refresh);
    connect(m_model, &CropModel::activeKeptRectChanged, this, &HeaderView::refresh);
    // The signals tell of later changes; an item that is active already is picked up here.
    refresh();
}

void HeaderView::refresh()
{
    HeaderContent content = HeaderContent::of(*m_model);
    if (content == m_content)
        return;
    m_content = std::move(content);
    m_name->setText(m_content.name);
    m_name->setVisible(!m_content.isEmpty());
    m_badge->setText(m_content.badge.value_or(QString()));
    m_badge->setVisible(m_content.badge.has_value());
    // Without sizes the row keeps its last ones, unseen, as it is hidden below.
    if (m_content.dimensions)
        m_dimensions->setDimensions(*m_content.dimensions);
    m_dimensions->setVisible(m_content.dimensions.has_value());
    updateGeometry();
    // Called directly because new content can leave the header's own size as it was, and then no
    // resize event would place the children.
    relayout();
}

// With a badge, the row must hold at least an ellipsis, the gap and the whole badge. An ellipsis
// of 12 and a badge of 100 need 12 + 8 + 100 = 120, more than the usual 110; a badge of 50 needs
// 70, so 110 stands.
int HeaderView::nameRowMinimum() const
{
    if (!m_content.badge)
        return kNameRowMinimum;
    const int ellipsis = m_name->fontMetrics().horizontalAdvance(QChar(0x2026));
    return std::max(kNameRowMinimum, ellipsis + kRowSpacing + m_badge->sizeHint().width());
}

int HeaderView::nameRowHeight() const
{
    const int name = m_name->sizeHint().height();
    return m_content.badge ? std::max(name, m_badge->sizeHint().height()) : name;
}

// Two spacings around the minimum gap make 28, so a sizes row 150 wide takes 178.
int HeaderView::dimensionsPart() const
{
    if (!m_content.dimensions)
        return 0;
    return kRowSpacing + kMinimumGap + kRowSpacing + m_dimensions->sizeHint().width();
}

// With a sizes row 150 wide and a name row minimum of 110, the contents need 110 + 178 = 288 and
// the header 320: at 320 it stays on one line, at 319 it takes two. Without sizes it is one line
// at any width.
bool HeaderView::needsTwoLines(int width) const
{
    return m_content.dimensions &&
           width - 2 * kHorizontalPadding < nameRowMinimum() + dimensionsPart();
}

// Judges the width it is asked about, not m_twoLines, which describes the current width. With a
// name row 16 high and sizes 17 high, one line gives 17 + 18 = 35 and two give 16 + 3 + 17 + 18 =
// 54.
int HeaderView::heightForWidth(int width) const
{
    if (m_content.isEmpty())
        return 0;
    const int name = nameRowHeight();
    const int dimensions = m_content.dimensions ? m_dimensions->sizeHint().height() : 0;
    const int content =
        needsTwoLines(width) ? name + kLineSpacing + dimensions : std::max(name, dimensions);
    return content + 2 * kVerticalPadding;
}

// Wide enough for the whole name, the badge and the sizes on one line. Since the name row is never
// taken below its minimum, heightForWidth answers with the one-line height.
QSize HeaderView::sizeHint() const
{
    if (m_content.isEmpty())
        return {0, 0};
    const int badge = m_content.badge ? kRowSpacing + m_badge->sizeHint().width() : 0;
    const int width = 2 * kHorizontalPadding +
                      std::max(nameRowMinimum(), m_name->sizeHint().width() + badge) +
                      dimensionsPart();
    return {width, heightForWidth(width)};
}

// The two rows lie under each other here, so the wider one decides. With sizes this width is too
// small for one line, and the height is that of two.
QSize HeaderView::minimumSizeHint() const
{
    if (m_content.isEmpty())
        return {0, 0};
    const int dimensions = m_content.dimensions ? m_dimensions->sizeHint().width() : 0;
    const int width = 2 * kHorizontalPadding + std::max(nameRowMinimum(), dimensions);
    return {width, heightForWidth(width)};
}

void HeaderView::relayout()
{
    const bool twoLines = needsTwoLines(width());
    if (twoLines != m_twoLines) {
        m_twoLines = twoLines;
        // The other arrangement has another height, so the parent layout has to ask again.
        updateGeometry();
    }
    if (m_content.isEmpty())
        return;

    const int available = width() - 2 * kHorizontalPadding;
    const int nameHeight = nameRowHeight();
    const QSize dimensions = m_content.dimensions ? m_dimensions->sizeHint() : QSize();
    // Without sizes the QSize is the invalid one, -1 by -1, so the name's height wins.
    const int lineHeight = m_twoLines ? nameHeight : std::max(nameHeight, dimensions.height());
    // On one line with sizes, needsTwoLines has already made sure of the minimum; the lower bound
    // takes effect only without sizes.
    const int nameRowWidth =
        m_twoLines ? available : std::max(nameRowMinimum(), available - dimensionsPart());

    // The name gets what the badge leaves; the badge follows it.
    const int badgeWidth = m_content.badge ? m_badge->sizeHint().width() : 0;
    const int badgePart = m_content.badge ? kRowSpacing + badgeWidth : 0;
    // The inner max keeps the upper bound from going below 0, as std::clamp requires. In a row of
    // 200 with a badge part of 58, a name 90 wide gets its 90 and the badge starts at 16 + 90 + 8
    // = 114; a longer name is cut to 142.
    const int nameWidth =
        std::clamp(m_name->sizeHint().width(), 0, std::max(0, nameRowWidth - badgePart));
    const int top = kVerticalPadding;
    const auto centred = [&](int height) { return top + (lineHeight - height) / 2; };
    m_name->setGeometry(kHorizontalPadding, centred(m_name->sizeHint().height()), nameWidth,
                        m_name->sizeHint().height());
    if (m_content.badge) {
        const QSize badge = m_badge->sizeHint();
        m_badge->setGeometry(kHorizontalPadding + nameWidth + kRowSpacing, centred(badge.height()),
                             badge.width(), badge.height());
    }
    if (m_content.dimensions) {
        // Under the name the sizes start at the left padding; on one line they end at the right
        // one.
        const QPoint at = m_twoLines ? QPoint(kHorizontalPadding, top + nameHeight + kLineSpacing)
                                     : QPoint(kHorizontalPadding + available - dimensions.width(),
                                              centred(dimensions.height()));
        m_dimensions->setGeometry(QRect(at, dimensions));
    }
}

void HeaderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// A new font or style can change the children's hints without any resize, so the header's hint and
// their places are both renewed.
void HeaderView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        relayout();
    }
    BarPanel::changeEvent(event);
}
