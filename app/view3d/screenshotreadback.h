// Screenshot frames read back without stalling the main thread: the resolved frame
// is copied into a pixel buffer behind a fence; a short poll takes the pixels once
// the GPU is done, and a worker scales them and writes the PNG.
#pragma once

#include <QImage>
#include <QString>
#include <QTimer>

#include <functional>
#include <future>
#include <vector>

class QOpenGLFunctions_3_3_Core;
class QOpenGLFramebufferObject;
typedef struct __GLsync* GLsync;

namespace view3d {

class ScreenshotReadback {
public:
    // makeCurrent and doneCurrent bracket the GL work of a poll; written is told, on
    // the main thread, of each file written.
    ScreenshotReadback(std::function<void()> makeCurrent, std::function<void()> doneCurrent,
                       std::function<void(QString const&)> written);
    ~ScreenshotReadback();

    // Queues the read-back of a finished multisampled frame (its context current);
    // the future holds whether the file was written.
    std::shared_future<bool> read(QOpenGLFunctions_3_3_Core& gl, QOpenGLFramebufferObject& frame, QString path);
    // Waits for every queued read-back and write; call with no context current.
    void finish();
    // Drops pending read-backs without writing them (the context is going; it is current).
    void releaseGl();

    bool idle() const { return pending.empty() && writers.empty(); }

private:
    struct Pending {
        unsigned pixelBuffer = 0;
        GLsync fence = nullptr;
        QSize size;
        QString path;
        std::promise<bool> done;
    };
    void poll(bool wait);
    void takePixels(Pending& p);
    void dropFinishedWriters();

    std::function<void()> makeCurrent, doneCurrent;
    std::function<void(QString const&)> written;
    QOpenGLFunctions_3_3_Core* gl = nullptr;
    std::vector<Pending> pending;
    std::vector<std::future<void>> writers;
    QTimer pollTimer;
};

// The thumbnail of a frame: 150 pixels high, width in proportion, fraction dropped.
// Written through a save file, so a failed write leaves an old file whole.
bool writeThumbnail(QImage const& frame, QString const& path);

}  // namespace view3d
