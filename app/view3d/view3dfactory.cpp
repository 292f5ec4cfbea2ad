// Wiring of the 3D view's parts to the controller.
#include "app/view3d/view3dfactory.h"

#include "app/services/usersettings.h"
#include "app/view3d/cameraupdate.h"
#include "app/view3d/viewcontextmenu.h"
#include "app/view3d/viewinputhandler.h"
#include "bridge/control/zephancontrol.h"
#include "bridge/enginecalls.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace view3d {

namespace {

// Owns the parts that are not QObjects, for the life of the view.
class View3DParts : public QObject {
public:
    View3DParts(QObject* parent, ZephanControl& control, UserSettings const& settings)
        : QObject(parent),
          gimbal(control.engine(), settings),
          gizmo(control.viewParameters(),
                [&control](float3 origin, float3 direction) { return control.store().hitTestGizmo(origin, direction); },
                settings) {}

    GimbalController gimbal;
    Gizmo gizmo;
};

}  // namespace

RenderView* createView3D(QWidget* parent, ZephanControl& control, UserSettings const& settings,
                         QString const& glyphAtlasPath) {
    auto* view = new RenderView(control.store(), control.viewParameters(), glyphAtlasPath, parent);
    auto* parts = new View3DParts(view, control, settings);
    view->setGizmo(&parts->gizmo);
    view->setSelectionColors([&control] {
        zp::ZephanConfiguration const c = control.engine().configuration();
        return SelectionColors{c.contourHighlightColor, c.bodySelectedColor, c.edgeSelectedColor, c.contourSelectedColor};
    });

    parts->gimbal.setGetCurrentViewMatrix([&control] { return control.viewParameters().viewMatrices(); });
    parts->gimbal.setOnCameraControllerUpdate([&control, view](float4x4 const& change, bool isRotation) {
        if (applyCameraChange(control.viewParameters(), control.engine(), change, isRotation)) view->update();
    });

    ViewInputHandler::Hooks hooks;
    hooks.engine = &control.engine();
    hooks.gimbal = &parts->gimbal;
    hooks.settings = &settings;
    hooks.viewMatrices = [&control] { return control.viewParameters().viewMatrices(); };
    hooks.gizmo = &parts->gizmo;
    hooks.safeArea = [view] { return view->safeArea(); };
    hooks.onKeyPress = [&control](KeyEquivalent const& key) { return control.handleKeyPress(key); };
    hooks.wouldHandleKey = [&control](KeyEquivalent const& key) { return control.wouldHandleKeyPress(key); };
    hooks.showContextMenu = [&control, view](QPoint at) {
        std::unique_ptr<QMenu> menu = control.contextMenuHandler().menu(control.highlightedElementForContextMenu());
        if (!menu) return;
        QMenu* shown = menu.release();
        shown->setAttribute(Qt::WA_DeleteOnClose);
        shown->setParent(view, shown->windowFlags());
        shown->popup(at);
    };
    new ViewInputHandler(*view, std::move(hooks));

    // A changed setting shows at the next frame (the gizmo's side, the shading); a new
    // aperture also reaches the engine, which picks with the same projection.
    QObject::connect(&settings, &UserSettings::changed, view, [&control, view](QString const& key) {
        if (key == QLatin1String(settingskeys::fovy)) control.viewParameters().updateProjectionMatrix();
        view->update();
    });

    // A project whose last session ended without a close (a crash) has no thumbnail:
    // the first frame of its next opening gives it one; the close writes it anew.
    auto* firstFrame = new QObject(view);
    QObject::connect(view, &QOpenGLWidget::frameSwapped, firstFrame, [&control, view, firstFrame] {
        firstFrame->deleteLater();
        QObject::disconnect(view, &QOpenGLWidget::frameSwapped, firstFrame, nullptr);
        const QString path = QString::fromStdString(control.engine().thumbnailPath());
        if (!path.isEmpty() && QFileInfo(path).dir().exists() && !QFileInfo::exists(path)) view->startScreenshot(path);
    });

    // The thumbnail's frame is drawn inside the request's send, before the project
    // closes; its read-back and file follow off the main thread's way, and the window
    // repaints when the file is there (the browser's tile shows it).
    QObject::connect(&control, &ZephanControl::saveScreenshotRequested, view, [view](QString const& path) {
        if (!view->retired()) view->startScreenshot(path);
    }, Qt::DirectConnection);
    view->setScreenshotWritten([view](QString const&) {
        if (QWidget* top = view->window(); top && top != view) top->update();
    });
    return view;
}

}  // namespace view3d
