// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
#include "instrument_GUI/check_signs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Paints the signs for the check kinds in code, on a square of 16 by 16 units. check_sign picks
// the triangle for refused and the disc for the other kinds, and drawn repeats that painting for
// each pixmap size to build one icon. The painting functions leave pen, brush and font changed,
// which is harmless as each pixmap gets a new painter.
void draw_letter(QPainter& painter, const QString& letter) {
    QFont font = painter.font();
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, letter);
}

void draw_triangle(QPainter& painter) {
    QPainterPath triangle;
    triangle.moveTo(8, 1);
    triangle.lineTo(15.2, 14.5);
    triangle.lineTo(0.8, 14.5);
    triangle.closeSubpath();
    painter.setPen(QPen(QColor(150, 95, 0), 0.8));
    painter.setBrush(QColor(245, 175, 30));
    painter.drawPath(triangle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // Bar and dot share the triangle's axis at x = 8: 7.1 + 1.8 / 2 and 7.05 + 1.9 / 2.
    painter.drawRoundedRect(QRectF(7.1, 5, 1.8, 5.3), 0.8, 0.8);
    painter.drawEllipse(QRectF(7.05, 11.2, 1.9, 1.9));
}

void draw_disc(QPainter& painter, check_kind kind) {
    // Green is the fallback: a kind added without its own branch gets ready's colour.
    const QColor disc = kind == check_kind::stop       ? QColor(200, 30, 30)
                        : kind == check_kind::question ? QColor(30, 90, 200)
                        : kind == check_kind::note     ? QColor(95, 100, 110)
                                                       : QColor(30, 140, 60);
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    switch (kind) {
    case check_kind::stop: painter.drawLine(QPointF(4.5, 8), QPointF(11.5, 8)); break;
    case check_kind::question: draw_letter(painter, QStringLiteral("?")); break;
    case check_kind::note: draw_letter(painter, QStringLiteral("i")); break;
    case check_kind::ready: {
        const QPointF tick[] = {{4.2, 8.3}, {7, 11}, {11.8, 5.2}};
        painter.drawPolyline(tick, 3);
        break;
    }
    // check_sign sends refused to draw_triangle instead.
    case check_kind::refused: break;
    }
}

template <class Draw>
QIcon drawn(Draw&& draw) {
    QIcon icon;
    for (const int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The factor is 1 for 16 pixels and 2 for 32, where the letter's 12 pixel font becomes 24.
        painter.scale(size / 16.0, size / 16.0);
        draw(painter);
        // Painting must end before the icon shares the pixmap.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon check_sign(check_kind kind) {
    return drawn([kind](QPainter& painter) {
        if (kind == check_kind::refused)
            draw_triangle(painter);
        else
            draw_disc(painter, kind);
    });
}

QIcon blank_sign() {
    // Painting nothing still leaves transparent pixmaps in both sizes, so the icon is not null.
    return drawn([](QPainter&) {});
}
