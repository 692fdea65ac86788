// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusRow.h"

#include "model/CropModel.h"
#include "ui/Style.h"
#include "ui/Symbols.h"

#include <climits>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace {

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

StatusRow::StatusRow(CropModel* model, QWidget* parent)
    : QWidget(parent), m_model(model), m_symbol(new QLabel(this)), m_text(new QLabel(this)),
      m_progress(new QProgressBar(this))
{
    m_text->setObjectName(QStringLiteral("statusText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setFont(Style::callout());
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_symbol->setAlignment(Qt::AlignCenter);
    m_progress->setObjectName(QStringLiteral("openProgress"));
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(140, 5);
    m_progress->setAccessibleName(tr("Opening progress"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_symbol, 0, Qt::AlignVCenter);
    layout->addWidget(m_text, 1);
    layout->addSpacing(6);
    layout->addWidget(m_progress, 0, Qt::AlignVCenter);

    for (auto signal : {&CropModel::errorMessageChanged, &CropModel::saveConfirmationChanged,
                        &CropModel::itemsChanged, &CropModel::openProgressChanged,
                        &CropModel::savingChanged, &CropModel::noticeChanged})
        connect(m_model, signal, this, &StatusRow::refresh);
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
        m_progress->setValue(int(std::min(progress->done, progress->found)));
        m_progress->show();
    } else {
        m_progress->hide();
    }
    applyLook();
    setVisible(m_status.kind != StatusLine::Kind::None);
}

void StatusRow::applyLook()
{
    const QColor colour = colourFor(m_status.kind, palette());
    QPalette textPalette = m_text->palette();
    textPalette.setColor(QPalette::WindowText, colour);
    m_text->setPalette(textPalette);
    if (const auto symbol = symbolFor(m_status.kind)) {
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
    if (event->type() == QEvent::PaletteChange)
        applyLook();
    QWidget::changeEvent(event);
}
