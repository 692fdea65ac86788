// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusRow.h"

#include "filesystem/NativePath.h"
#include "model/CropModel.h"
#include "model/Sentences.h"
#include "ui/Style.h"
#include "ui/Symbols.h"

#include <climits>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Files the tooltip names before it only counts the rest; the list under
// the line shows them all.
constexpr qsizetype kToolTipFiles = 20;
// Rows the list shows before it scrolls.
constexpr int kListRows = 6;

// "photo.png: not an image"
QString skippedLine(const SkippedFile& file)
{
    //: A file's name, and why it couldn't be opened.
    return StatusRow::tr("%1: %2").arg(Sentences::fileName(file.path), file.reason);
}

// A tooltip is taken for markup when it looks like some: file names are
// escaped, so that one named <b>x</b>.png shows as it is.
QString plainToolTip(const QString& text)
{
    // Qt turns the single line breaks into <br>, so a list joined with '\n' keeps one file per
    // line, while WhiteSpaceNormal lets a long line wrap.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QString skippedToolTip(const QList<SkippedFile>& files)
{
    QStringList lines;
    // first() must not be asked for more than the list holds, hence the min. With 23 files this
    // gives 20 lines and then "and 3 more"; with exactly 20 there is no last line.
    for (const SkippedFile& file : files.first(std::min(files.size(), kToolTipFiles)))
        lines << skippedLine(file);
    if (files.size() > kToolTipFiles)
        lines << StatusRow::tr("and %n more", nullptr, int(files.size() - kToolTipFiles));
    return plainToolTip(lines.join(QLatin1Char('\n')));
}

// No value means no symbol, and applyLook() then hides the label. The switch has no default, so a
// compiler that warns about unhandled enumerators points here when a Kind is added.
std::optional<Symbol> symbolFor(StatusLine::Kind kind)
{
    switch (kind) {
    case StatusLine::Kind::Error:
        return Symbol::ExclamationTriangleFill;
    case StatusLine::Kind::AllSaved:
    case StatusLine::Kind::SavedNext:
    case StatusLine::Kind::Saved:
        return Symbol::CheckmarkCircleFill;
    case StatusLine::Kind::Opening:
    case StatusLine::Kind::Saving:
    case StatusLine::Kind::Notice:
    case StatusLine::Kind::None:
        break;
    }
    return std::nullopt;
}

// Grouped as in symbolFor(): the kinds that get no symbol there get the secondary text colour
// here. A new Kind needs a place in both.
QColor colourFor(StatusLine::Kind kind, const QPalette& palette)
{
    switch (kind) {
    case StatusLine::Kind::Error:
        return Style::orange(palette);
    case StatusLine::Kind::AllSaved:
    case StatusLine::Kind::SavedNext:
    case StatusLine::Kind::Saved:
        return Style::green(palette);
    case StatusLine::Kind::Opening:
    case StatusLine::Kind::Saving:
    case StatusLine::Kind::Notice:
    case StatusLine::Kind::None:
        break;
    }
    return Style::secondary(palette);
}

} // namespace

// The widgets are children of the row, so Qt deletes them with it. The model is only pointed to:
// it must not be null, since refresh() reads it before the constructor ends.
StatusRow::StatusRow(CropModel* model, QWidget* parent)
    : QWidget(parent), m_model(model), m_symbol(new QLabel(this)), m_text(new QLabel(this)),
      m_progress(new QProgressBar(this)), m_toggle(new QToolButton(this)),
      m_cancel(new QToolButton(this)), m_list(new QListWidget(this))
{
    m_text->setObjectName(QStringLiteral("statusText"));
    // The text can carry file names, which a label left to detect the format could take for
    // markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setFont(Style::callout());
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_symbol->setAlignment(Qt::AlignCenter);
    m_progress->setObjectName(QStringLiteral("openProgress"));
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(140, 5);

    m_toggle->setObjectName(QStringLiteral("skippedToggle"));
    m_toggle->setCheckable(true);
    m_toggle->setAutoRaise(true);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setFocusPolicy(Qt::StrongFocus);
    m_toggle->setFont(Style::callout());
    m_toggle->hide();
    // Runs for the user's click and also when showSkipped() unchecks the button.
    connect(m_toggle, &QToolButton::toggled, this, &StatusRow::setExpanded);
    m_cancel->setObjectName(QStringLiteral("cancelSaveAll"));
    m_cancel->setText(tr("Cancel"));
    m_cancel->setFont(Style::callout());
    m_cancel->setFocusPolicy(Qt::StrongFocus);
    m_cancel->hide();
    connect(m_cancel, &QToolButton::clicked, m_model, &CropModel::cancelSaveAll);
    m_list->setObjectName(QStringLiteral("skippedList"));
    m_list->setAccessibleName(tr("Files that couldn’t be opened"));
    m_list->setFont(Style::callout());
    // setExpanded() also counts on equal rows: it multiplies the height of the first one.
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With no horizontal scroll bar a long line is cut in the middle, which keeps the start of the
    // name and the end of the reason; the item's tooltip has the whole path.
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->hide();

    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(m_symbol, 0, Qt::AlignVCenter);
    line->addWidget(m_text, 1);
    line->addWidget(m_toggle, 0, Qt::AlignVCenter);
    line->addSpacing(6);
    line->addWidget(m_progress, 0, Qt::AlignVCenter);
    line->addWidget(m_cancel, 0, Qt::AlignVCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addLayout(line);
    layout->addWidget(m_list);

    // The braces make an initializer list, so these signals must all have the same type; one with
    // other parameters needs a connect of its own. Whichever fires, refresh() reads the whole
    // state anew, so their order doesn't matter.
    for (auto signal : {&CropModel::errorMessageChanged, &CropModel::skippedFilesChanged,
                        &CropModel::saveConfirmationChanged, &CropModel::itemsChanged,
                        &CropModel::openProgressChanged, &CropModel::savingChanged,
                        &CropModel::noticeChanged, &CropModel::saveAllProgressChanged})
        connect(m_model, signal, this, &StatusRow::refresh);
    // Gives the button its first text and arrow. refresh() wouldn't: with no skipped files
    // showSkipped() returns before it gets there.
    setExpanded(false);
    refresh();
}

void StatusRow::refresh()
{
    m_status = StatusLine::status(StatusLine::State::of(*m_model));
    m_text->setText(m_status.text);
    m_text->setAccessibleName(m_status.text);
    if (const auto progress = m_model->openProgress()) {
        // Until the folders are read the count is unknown: a busy bar.
        m_progress->setRange(0, int(std::min<qsizetype>(progress->found, INT_MAX)));
        // Set after the range, because QProgressBar ignores a value outside it. The bar counts
        // finished files and the text the current one: with 3 of 10 done it stands at 3 beside
        // "Opening 4 of 10…".
        m_progress->setValue(int(std::min(progress->done, progress->found)));
        m_progress->setAccessibleName(tr("Opening progress"));
        m_progress->show();
    } else if (const auto all = m_model->saveAllProgress()) {
        m_progress->setRange(0, int(std::min<qsizetype>(all->total, INT_MAX)));
        m_progress->setValue(int(std::min(all->done, all->total)));
        m_progress->setAccessibleName(tr("Saving progress"));
        m_progress->show();
    } else {
        m_progress->hide();
    }
    // Follows the Save All itself and not the status kind: an error takes over the line while the
    // saving may still run, and it must stay possible to cancel it.
    m_cancel->setVisible(m_model->saveAllProgress().has_value());
    // The files belong to the error message, so under any other kind an empty list clears the
    // tooltip, the list and the button.
    showSkipped(m_status.kind == StatusLine::Kind::Error ? m_model->skippedFiles()
                                                         : QList<SkippedFile>());
    applyLook();
    setVisible(m_status.kind != StatusLine::Kind::None);
}

void StatusRow::showSkipped(const QList<SkippedFile>& files)
{
    // refresh() runs on every progress step and notice. Without this return each of them would
    // fold a list the user has opened and lose its scroll position.
    if (files == m_skipped)
        return;
    m_skipped = files;
    m_text->setToolTip(files.isEmpty() ? QString() : skippedToolTip(files));
    m_list->clear();
    for (const SkippedFile& file : files) {
        auto* item = new QListWidgetItem(skippedLine(file), m_list);
        item->setToolTip(plainToolTip(NativePath::forDisplay(file.path)));
    }
    // Each new message starts folded: it may count other files.
    m_toggle->setChecked(false);
    // setChecked() emits toggled only when the state changes, so the folded look is also set
    // directly.
    setExpanded(false);
    m_toggle->setVisible(!files.isEmpty());
}

void StatusRow::setExpanded(bool expanded)
{
    const QString text = expanded ? tr("Hide Files") : tr("Show Files");
    m_toggle->setText(text);
    m_toggle->setAccessibleName(text);
    m_toggle->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    if (expanded) {
        const int rows = int(std::min<qsizetype>(m_list->count(), kListRows));
        // The rows plus the frame above and below: with rows of 18 pixels and a frame of 1, ten
        // files give 6 * 18 + 2 = 110 and three give 56. The list must be filled before this, as
        // the height isn't updated later.
        m_list->setFixedHeight(m_list->sizeHintForRow(0) * rows + 2 * m_list->frameWidth());
    }
    m_list->setVisible(expanded && m_list->count() > 0);
}

// Needs m_status to be current, so refresh() calls it after setting that. It can be repeated at
// any time, which changeEvent() relies on.
void StatusRow::applyLook()
{
    const QColor colour = colourFor(m_status.kind, palette());
    QPalette textPalette = m_text->palette();
    textPalette.setColor(QPalette::WindowText, colour);
    m_text->setPalette(textPalette);
    if (const auto symbol = symbolFor(m_status.kind)) {
        // The symbol is as tall as a line of the text, so it follows the callout font.
        const int size = m_text->fontMetrics().height();
        m_symbol->setPixmap(Symbols::pixmap(*symbol, size, colour, devicePixelRatioF()));
        m_symbol->show();
    } else {
        m_symbol->clear();
        m_symbol->hide();
    }
}

void StatusRow::changeEvent(QEvent* event)
{
    // The colours are worked out from the palette and stored in the label and the pixmap, so they
    // must be made again when it changes. applyLook() sets only the label's palette, not the
    // row's, and so doesn't lead back here.
    if (event->type() == QEvent::PaletteChange)
        applyLook();
    QWidget::changeEvent(event);
}
