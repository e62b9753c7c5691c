/*
 * Draws the toolbar pictures and the program's icon with a painter, using the current style's
 * standard icons for the save, delete and navigation buttons. The hand-drawn toolbar pictures
 * share one 24-pixel canvas, pen and palette through a helper. The program icon is drawn once for
 * each of several sizes from a single 64-unit design.
 */
#include "icons.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace {
const QColor kInk(0x1f, 0x3a, 0x68);
const QColor kPaper(0xe8, 0xee, 0xf8);

// Paints on a transparent 24 by 24 pixmap with antialiasing and a 1.4-pixel ink pen already set,
// so each drawing only chooses its brushes and shapes.
QIcon Drawn(const std::function<void(QPainter&)>& draw) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 1.4));
    draw(p);
    return QIcon(pm);
}
} // namespace

// Keys are compared exactly, case included. Any key not matched earlier, Vehicles among them, gets
// the car.
QIcon ToolbarIcon(const QString& key) {
    QStyle* style = QApplication::style();
    if (key == QLatin1String("New"))
        return Drawn([](QPainter& p) { // a sheet with a turned corner and a plus
            p.setBrush(Qt::white);
            p.drawPolygon(QPolygonF({QPointF(5, 2.5), QPointF(14, 2.5), QPointF(19, 7.5),
                                     QPointF(19, 21.5), QPointF(5, 21.5)}));
            p.setBrush(kPaper);
            p.drawPolygon(QPolygonF({QPointF(14, 2.5), QPointF(14, 7.5), QPointF(19, 7.5)}));
            p.setPen(QPen(QColor(0x1e, 0x8a, 0x3c), 2.4));
            p.drawLine(QPointF(12, 11), QPointF(12, 19));
            p.drawLine(QPointF(8, 15), QPointF(16, 15));
        });
    if (key == QLatin1String("Save")) return style->standardIcon(QStyle::SP_DialogSaveButton);
    if (key == QLatin1String("Delete")) return style->standardIcon(QStyle::SP_TrashIcon);
    if (key == QLatin1String("First")) return style->standardIcon(QStyle::SP_MediaSkipBackward);
    if (key == QLatin1String("Previous")) return style->standardIcon(QStyle::SP_MediaSeekBackward);
    if (key == QLatin1String("Next")) return style->standardIcon(QStyle::SP_MediaSeekForward);
    if (key == QLatin1String("Last")) return style->standardIcon(QStyle::SP_MediaSkipForward);
    if (key == QLatin1String("Print"))
        return Drawn([](QPainter& p) {
            p.setBrush(Qt::white);
            p.drawRect(7, 3, 10, 8);
            p.setBrush(kPaper);
            p.drawRoundedRect(QRectF(3, 10, 18, 8), 2, 2);
            p.setBrush(Qt::white);
            p.drawRect(7, 15, 10, 6);
        });
    if (key == QLatin1String("Companies"))
        return Drawn([](QPainter& p) {
            p.setBrush(kPaper);
            p.drawRect(5, 4, 14, 17);
            p.setBrush(kInk);
            // Six windows in three rows of two, at x 8 and 14 and y 7, 11 and 15, then a door
            // below them.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 2; ++c)
                    p.drawRect(8 + c * 6, 7 + r * 4, 2, 2);
            p.drawRect(11, 17, 3, 4);
        });
    if (key == QLatin1String("Employees"))
        return Drawn([](QPainter& p) {
            p.setBrush(kPaper);
            p.drawEllipse(QPointF(12, 8), 4, 4);
            // Angles are in sixteenths of a degree, so 0 to 180*16 is the upper half of the
            // ellipse: shoulders under the head.
            p.drawChord(QRectF(4, 13, 16, 14), 0, 180 * 16);
        });
    return Drawn([](QPainter& p) { // vehicles: a car
        p.setBrush(QColor(0xc8, 0x2a, 0x2a));
        p.drawRoundedRect(QRectF(3, 11, 18, 6), 2, 2);
        p.drawPolygon(QPolygonF({QPointF(7, 11), QPointF(9, 7), QPointF(15, 7), QPointF(17, 11)}));
        p.setBrush(kInk);
        p.drawEllipse(QPointF(7.5, 17.5), 2, 2);
        p.drawEllipse(QPointF(16.5, 17.5), 2, 2);
    });
}

QIcon ProgramIcon() {
    QIcon icon;
    // With one pixmap per size, the icon can pick a sharp one for each place it is shown instead
    // of scaling a single picture.
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // Scaling by size/64 lets every size share the 64-unit coordinates: the factor is 0.25 at
        // 16 pixels and 4 at 256.
        p.scale(size / 64.0, size / 64.0);
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
        // A car on a road.
        p.setBrush(QColor(0xe8, 0xee, 0xf8));
        p.drawRect(QRectF(2, 46, 60, 4));
        p.setBrush(QColor(0xd8, 0x3a, 0x2a));
        p.drawRoundedRect(QRectF(10, 28, 44, 13), 4, 4);
        p.drawPolygon(
            QPolygonF({QPointF(19, 29), QPointF(24, 18), QPointF(40, 18), QPointF(46, 29)}));
        p.setBrush(QColor(0xcf, 0xe3, 0xf7));
        p.drawPolygon(
            QPolygonF({QPointF(23, 28), QPointF(26, 21), QPointF(31, 21), QPointF(31, 28)}));
        p.drawPolygon(
            QPolygonF({QPointF(34, 28), QPointF(34, 21), QPointF(39, 21), QPointF(43, 28)}));
        p.setBrush(QColor(0x20, 0x20, 0x20));
        p.drawEllipse(QPointF(20, 42), 5, 5);
        p.drawEllipse(QPointF(44, 42), 5, 5);
        // Painting is ended before the pixmap goes into the icon.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}
