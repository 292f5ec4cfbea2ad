// The sprite textures the store makes itself: tooltip label boxes and the
// strip of symbol markers, both painted with QPainter.
#include "app/view3d/vertexbufferstore.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace view3d {

std::optional<QImage> VertexBufferStore::makeTooltipTexture(QString const& text) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(14);
    font.setWeight(QFont::DemiBold);
    // Painting at 72 dpi makes a point one pixel, as the box is measured in points.
    font.setStyleStrategy(QFont::PreferAntialias);

    QImage measureTarget(1, 1, QImage::Format_RGBA8888_Premultiplied);
    measureTarget.setDotsPerMeterX(2835);  // 72 dpi
    measureTarget.setDotsPerMeterY(2835);
    QFontMetricsF const metrics(font, &measureTarget);
    auto const characters = text.toUcs4().size();
    QString const zeros(characters, QLatin1Char('0'));
    int const W = int(std::ceil(metrics.horizontalAdvance(zeros) + 10));
    int const H = int(std::ceil(metrics.height() + 10));
    if (W <= 0 || H <= 0) return std::nullopt;

    QImage image(2 * W, 2 * H, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(2, 2, 2 * W - 4, 2 * H - 4), 10, 10);
    painter.fillPath(box, Qt::white);

    painter.scale(2, 2);
    painter.setFont(font);
    painter.setPen(Qt::black);
    QFontMetricsF const drawn(font, &image);
    double const x = W - drawn.horizontalAdvance(text) - 5;
    double const baseline = H - (drawn.descent() + 5);
    painter.drawText(QPointF(x, baseline), text);
    painter.end();
    // The words go with the picture of them, so what is on screen can be read back.
    image.setText(QStringLiteral("label"), text);
    return image;
}

QImage VertexBufferStore::makeSymbolsTexture() {
    constexpr int kSide = 32;
    constexpr int kCount = 8;
    QImage strip(kSide * kCount, kSide, QImage::Format_RGBA8888_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor const ink(40, 40, 44);
    QColor const accent(0, 122, 255);
    QPen outline(Qt::white, 3);

    auto cell = [&](int i) { return QRectF(i * kSide, 0, kSide, kSide); };
    auto inset = [](QRectF r, double d) { return r.adjusted(d, d, -d, -d); };

    // 0: plain dot.
    painter.setPen(outline);
    painter.setBrush(ink);
    painter.drawEllipse(inset(cell(0), 10));
    // 1: snap target, an open square.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 6));
    painter.drawRect(inset(cell(1), 7));
    painter.setPen(QPen(accent, 3));
    painter.drawRect(inset(cell(1), 7));
    // 2: point a curve passes through, an open circle.
    painter.setPen(QPen(Qt::white, 6));
    painter.drawEllipse(inset(cell(2), 7));
    painter.setPen(QPen(ink, 3));
    painter.drawEllipse(inset(cell(2), 7));
    // 3: hovered point, a filled accent disc.
    painter.setPen(outline);
    painter.setBrush(accent);
    painter.drawEllipse(inset(cell(3), 5));
    // 4: cross.
    painter.setPen(QPen(ink, 4));
    painter.drawLine(cell(4).topLeft() + QPointF(8, 8), cell(4).bottomRight() - QPointF(8, 8));
    painter.drawLine(cell(4).topRight() + QPointF(-8, 8), cell(4).bottomLeft() + QPointF(8, -8));
    // 5: key point, a filled square.
    painter.setPen(outline);
    painter.setBrush(ink);
    painter.drawRect(inset(cell(5), 8));
    // 6: middle point, a filled triangle.
    QRectF const c6 = inset(cell(6), 7);
    QPolygonF const triangle{{c6.center().x(), c6.top()}, c6.bottomRight(), c6.bottomLeft()};
    painter.drawPolygon(triangle);
    // 7: diamond.
    QRectF const c7 = inset(cell(7), 6);
    QPolygonF const diamond{{c7.center().x(), c7.top()}, {c7.right(), c7.center().y()},
                            {c7.center().x(), c7.bottom()}, {c7.left(), c7.center().y()}};
    painter.drawPolygon(diamond);
    painter.end();
    return strip;
}

}  // namespace view3d
