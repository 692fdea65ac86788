#include "Symbols.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace {

// Drawn on a 24 × 24 grid, then scaled to the rect.
void draw(QPainter& p, Symbol symbol, const QColor& c)
{
    QPen pen(c, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (symbol) {
    case Symbol::PhotoOnRectangle: {
        p.drawRoundedRect(QRectF(5, 6, 16, 13), 2, 2);
        p.drawLine(QPointF(3, 16), QPointF(3, 5));
        p.drawLine(QPointF(3, 5), QPointF(16, 3.5));
        QPainterPath hill;
        hill.moveTo(6.5, 17.5);
        hill.lineTo(11, 12.5);
        hill.lineTo(14, 15.5);
        hill.lineTo(16, 13.5);
        hill.lineTo(19.5, 17.5);
        p.drawPath(hill);
        p.setBrush(c);
        p.drawEllipse(QPointF(16.5, 9.5), 1.3, 1.3);
        break;
    }
    case Symbol::ArrowRight:
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        p.drawLine(QPointF(14, 6), QPointF(20, 12));
        p.drawLine(QPointF(14, 18), QPointF(20, 12));
        break;
    case Symbol::CircleDashed:
    case Symbol::CircleDashedInsetFilled: {
        QPen dashed = pen;
        dashed.setCapStyle(Qt::FlatCap);
        dashed.setDashPattern({2.2, 1.6});
        p.setPen(dashed);
        p.drawEllipse(QPointF(12, 12), 9, 9);
        if (symbol == Symbol::CircleDashedInsetFilled) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(QPointF(12, 12), 5.5, 5.5);
        }
        break;
    }
    case Symbol::CheckmarkCircleFill: {
        QPainterPath circle;
        circle.addEllipse(QPointF(12, 12), 10, 10);
        QPainterPath tick;
        tick.moveTo(7, 12.5);
        tick.lineTo(10.5, 16);
        tick.lineTo(17, 8.5);
        QPainterPathStroker stroker;
        stroker.setWidth(2.4);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        p.fillPath(circle.subtracted(stroker.createStroke(tick)), c);
        break;
    }
    case Symbol::ExclamationTriangleFill: {
        QPainterPath triangle;
        triangle.moveTo(12, 2.5);
        triangle.lineTo(22.5, 20.5);
        triangle.lineTo(1.5, 20.5);
        triangle.closeSubpath();
        QPainterPath mark;
        mark.addRoundedRect(QRectF(10.9, 8, 2.2, 7.5), 1.1, 1.1);
        mark.addEllipse(QPointF(12, 17.6), 1.3, 1.3);
        p.fillPath(triangle.subtracted(mark), c);
        break;
    }
    case Symbol::Plus:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case Symbol::Trash:
        p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        p.drawLine(QPointF(9.5, 6.5), QPointF(10, 3.5));
        p.drawLine(QPointF(10, 3.5), QPointF(14, 3.5));
        p.drawLine(QPointF(14, 3.5), QPointF(14.5, 6.5));
        p.drawRoundedRect(QRectF(6, 6.5, 12, 14), 2, 2);
        p.drawLine(QPointF(10, 10), QPointF(10, 17));
        p.drawLine(QPointF(14, 10), QPointF(14, 17));
        break;
    case Symbol::ArrowsCirclePath:
        p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
        p.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
        p.drawLine(QPointF(18.9, 8), QPointF(19.5, 3.8));
        p.drawLine(QPointF(18.9, 8), QPointF(15, 7.5));
        p.drawLine(QPointF(5.1, 16), QPointF(4.5, 20.2));
        p.drawLine(QPointF(5.1, 16), QPointF(9, 16.5));
        break;
    case Symbol::DocumentOpen:
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        p.drawLine(QPointF(3, 9), QPointF(21, 9));
        break;
    case Symbol::DocumentSave:
    case Symbol::DocumentSaveAs:
        p.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
        p.drawRect(QRectF(8, 4, 8, 5));
        if (symbol == Symbol::DocumentSaveAs)
            p.drawLine(QPointF(9, 15), QPointF(15, 15));
        break;
    case Symbol::Quit:
        p.drawArc(QRectF(4, 5, 16, 16), 120 * 16, 300 * 16);
        p.drawLine(QPointF(12, 3), QPointF(12, 12));
        break;
    case Symbol::Help:
    case Symbol::About: {
        p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        QFont font = QApplication::font();
        font.setPixelSize(13);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter,
                   symbol == Symbol::Help ? QStringLiteral("?") : QStringLiteral("i"));
        break;
    }
    }
}

const char* themeName(Symbol symbol)
{
    switch (symbol) {
    case Symbol::Plus:
        return "list-add";
    case Symbol::Trash:
        return "edit-delete";
    case Symbol::DocumentOpen:
        return "document-open";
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
    default:
        return nullptr;
    }
}

} // namespace

namespace Symbols {

void paint(QPainter& painter, Symbol symbol, const QRectF& rect, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    painter.scale(rect.width() / 24.0, rect.height() / 24.0);
    draw(painter, symbol, colour);
    painter.restore();
}

QPixmap pixmap(Symbol symbol, int size, const QColor& colour, qreal devicePixelRatio)
{
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QPixmap result(pixels, pixels);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        paint(painter, symbol, QRectF(0, 0, pixels, pixels), colour);
    }
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QIcon icon(Symbol symbol)
{
    QIcon fallback;
    const QColor text = QApplication::palette().color(QPalette::WindowText);
    for (int size : {16, 22, 24, 32, 48})
        fallback.addPixmap(pixmap(symbol, size, text, 1.0));
    const char* name = themeName(symbol);
    return name ? QIcon::fromTheme(QString::fromLatin1(name), fallback) : fallback;
}

} // namespace Symbols
