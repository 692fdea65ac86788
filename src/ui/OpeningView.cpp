// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpeningView.h"

#include "ElidedLabel.h"
#include "model/CropModel.h"
#include "model/Sentences.h"
#include "ui/Style.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// Keeps one line of text and a busy bar centred in the widget, both following the model's open
// progress. The constructor once, and then each progress signal, runs update(), which takes the
// sentence from text() and hands it to the label and the accessible names. No progress is stored
// here, so text() can be asked at any time.
constexpr int kBusyWidth = 160;
constexpr int kSpacing = 12;
constexpr int kSideMargin = 40;

} // namespace

OpeningView::OpeningView(CropModel* model, QWidget* parent)
    : QWidget(parent), m_model(model), m_name(new ElidedLabel(this)), m_busy(new QProgressBar(this))
{
    QFont font = Style::title3();
    font.setWeight(QFont::DemiBold);
    m_name->setFont(font);
    m_name->setMinimumWidth(0);
    // No range: the bar runs to and fro, as long as the first file is read.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedWidth(kBusyWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    column->setSpacing(kSpacing);
    column->addStretch(1);
    column->addWidget(m_name, 0, Qt::AlignHCenter);
    column->addWidget(m_busy, 0, Qt::AlignHCenter);
    column->addStretch(1);

    connect(m_model, &CropModel::openProgressChanged, this, &OpeningView::update);
    update();
}

QString OpeningView::text() const
{
    const auto progress = m_model->openProgress();
    // A running open whose name is still empty gets the general sentence too.
    if (!progress || progress->first.isEmpty())
        return tr("Opening…");
    return tr("Opening “%1”…").arg(Sentences::fileName(progress->first));
}

// Hides QWidget::update(): inside this class, update() renews the texts and is no plain repaint
// request.
void OpeningView::update()
{
    m_name->setText(text());
    setAccessibleName(m_name->text());
    m_busy->setAccessibleName(m_name->text());
}
