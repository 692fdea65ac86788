// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlsPanel.h"

#include "BackgroundChooser.h"
#include "Fade.h"
#include "model/CropModel.h"
#include "PadChooser.h"
#include "StatusRow.h"
#include "ToleranceSlider.h"
#include "ui/Style.h"
#include "ui/Symbols.h"
#include "ui/WindowActions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace {

// Builds the bar and keeps its widgets in step with the model and the window's actions. An edit
// goes from a widget to the model or an action, whose change signal then sets the widget again;
// the slider, the margin and the specks box are blocked meanwhile, so that the answer is not taken
// for a new edit. The slider row has to be made before the button row, since the tab order set
// with the buttons names widgets from both. Whether an image is active decides if the slider row
// shows, with an animation when the panel is visible.
constexpr int kPadding = 16;
constexpr int kSpacing = 14;
constexpr int kSliderRowDuration = 180;
// Far past any image's side: the kept rectangle stops at the image's edges.
constexpr int kMaximumMargin = 9999;

// The button filled with the accent colour: the one the window expects.
class ProminentButton : public QPushButton
{
public:
    // With this attribute Qt repaints the button as the mouse enters and leaves, which the lighter
    // fill in paintEvent depends on.
    explicit ProminentButton(QWidget* parent) : QPushButton(parent) { setAttribute(Qt::WA_Hover); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStyleOptionButton option;
        // Only the text is taken from the option; the shape, the fill and the focus ring are all
        // drawn here, not by the style.
        initStyleOption(&option);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette& colours = palette();
        // The current group's colours: off, the disabled ones, which the
        // panel makes plainly quiet.
        QColor fill = Style::accent(colours);
        // A press wins over hovering, and a disabled button gets neither shade, even with the
        // mouse over it.
        if (isEnabled() && isDown())
            fill = fill.darker(115);
        else if (isEnabled() && underMouse())
            fill = fill.lighter(108);
        // One pixel in on each side, so the smoothed edge is not cut off: a button of 100 × 30
        // gets a shape of 98 × 28.
        const QRectF shape = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(shape, 6, 6);
        // The focus ring lies inside the fill, so it takes the text's colour to stand out from it.
        if (hasFocus()) {
            QColor ring = colours.color(QPalette::HighlightedText);
            ring.setAlphaF(0.7f);
            painter.setPen(QPen(ring, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(shape.adjusted(2, 2, -2, -2), 4, 4);
        }
        painter.setPen(colours.color(QPalette::HighlightedText));
        // The title still holds the action's "&"; with this flag it marks the mnemonic instead of
        // being drawn as a character.
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, option.text);
    }
};

// The button stands for the action: same title, enabled with it, and a
// click triggers it. The shortcut stays with the action alone.
void follow(QPushButton* button, QAction* action)
{
    // Captured by value: the connection below runs this long after follow() has returned.
    const auto sync = [button, action] {
        button->setText(action->text());
        // A screen reader should not meet the mnemonic's mark: "&Open" becomes "Open". The text is
        // a copy, so the action keeps its own.
        button->setAccessibleName(action->text().remove(QLatin1Char('&')));
        button->setEnabled(action->isEnabled());
    };
    // The signal tells only of later changes, so the first state is copied by hand.
    sync();
    QObject::connect(action, &QAction::changed, button, sync);
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
}

// Sets the colour for every colour group, so the text looks the same when the widget is disabled
// or its window inactive.
void setForeground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

ControlsPanel::ControlsPanel(CropModel* model, WindowActions* actions, QWidget* parent)
    : BarPanel(parent), m_model(model), m_status(new StatusRow(model, this)),
      m_sliderAnimation(new QVariantAnimation(this))
{
    m_status->setObjectName(QStringLiteral("status"));
    // Each row carries the spacing under it, so a hidden one leaves none.
    m_status->setContentsMargins(0, 0, 0, kSpacing);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(0);
    layout->addWidget(m_status);
    layout->addWidget(makeSliderRow());
    layout->addWidget(makeButtonRow(actions));
    // Needs the labels, choosers and buttons that the two calls above create, so it cannot come
    // earlier.
    applyLook();

    m_sliderAnimation->setObjectName(QStringLiteral("sliderRowAnimation"));
    Fade::setUp(*m_sliderAnimation, kSliderRowDuration);
    // The animated value is the share of the row's natural height to show: at 0.25 a row of 120
    // pixels is capped at 30. The hint is read at each step, so a change of the contents is
    // followed.
    connect(m_sliderAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_sliderRow->setMaximumHeight(qRound(v.toReal() * m_sliderRow->sizeHint().height()));
    });
    // Runs at the natural end, not after stop(). The cap is lifted so that the row can grow again,
    // and a closing row is hidden only now, once it has been seen to shrink.
    connect(m_sliderAnimation, &QVariantAnimation::finished, this, [this] {
        m_sliderRow->setMaximumHeight(QWIDGETSIZE_MAX);
        m_sliderRow->setVisible(m_sliderShown);
    });

    connect(m_model, &CropModel::toleranceChanged, this, &ControlsPanel::followTolerance);
    connect(m_model, &CropModel::marginChanged, this, [this] {
        // Otherwise setValue would send the model's own margin back to it through valueChanged.
        const QSignalBlocker blocker(m_margin);
        m_margin->setValue(m_model->margin());
    });
    connect(m_model, &CropModel::activeIDChanged, this, &ControlsPanel::followActive);
    connect(m_model, &CropModel::itemsChanged, this, &ControlsPanel::followActive);
    followTolerance();
    // Set directly, so that showSliderRow, called from followActive, finds nothing to change and
    // the first state appears without an animation.
    m_sliderShown = m_model->active().has_value();
    m_sliderRow->setVisible(m_sliderShown);
    followActive();
}

void ControlsPanel::followActive()
{
    const auto active = m_model->active();
    showSliderRow(active.has_value());
    // The type is read only when there is an active image; with none, the box is hidden.
    m_keepJpegQuality->setVisible(active && active->type.traits().losslessCrop);
}

// The margin and the specks box get their values before they are connected, so filling them in
// does not write to the model. The slider gets its value from followTolerance, under a blocker.
QWidget* ControlsPanel::makeSliderRow()
{
    m_sliderRow = new QWidget(this);
    m_sliderRow->setObjectName(QStringLiteral("sliderRow"));
    m_sliderRow->setContentsMargins(0, 0, 0, kSpacing);
    m_caption = new QLabel(tr("Trim tolerance"), m_sliderRow);
    m_caption->setTextFormat(Qt::PlainText);
    m_lowSymbol = new QLabel(m_sliderRow);
    m_highSymbol = new QLabel(m_sliderRow);
    m_slider = new ToleranceSlider(m_sliderRow);
    m_slider->setObjectName(QStringLiteral("tolerance"));
    // Reports each step of a drag, not just its end, so the model follows the knob as it moves.
    m_slider->setTracking(true);
    m_slider->setFocusPolicy(Qt::StrongFocus);
    m_slider->setAccessibleName(tr("Trim tolerance"));
    m_caption->setBuddy(m_slider);
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int value) { m_model->setTolerance(ToleranceSlider::toleranceOf(value)); });
    // The number beside the knob, always shown, so it reads before a drag
    // as well as during one. As wide as "100", so the slider never shifts.
    m_value = new QLabel(m_sliderRow);
    m_value->setObjectName(QStringLiteral("toleranceValue"));
    m_value->setTextFormat(Qt::PlainText);
    m_value->setFont(Style::withTabularDigits(m_value->font()));
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Measured after the font is set, since the metrics are those of the label's current font.
    m_value->setMinimumWidth(m_value->fontMetrics().horizontalAdvance(QStringLiteral("100")));

    auto* rows = new QVBoxLayout(m_sliderRow);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    rows->addLayout(row);
    row->addWidget(m_caption);
    row->addWidget(m_lowSymbol);
    row->addWidget(m_slider, 1);
    row->addWidget(m_highSymbol);
    row->addWidget(m_value);

    // Pixels kept around the artwork, however the tolerance moves it.
    m_marginCaption = new QLabel(tr("Margin"), m_sliderRow);
    m_marginCaption->setTextFormat(Qt::PlainText);
    m_margin = new QSpinBox(m_sliderRow);
    m_margin->setObjectName(QStringLiteral("margin"));
    // The range comes before the value: a spin box stops at 99 by default, so a margin of 250
    // would be cut to 99.
    m_margin->setRange(0, kMaximumMargin);
    m_margin->setValue(m_model->margin());
    m_margin->setSuffix(tr(" px"));
    m_margin->setAccessibleName(tr("Margin"));
    m_margin->setFocusPolicy(Qt::StrongFocus);
    m_marginCaption->setBuddy(m_margin);
    connect(m_margin, &QSpinBox::valueChanged, m_model, &CropModel::setMargin);
    m_pad = new PadChooser(m_model, m_sliderRow);
    m_background = new BackgroundChooser(m_model, m_sliderRow);
    // Dust the size of a few pixels, apart from the art, left out of the
    // box; off unless chosen, and not kept between runs.
    m_specksCaption = new QLabel(tr("Ignore specks"), m_sliderRow);
    m_specksCaption->setTextFormat(Qt::PlainText);
    m_specks = new QComboBox(m_sliderRow);
    m_specks->setObjectName(QStringLiteral("ignoreSpecks"));
    m_specks->addItem(tr("Off"));
    // Each entry's index is its size in pixels: "Off" is 0 and "3 px" is 3. The index therefore
    // goes to the model and back unconverted, and an entry added in between would break that.
    for (int size = 1; size <= CropEngine::kMaxSpeck; ++size)
        m_specks->addItem(tr("%1 px").arg(size));
    m_specks->setCurrentIndex(m_model->ignoreSpecks());
    m_specks->setAccessibleName(tr("Ignore specks"));
    m_specks->setFocusPolicy(Qt::StrongFocus);
    m_specksCaption->setBuddy(m_specks);
    connect(m_specks, &QComboBox::currentIndexChanged, m_model, &CropModel::setIgnoreSpecks);
    connect(m_model, &CropModel::ignoreSpecksChanged, m_specks, [this] {
        const QSignalBlocker blocker(m_specks);
        m_specks->setCurrentIndex(m_model->ignoreSpecks());
    });
    // Under the tolerance, on two lines of their own: the slider keeps the
    // width of the row, and the window stays narrow enough for a small or
    // scaled screen. What shapes the cut first, then what counts as empty.
    auto* shaping = new QHBoxLayout;
    shaping->setSpacing(12);
    shaping->addWidget(m_marginCaption);
    shaping->addWidget(m_margin);
    shaping->addSpacing(12);
    shaping->addWidget(m_pad);
    shaping->addStretch(1);
    rows->addLayout(shaping);
    auto* empty = new QHBoxLayout;
    empty->setSpacing(12);
    empty->addWidget(m_background);
    empty->addSpacing(12);
    empty->addWidget(m_specksCaption);
    empty->addWidget(m_specks);
    empty->addStretch(1);
    rows->addLayout(empty);
    return m_sliderRow;
}

QWidget* ControlsPanel::makeButtonRow(WindowActions* actions)
{
    auto* buttons = new QWidget(this);
    auto* open = new QPushButton(buttons);
    auto* saveAsNew = new QPushButton(buttons);
    auto* saveOver = new ProminentButton(buttons);
    open->setObjectName(QStringLiteral("open"));
    saveAsNew->setObjectName(QStringLiteral("saveAsNew"));
    saveOver->setObjectName(QStringLiteral("saveOverOriginal"));
    follow(open, actions->open());
    follow(saveAsNew, actions->saveAsNew());
    follow(saveOver, actions->saveOverOriginal());
    m_buttons = {open, saveAsNew, saveOver};
    // The action's own state, shown where the save buttons are.
    QAction* keep = actions->keepJpegQuality();
    m_keepJpegQuality = new QCheckBox(keep->text(), buttons);
    m_keepJpegQuality->setObjectName(QStringLiteral("keepJpegQuality"));
    m_keepJpegQuality->setFocusPolicy(Qt::StrongFocus);
    m_keepJpegQuality->setChecked(keep->isChecked());
    // The two connections do not loop: ticking the box checks the action, whose signal sets the
    // box to the state it already has, and that emits nothing.
    connect(keep, &QAction::toggled, m_keepJpegQuality, &QCheckBox::setChecked);
    connect(m_keepJpegQuality, &QCheckBox::toggled, keep, &QAction::setChecked);
    // Off while Pad or Shape is set, and saying why.
    const auto followKeep = [this, keep] {
        m_keepJpegQuality->setEnabled(keep->isEnabled());
        m_keepJpegQuality->setToolTip(keep->isEnabled() ? QString() : keep->toolTip());
    };
    followKeep();
    connect(keep, &QAction::changed, m_keepJpegQuality, followKeep);
    for (QPushButton* button : m_buttons) {
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
    }

    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(open);
    row->addStretch(1);
    row->addWidget(m_keepJpegQuality);
    row->addWidget(saveAsNew);
    row->addWidget(saveOver);

    // Each call places its second widget after its first, so the calls form a chain, and each must
    // start where the one before ended. The pad chooser is entered at its first widget and left
    // from its last.
    setTabOrder(open, m_slider);
    setTabOrder(m_slider, m_margin);
    setTabOrder(m_margin, m_pad->first());
    setTabOrder(m_pad->last(), m_background->comboBox());
    setTabOrder(m_background->comboBox(), m_specks);
    setTabOrder(m_specks, m_keepJpegQuality);
    setTabOrder(m_keepJpegQuality, saveAsNew);
    setTabOrder(saveAsNew, saveOver);
    return buttons;
}

// The one place that writes the number. A drag reaches it by way of the model, whose
// toleranceChanged leads back here.
void ControlsPanel::followTolerance()
{
    // The model's value, shown without being assigned back.
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(ToleranceSlider::valueOf(m_model->tolerance()));
    // From the knob, which stays within 0…100 whatever the model holds.
    m_value->setText(QString::number(qRound(ToleranceSlider::toleranceOf(m_slider->value()))));
}

void ControlsPanel::showSliderRow(bool shown)
{
    if (shown == m_sliderShown)
        return;
    // Recorded before the animation starts, since its finished handler reads this to decide
    // whether the row stays visible.
    m_sliderShown = shown;
    // Nobody would see the animation, so the end state is set at once. The cap is lifted here too,
    // because a stopped animation may have left it part of the way and does not emit finished.
    if (!isVisible()) {
        m_sliderAnimation->stop();
        m_sliderRow->setMaximumHeight(QWIDGETSIZE_MAX);
        m_sliderRow->setVisible(shown);
        return;
    }
    // From where a running animation is, so a quick reversal does not jump.
    const qreal from = m_sliderAnimation->state() == QAbstractAnimation::Running
                           ? m_sliderAnimation->currentValue().toReal()
                           : (shown ? 0.0 : 1.0);
    m_sliderAnimation->stop();
    // Capped before it is shown, so a row that opens from 0 does not flash at its full height
    // first.
    m_sliderRow->setMaximumHeight(qRound(from * m_sliderRow->sizeHint().height()));
    m_sliderRow->setVisible(true);
    Fade::retarget(*m_sliderAnimation, from, shown ? 1.0 : 0.0);
}

void ControlsPanel::applyLook()
{
    const QPalette& colours = palette();
    setForeground(m_caption, Style::secondary(colours));
    setForeground(m_value, Style::secondary(colours));
    setForeground(m_marginCaption, Style::secondary(colours));
    setForeground(m_specksCaption, Style::secondary(colours));
    m_pad->applyLook();
    m_background->applyLook();
    const int size = qRound(m_caption->fontMetrics().height() * 0.85);
    const QColor tertiary = Style::tertiary(colours);
    // The filled button's paintEvent takes its colours from this palette as well.
    for (QPushButton* button : m_buttons)
        button->setPalette(Style::withDimmedDisabled(colours));
    // Pixmaps have their colour and pixel ratio fixed when drawn, so they are made anew each time
    // the look is applied.
    m_lowSymbol->setPixmap(
        Symbols::pixmap(Symbol::CircleDashed, size, tertiary, devicePixelRatioF()));
    m_highSymbol->setPixmap(
        Symbols::pixmap(Symbol::CircleDashedInsetFilled, size, tertiary, devicePixelRatioF()));
}
