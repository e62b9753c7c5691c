#include "icons.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace {
const QColor kInk(0x1f, 0x3a, 0x68);
const QColor kPaper(0xe8, 0xee, 0xf8);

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

QIcon ToolbarIcon(const QString& key) {
    QStyle* style = QApplication::style();
    if (key == QLatin1String("New")) return style->standardIcon(QStyle::SP_FileIcon);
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
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 2; ++c)
                    p.drawRect(8 + c * 6, 7 + r * 4, 2, 2);
            p.drawRect(11, 17, 3, 4);
        });
    if (key == QLatin1String("Employees"))
        return Drawn([](QPainter& p) {
            p.setBrush(kPaper);
            p.drawEllipse(QPointF(12, 8), 4, 4);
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
