/*
 * Tries out a throwaway context and offscreen surface, which needs a running QGuiApplication and
 * its main thread.
 */
#include "app/shell/glprobe.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

bool canCreateCoreGlContext() {
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create()) return false;
    const QSurfaceFormat made = context.format();
    // create() can succeed with less than was asked for, so the format actually obtained decides:
    // 3.2 or a compatibility profile fails.
    if (made.version() < qMakePair(3, 3) || made.profile() != QSurfaceFormat::CoreProfile) return false;
    QOffscreenSurface surface;
    surface.setFormat(made);
    surface.create();
    return surface.isValid() && context.makeCurrent(&surface);
}
