// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BarPanel.h"
#include "HeaderContent.h"

class CropModel;
class ElidedLabel;

// The bar above the preview: the active file's name (shortened in the
// middle when it must be), its place in the queue, and its size before and
// after trimming. On one line when that fits beside a name of at least
// 110 wide, otherwise the sizes go under the name. Empty without an active
// item. Children, for tests: "name" (an ElidedLabel), "badge", "dimensions".
class HeaderView : public BarPanel
{
    Q_OBJECT

public:
    explicit HeaderView(CropModel* model, QWidget* parent = nullptr);

    bool isTwoLines() const { return m_twoLines; }
    const HeaderContent& content() const { return m_content; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The queue-place capsule and the sizes row, drawn by hand in HeaderView.cpp.
    class Badge;
    class DimensionsRow;

    void refresh();
    void relayout();
    // The narrowest the name row gets: 110, or more when the badge needs it.
    int nameRowMinimum() const;
    int nameRowHeight() const;
    // What the one-line arrangement needs beside the name row (0 without sizes).
    int dimensionsPart() const;
    bool needsTwoLines(int width) const;

    CropModel* m_model;
    HeaderContent m_content;
    ElidedLabel* m_name;
    Badge* m_badge;
    DimensionsRow* m_dimensions;
    bool m_twoLines = false;
};
