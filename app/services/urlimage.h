// A picture given by a network address: a small turning indicator until the
// picture is there, then the picture filling the view (it may be cut on two
// sides). The download starts when the indicator comes on screen and is dropped
// when the view leaves it; a failed one leaves the indicator until it shows again.
#pragma once

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <optional>

class QNetworkReply;
class RemoteImageLoader;

class URLImage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIndicatorSize = 20;

    URLImage(QUrl url, RemoteImageLoader& loader, QWidget* parent = nullptr);
    ~URLImage() override;

    const QUrl& url() const { return url_; }
    const std::optional<QImage>& loadedImage() const { return loadedImage_; }
    bool isLoading() const { return isLoading_; }
    // The caller's clipping: the picture is drawn inside a rounded rectangle.
    void setCornerRadius(qreal radius);

signals:
    // A download ended, with or without a picture.
    void loadEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void load();
    void finish(const QByteArray* bytes);

    QUrl url_;
    RemoteImageLoader& loader_;
    std::optional<QImage> loadedImage_;
    bool isLoading_ = false;
    QPointer<QNetworkReply> reply_;
    QTimer turning_;
    int angle_ = 0;
    qreal cornerRadius_ = 0;
};
