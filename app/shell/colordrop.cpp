/*
 * Writes a colour into drag data and reads it back on a drop. Writer and reader set the same byte
 * order and float precision on their streams, and the reader's size check relies on it, so the two
 * must change together. A drop passes through colorOf and reaches the action only if a colour
 * comes out.
 */
#include "app/shell/colordrop.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include <algorithm>
#include <cmath>

namespace colordrag {

std::unique_ptr<QMimeData> mimeData(QColor const& color) {
    const QColor rgb = color.toRgb();
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // QDataStream writes floats as doubles by default; the payload would then be 24 bytes instead
    // of 12 and colorOf would refuse it.
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    out << float(rgb.redF()) << float(rgb.greenF()) << float(rgb.blueF());
    auto data = std::make_unique<QMimeData>();
    data->setData(QLatin1String(kMimeType), payload);
    data->setColorData(rgb);
    return data;
}

std::optional<zp::float3> colorOf(QMimeData const& data) {
    float c[3] = {0, 0, 0};
    if (data.hasFormat(QLatin1String(kMimeType))) {
        const QByteArray payload = data.data(QLatin1String(kMimeType));
        // A payload of the wrong size ends the search; Qt's colour data is not tried instead.
        if (payload.size() != 3 * 4) return std::nullopt;
        QDataStream in(payload);
        in.setByteOrder(QDataStream::LittleEndian);
        in.setFloatingPointPrecision(QDataStream::SinglePrecision);
        in >> c[0] >> c[1] >> c[2];
    } else if (data.hasColor()) {
        const QColor color = qvariant_cast<QColor>(data.colorData());
        if (!color.isValid()) return std::nullopt;
        const QColor rgb = color.toRgb();
        c[0] = float(rgb.redF()), c[1] = float(rgb.greenF()), c[2] = float(rgb.blueF());
    } else {
        return std::nullopt;
    }
    for (float& v : c) {
        // This has to precede the clamp, which would let NaN through and turn infinity into 1.
        if (!std::isfinite(v)) return std::nullopt;
        v = std::clamp(v, 0.0f, 1.0f);
    }
    return zp::float3{c[0], c[1], c[2]};
}

}  // namespace colordrag

bool ColorDropDelegate::performDrop(QMimeData const& data) const {
    const auto rgb = colordrag::colorOf(data);
    if (!rgb) return false;
    // The result is true even when no action is set: it reports that a colour was found.
    if (onDrop_) onDrop_(*rgb);
    return true;
}
