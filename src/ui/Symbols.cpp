// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Symbols.h"

#include "ImageStore.h"

#include <cmath>
#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>
#include <QtMath>
#include <tuple>

namespace {

// The drawings are SVG files in the resources, black where the symbol is and
// white where it has holes (the tick in the saved mark), so one file serves
// every colour.
QString resourceOf(Symbol symbol)
{
    const char* name = "";
    switch (symbol) {
    case Symbol::PhotoOnRectangle:
        name = "photo-on-rectangle";
        break;
    case Symbol::ArrowRight:
        name = "arrow-right";
        break;
    case Symbol::CircleDashed:
        name = "circle-dashed";
        break;
    case Symbol::CircleDashedInsetFilled:
        name = "circle-dashed-inset-filled";
        break;
    case Symbol::CheckmarkCircleFill:
        name = "checkmark-circle-fill";
        break;
    case Symbol::ExclamationTriangleFill:
        name = "exclamationmark-triangle-fill";
        break;
    case Symbol::Plus:
        name = "plus";
        break;
    case Symbol::Trash:
        name = "trash";
        break;
    case Symbol::ArrowsCirclePath:
        name = "arrows-circle-path";
        break;
    case Symbol::DocumentOpen:
        name = "document-open";
        break;
    case Symbol::FolderOpen:
        name = "folder-open";
        break;
    case Symbol::DocumentSave:
        name = "document-save";
        break;
    case Symbol::DocumentSaveAs:
        name = "document-save-as";
        break;
    case Symbol::Quit:
        name = "quit";
        break;
    case Symbol::Help:
        name = "help";
        break;
    case Symbol::About:
        name = "about";
        break;
    case Symbol::SquareGrid:
        name = "square-grid";
        break;
    }
    return QStringLiteral(":/symbols/%1.svg").arg(QLatin1String(name));
}

// The freedesktop name of the same picture, where the standard has one.
const char* themeName(Symbol symbol)
{
    switch (symbol) {
    case Symbol::PhotoOnRectangle:
        return "image-x-generic";
    case Symbol::ArrowRight:
        return "go-next";
    case Symbol::ExclamationTriangleFill:
        return "dialog-warning";
    case Symbol::Plus:
        return "list-add";
    case Symbol::Trash:
        return "edit-delete";
    case Symbol::DocumentOpen:
        return "document-open";
    case Symbol::FolderOpen:
        return "folder-open";
    case Symbol::DocumentSave:
        return "document-save";
    case Symbol::DocumentSaveAs:
        return "document-save-as";
    case Symbol::Quit:
        return "application-exit";
    case Symbol::Help:
        return "help-contents";
    case Symbol::About:
        return "help-about";
    case Symbol::ArrowsCirclePath:
        return "view-refresh";
    case Symbol::CircleDashed:
    case Symbol::CircleDashedInsetFilled:
    case Symbol::CheckmarkCircleFill:
    case Symbol::SquareGrid:
        break;
    }
    return nullptr;
}

// The drawing at size device pixels, in colour: black becomes colour, white
// and transparent become transparent, and the edges in between keep their
// share. In premultiplied pixels the coverage left is alpha minus the white.
QImage render(Symbol symbol, QSize size, const QColor& colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QSvgRenderer renderer(resourceOf(symbol));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), size));
    }
    const QRgb tint = colour.rgba();
    const int r = qRed(tint), g = qGreen(tint), b = qBlue(tint), a = qAlpha(tint);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int coverage = (qAlpha(line[x]) - qGreen(line[x])) * a / 255;
            line[x] = qRgba(r * coverage / 255, g * coverage / 255, b * coverage / 255, coverage);
        }
    }
    return image;
}

// Painting asks for the same few drawings again and again: the header's
// arrow on every tolerance step, a check mark per saved row, every icon of
// a button or menu. Each is rendered once per size and colour and then only
// drawn. Painting happens on the GUI thread only; the drop zone's easing
// colours make new entries, so the store is emptied when it grows large.
QImage cachedRender(Symbol symbol, QSize size, const QColor& colour)
{
    static ImageStore<std::tuple<int, int, int, QRgb>> rendered(256);
    return rendered.get({int(symbol), size.width(), size.height(), colour.rgba()},
                        [&] { return render(symbol, size, colour); });
}

// Menu and button icons in the palette's text colour at the moment they are
// drawn, so they follow a change between light and dark.
class SymbolIconEngine : public QIconEngine
{
public:
    explicit SymbolIconEngine(Symbol symbol) : m_symbol(symbol) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const QPalette palette = QApplication::palette();
        QColor colour = palette.color(QPalette::Active, QPalette::WindowText);
        if (mode == QIcon::Disabled)
            colour = palette.color(QPalette::Disabled, QPalette::WindowText);
        else if (mode == QIcon::Selected)
            colour = palette.color(QPalette::Active, QPalette::HighlightedText);
        Symbols::paint(*painter, m_symbol, rect, colour);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap result(size);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return result;
    }

    QIconEngine* clone() const override { return new SymbolIconEngine(m_symbol); }

private:
    Symbol m_symbol;
};

} // namespace

namespace Symbols {

void paint(QPainter& painter, Symbol symbol, const QRectF& rect, const QColor& colour)
{
    if (rect.isEmpty())
        return;
    // Rendered at the pixels the rect really covers, so it stays crisp when
    // the painter is scaled or the screen has a high pixel ratio.
    const QTransform& transform = painter.worldTransform();
    const qreal scale = std::sqrt(std::abs(transform.determinant())) *
                        (painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    const QSize pixels(qMax(1, qCeil(rect.width() * scale)), qMax(1, qCeil(rect.height() * scale)));
    painter.drawImage(rect, cachedRender(symbol, pixels, colour));
}

QPixmap pixmap(Symbol symbol, int size, const QColor& colour, qreal devicePixelRatio)
{
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QPixmap result = QPixmap::fromImage(render(symbol, QSize(pixels, pixels), colour));
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QIcon icon(Symbol symbol)
{
    const QIcon fallback(new SymbolIconEngine(symbol));
    const char* name = themeName(symbol);
    return name ? QIcon::fromTheme(QString::fromLatin1(name), fallback) : fallback;
}

} // namespace Symbols
