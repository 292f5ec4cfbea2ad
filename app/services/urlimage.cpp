// Loading, decoding and drawing of a remote picture.
#include "app/services/urlimage.h"

#include "app/services/remoteimageloader.h"
#include "app/services/webaddress.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>

namespace {

// The reader tells the format from the bytes, as no format is given. Bytes that are no readable
// picture give nothing.
std::optional<QImage> decoded(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

}  // namespace

URLImage::URLImage(QUrl url, RemoteImageLoader& loader, QWidget* parent)
    : QWidget(parent), url_(std::move(url)), loader_(loader) {
    setObjectName(QStringLiteral("URLImage"));
    // Twelve steps of 30 degrees, 80 ms each, make one turn in about a second.
    turning_.setInterval(80);
    connect(&turning_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 30) % 360;
        update();
    });
}

URLImage::~URLImage() {
    if (!reply_) return;
    // Disconnecting has to come first: abort emits finished, and the handler would then call
    // finish on an object being destroyed.
    reply_->disconnect(this);
    reply_->abort();
}

void URLImage::setCornerRadius(qreal radius) {
    cornerRadius_ = radius;
    update();
}

void URLImage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A picture once decoded is kept, so showing the view again loads nothing; after a failed or
    // dropped load, each new show tries again.
    if (loadedImage_) return;
    turning_.start();
    load();
}

// The abort below emits finished, so the handler runs finish(nullptr). That clears isLoading_,
// without which the next show could not start a new load.
void URLImage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    turning_.stop();
    // Off screen the download is dropped; it ends like a failed one.
    if (reply_) reply_->abort();
}

void URLImage::load() {
    if (isLoading_) return;
    isLoading_ = true;
    // Only web pictures: a feed must not make the program read local files.
    if (!isWebAddress(url_)) return finish(nullptr);
    // A kept copy is decoded at once, so loadEnded is emitted before load returns. The pointer is
    // valid for this call only, which is enough because finish does not hold on to it.
    if (const std::optional<QByteArray> kept = loader_.cached(url_)) return finish(&*kept);
    reply_ = loader_.get(url_);
    connect(reply_, &QNetworkReply::finished, this, [this, reply = reply_.data()] {
        // Whatever the status says, the bytes decide.
        const bool received = reply->error() == QNetworkReply::NoError ||
                              reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        // A picture sent with status 404 is still used, while a connection that failed before any
        // status is not. A cancelled download is refused even if a status had arrived, since its
        // bytes may be incomplete.
        if (!received || reply->error() == QNetworkReply::OperationCanceledError) return finish(nullptr);
        const QByteArray bytes = reply->readAll();
        finish(&bytes);
    });
}

void URLImage::finish(const QByteArray* bytes) {
    isLoading_ = false;
    loadedImage_ = bytes ? decoded(*bytes) : std::nullopt;
    if (loadedImage_) {
        // Stored only once decoded, so an error page received in place of a picture does not enter
        // the cache. A decoded picture implies that bytes is not null.
        loader_.store(url_, *bytes);
        turning_.stop();
    }
    update();
    emit loadEnded();
}

void URLImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (loadedImage_) {
        if (cornerRadius_ > 0) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
            painter.setClipPath(shape);
        }
        // Fill: the picture covers the view, centred, its aspect kept.
        const QSizeF size = QSizeF(loadedImage_->size()).scaled(QSizeF(this->size()), Qt::KeepAspectRatioByExpanding);
        // A 200 x 100 picture in a 100 x 100 view keeps its size and starts at x = -50, so 50 are
        // cut off on either side.
        const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
        painter.drawImage(target, *loadedImage_);
        return;
    }
    const QRectF indicator((width() - kIndicatorSize) / 2.0, (height() - kIndicatorSize) / 2.0, kIndicatorSize,
                           kIndicatorSize);
    QPen arc(palette().color(QPalette::WindowText), 2);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    // Qt counts arcs in sixteenths of a degree, counter-clockwise, so the minus sign makes the gap
    // of 90 degrees turn clockwise. The inset leaves room for the pen's width.
    painter.drawArc(indicator.adjusted(2, 2, -2, -2), -angle_ * 16, 270 * 16);
}
