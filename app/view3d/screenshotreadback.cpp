/*
 * Turns a rendered frame into a small PNG in three stages joined by the pending and writers lists.
 * read() starts a GPU copy and queues it with a fence, poll() passes finished entries to
 * takePixels(), and that copies the pixels out and starts a worker running writeThumbnail().
 * Workers touch neither GL nor the lists; they report back through pollTimer. The promise made in
 * read() moves along with the frame and is settled by the worker, by a failed mapping or by
 * releaseGl().
 */
#include "app/view3d/screenshotreadback.h"

#include "app/services/wholefile.h"

#include <QMetaObject>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>
#include <QBuffer>

#include <chrono>
#include <cstring>

namespace view3d {

bool writeThumbnail(QImage const& frame, QString const& path) {
    // A 1920 x 1080 frame gives 1920 / 1080 * 150 = 266.67, so 266. A 1 x 1000 frame gives 0.15,
    // so 0, and is refused below.
    int const width = frame.height() > 0 ? int(double(frame.width()) / frame.height() * 150) : 0;
    if (frame.isNull() || width <= 0) return false;
    QImage const thumbnail = frame.scaled(width, 150, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Encoding goes to memory first, so a failed encode returns before the path is touched.
    QByteArray png;
    QBuffer encoded(&png);
    if (!encoded.open(QIODevice::WriteOnly) || !thumbnail.save(&encoded, "PNG")) return false;
    return !saveWholeFile(path, png);
}

ScreenshotReadback::ScreenshotReadback(std::function<void()> makeCurrent, std::function<void()> doneCurrent,
                                       std::function<void(QString const&)> written)
    : makeCurrent(std::move(makeCurrent)), doneCurrent(std::move(doneCurrent)), written(std::move(written)) {
    pollTimer.setInterval(2);
    QObject::connect(&pollTimer, &QTimer::timeout, [this] { poll(false); });
}

ScreenshotReadback::~ScreenshotReadback() {
    // Workers use pollTimer through this, so they must end before the members are destroyed.
    for (auto& writer : writers) writer.wait();
}

std::shared_future<bool> ScreenshotReadback::read(QOpenGLFunctions_3_3_Core& functions, QOpenGLFramebufferObject& frame,
                                                  QString path) {
    // Kept for later polls and releaseGl(), so the functions object must outlive the queued
    // entries.
    gl = &functions;
    Pending p;
    p.size = frame.size();
    p.path = std::move(path);
    std::shared_future<bool> result = p.done.get_future().share();
    // The multisampled frame resolves into a plain one, whose pixels go to the buffer.
    QOpenGLFramebufferObject resolved(p.size);
    QOpenGLFramebufferObject::blitFramebuffer(&resolved, &frame);
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved.handle());
    gl->glGenBuffers(1, &p.pixelBuffer);
    gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, p.pixelBuffer);
    gl->glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(p.size.width()) * p.size.height() * 4, nullptr, GL_STREAM_READ);
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // With a pixel pack buffer bound, the null pointer is an offset into that buffer, and the call
    // need not wait for the pixels.
    gl->glReadPixels(0, 0, p.size.width(), p.size.height(), GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    p.fence = gl->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // The timed poll passes no flush flag, so the fence has to be sent to the GPU here.
    gl->glFlush();
    pending.push_back(std::move(p));
    pollTimer.start();
    return result;
}

void ScreenshotReadback::takePixels(Pending& p) {
    gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, p.pixelBuffer);
    QImage frame(p.size, QImage::Format_RGBA8888_Premultiplied);
    bool mapped = false;
    if (void const* bytes = gl->glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(frame.sizeInBytes()), GL_MAP_READ_BIT)) {
        // GL rows run bottom up; the image's top down.
        auto const* source = static_cast<uchar const*>(bytes);
        qsizetype const row = qsizetype(p.size.width()) * 4;
        for (int y = 0; y < p.size.height(); ++y)
            std::memcpy(frame.scanLine(p.size.height() - 1 - y), source + y * row, size_t(row));
        gl->glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        mapped = true;
    }
    gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    gl->glDeleteBuffers(1, &p.pixelBuffer);
    gl->glDeleteSync(p.fence);
    if (!mapped) {
        p.done.set_value(false);
        return;
    }
    // The promise moves into the worker, and the future is kept because destroying one from
    // std::async blocks until its task ends.
    writers.push_back(std::async(std::launch::async, [this, frame = std::move(frame), path = p.path,
                                                      done = std::move(p.done)]() mutable {
        bool const ok = writeThumbnail(frame, path);
        done.set_value(ok);
        // pollTimer as context runs the callback on the timer's thread, and drops it if the timer
        // is gone by then.
        if (ok) QMetaObject::invokeMethod(&pollTimer, [this, path] { written(path); }, Qt::QueuedConnection);
    }));
}

void ScreenshotReadback::poll(bool wait) {
    dropFinishedWriters();
    if (pending.empty()) {
        if (writers.empty()) pollTimer.stop();
        return;
    }
    makeCurrent();
    for (auto it = pending.begin(); it != pending.end();) {
        GLuint64 const timeout = wait ? GLuint64(10'000'000'000) : 0;
        GLenum const state = gl->glClientWaitSync(it->fence, wait ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, timeout);
        // A failed wait also counts as done, so such an entry cannot stay queued forever.
        if (state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED || state == GL_WAIT_FAILED) {
            takePixels(*it);
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    doneCurrent();
}

void ScreenshotReadback::dropFinishedWriters() {
    std::erase_if(writers, [](std::future<void> const& w) {
        return w.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
}

void ScreenshotReadback::finish() {
    poll(true);
    for (auto& writer : writers) writer.wait();
    writers.clear();
    // A fence not signalled within the ten seconds stays pending, and the timer goes on polling
    // it.
    if (pending.empty()) pollTimer.stop();
}

void ScreenshotReadback::releaseGl() {
    for (Pending& p : pending) {
        gl->glDeleteBuffers(1, &p.pixelBuffer);
        gl->glDeleteSync(p.fence);
        p.done.set_value(false);
    }
    pending.clear();
}

}  // namespace view3d
