// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the application icon into the PNG sizes of the icon theme:
//   trimlet-render-icon SVG SIZE OUT.png
#include <cstdio>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

// Exits with 2 for a wrong argument count, and 1 for unusable input or a failed write.
int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: trimlet-render-icon SVG SIZE OUT.png\n", stderr);
        return 2;
    }
    // Must come before the QGuiApplication constructor, which loads the platform plugin; offscreen
    // needs no display server.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    bool ok = false;
    const int size = QByteArray(argv[2]).toInt(&ok);
    // "48px" clears ok, and the 4096 cap keeps the image within 64 MiB at four bytes a pixel.
    if (!renderer.isValid() || !ok || size < 1 || size > 4096) {
        std::fprintf(stderr, "trimlet-render-icon: cannot render %s at %s\n", argv[1], argv[2]);
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
    }
    if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "trimlet-render-icon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
