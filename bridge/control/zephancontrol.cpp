// Construction of the controller, and the engine reports it receives as the
// bridge's control delegate.
#include "bridge/control/zephancontrol.h"

#include "app/services/usersettings.h"
#include "app/view3d/vertexbufferstore.h"
#include "app/view3d/viewcontextmenu.h"
#include "bridge/bridgerelay.h"
#include "bridge/enginecalls.h"
#include "bridge/measurementformat.h"
#include "engine/base/log.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>

// Turns engine reports into controller state that the window can show. The constructor registers
// the controller and its vertex buffer store with the relay, after which reports arrive as calls
// to the methods below. Many go straight to a property setter, but element lists wait for a quiet
// moment, panel JSON is decoded first, and repeated messages are dropped. Selection and highlight
// go to the store as well, and view reports pass on to the view parameters. In the other
// direction, an option toggled by the user is recorded here and in the relay before the engine is
// told.
ZephanControl::ZephanControl(EngineCalls& engine, QObject* parent)
    : ZephanControl(engine, UserSettings::standard(), parent) {}

// Online settings and feed places are default-constructed here; a caller that has its own uses the
// full constructor, where this one ends too.
ZephanControl::ZephanControl(EngineCalls& engine, const UserSettings& settings, QObject* parent)
    : ZephanControl(engine, settings, OnlineSettings{}, AppfeedManager::Places{}, parent) {}

ZephanControl::ZephanControl(EngineCalls& engine, const UserSettings& settings, const OnlineSettings& online,
                             AppfeedManager::Places feed, QObject* parent)
    : QObject(parent),
      engine_(&engine),
      inputPanelDefinition_(std::make_shared<InputPanel::Panel>()),
      appfeedManager_(std::move(feed)),
      authViewModel_(online),
      viewParameters_(engine, settings, view3d::monotonicSeconds),
      store_(std::make_unique<view3d::VertexBufferStore>()),
      contextMenuHandler_(std::make_unique<ViewContextMenuHandler>(engine)) {
    currentProject_.date = QDateTime::currentDateTime();
    // The store is no QObject; the controller that owns it stands for its lifetime.
    BridgeRelay::shared().setMeshDelegate(static_cast<QObject*>(this), static_cast<MeshDelegate*>(store_.get()));
    // Registered in the body, when all members are already constructed, so a report that comes
    // through the relay finds the store, the panel and the view parameters in place.
    BridgeRelay::shared().setControlDelegate(this);
    elementListTimer_.setSingleShot(true);
    // A coarse timer may fire 5 % early, inside the quiet period it promises.
    elementListTimer_.setTimerType(Qt::PreciseTimer);
    elementListTimer_.setInterval(elementListQuietMilliseconds);
    // The exchange empties the pending list before the setter runs, so a report that arrives
    // during publication starts a fresh list instead of being wiped afterwards.
    connect(&elementListTimer_, &QTimer::timeout, this,
            [this] { setElementsDescriptions(std::exchange(pendingElements_, {})); });
}

// Defined here because the unique_ptr members delete the store and the context menu handler, which
// needs their full types from the headers included above.
ZephanControl::~ZephanControl() = default;

// --- tutorial names ---------------------------------------------------------------------

QString ZephanControl::modeName(int32_t mode) {
    // The engine's mode number is the index, so the order is fixed and a new mode goes at its own
    // number: 2 gives "Extrude", 23 gives "Fillet", and 24 or -1 gives an empty string.
    static const std::array<const char*, 24> names = {
        "Default",      "Sketch",        "Extrude",   "Chamfer",   "Revolve",     "MoveFace",
        "Transform",    "Hollow",        "TaperFace", "Combine",   "AlignFace",   "Swept",
        "SplitBody",    "Loft",          "PlaneAtOffset", "RotatePlane", "PlaneAtAngle", "Appearance",
        "Mirror",       "PlaneSection",  "DeleteFace", "ConvertMeshToBody", "ProjectOnPlane", "Fillet"};
    return mode >= 0 && mode < int32_t(names.size()) ? QString::fromLatin1(names[std::size_t(mode)]) : QString();
}

QString ZephanControl::subModeName(int32_t subMode) {
    // Indexed by number like the modes. Sub-mode 0 has an empty name, which reads the same as a
    // number out of range. Some names also occur among the modes: "Fillet" is sub-mode 15 here but
    // mode 23 there.
    static const std::array<const char*, 27> names = {
        "",          "Line",          "Arc",        "Circle",        "Rectangle",   "NurbsWithFitPoints",
        "NurbsWithControlPoints",     "Ellipse",    "Delete",        "Trim",        "Translate2d",
        "Rotate2d",  "ProjectToSketch", "OffsetProfile", "Default",  "Fillet",      "Chamfer",
        "BooleanAuto", "BooleanUnite", "BooleanSubtract", "BooleanIntersect", "BooleanNone", "TransformMove",
        "TransformRotate", "TransformNonUniformScale", "TransformMirror", "TransformScale"};
    return subMode >= 0 && subMode < int32_t(names.size()) ? QString::fromLatin1(names[std::size_t(subMode)])
                                                          : QString();
}

// Reads both stored numbers, so the setters below must store the new mode or sub-mode before
// calling it; otherwise the tip would be that of the previous tool.
void ZephanControl::updateTutorialTip() {
    setTutorialVideo(appfeedManager_.tutorialTip(modeName(mode_), subModeName(subMode_)));
}

void ZephanControl::showGettingStarted() {
    // Asked for by a fixed name, not by the current mode, so the same tip is requested whatever
    // tool is active. The next mode or sub-mode report replaces it.
    setTutorialVideo(appfeedManager_.tutorialTip(QStringLiteral("default"), QString()));
    setIsPresentingVideoTutorials(true);
}

// --- modes, selection and elements -----------------------------------------------------------

void ZephanControl::setInputMode(int32_t mode) {
    setMode(mode);
    updateTutorialTip();
}

void ZephanControl::setInputSubMode(int32_t subMode) {
    setSubMode(subMode);
    updateTutorialTip();
}

void ZephanControl::setCurrentSelection(zp::InputCurrentSelection const& selection) {
    setCurrentSelectionValue(selection);
}

// Each report replaces the pending list, so when reports come in quick succession only the last
// one is published.
void ZephanControl::elementDatabaseUpdate(ElementDescriptions const& elements) {
    pendingElements_ = elements;
    // An idle timer means this is the first report of a burst. The burst clock starts only then,
    // so it measures from the first report while the timer itself restarts with each one.
    if (!elementListTimer_.isActive()) elementListBurst_.start();
    // Restarts: only a quiet engine publishes, or one whose reports have kept coming too long.
    const qint64 left = elementListLongestWaitMilliseconds - elementListBurst_.elapsed();
    // Waits the quiet period, or what is left of the longest wait if that is shorter. Were the two
    // 100 and 1000 ms, a report 300 ms into the burst would wait 100, one at 950 would wait 50,
    // and one at 1020 would wait 0, publishing at the next turn of the event loop.
    elementListTimer_.start(int(std::clamp<qint64>(left, 0, elementListQuietMilliseconds)));
}

void ZephanControl::selectElements(std::span<const zp::ZephanId> ids) {
    MeshZephanIds list(ids.begin(), ids.end());
    bool sketchGeometry = false;
    // One id of type 1 is enough to set the flag, even in a mixed selection; an empty selection
    // clears it.
    for (const zp::ZephanId& id : ids) sketchGeometry = sketchGeometry || id.type == 1;
    setIsSketchElementSelected(sketchGeometry);
    store_->select(list);
    store_->lastSelectedZephanIds = list;
    // The list is moved away last, after the store has been given it twice.
    setActiveSelectedIds(std::move(list));
}

void ZephanControl::highlightElements(std::span<const zp::ZephanId> ids) {
    // The context menu gets the first highlighted id alone, or none when the highlight is cleared,
    // while the store gets the whole list.
    highlightedElementForContextMenu_ = ids.empty() ? std::nullopt : std::optional(ids.front());
    const MeshZephanIds list(ids.begin(), ids.end());
    store_->highlight(list);
    store_->lastHighlightedIdsInput = list;
}

void ZephanControl::activeSketch(zp::ZephanId sketch) { setActiveSketch(sketch); }

// --- input panel and value fields -------------------------------------------------------------

std::string ZephanControl::formatValue(int64_t formatterType, double modelValue) const {
    return engine_->formatValue(zp::FormatterType(formatterType), modelValue);
}

void ZephanControl::showInputPanel(QString const& json) {
    const QByteArray text = json.toUtf8();
    std::string error;
    // Decoding gets a way to format values through the engine, so the text in a field follows the
    // engine's formatter for that field's type.
    auto panel = InputPanel::Panel::decode(std::string_view(text.constData(), std::size_t(text.size())),
                                           [this](int64_t type, double v) { return formatValue(type, v); }, &error);
    if (!panel) {
        ::zp::logLine(::zp::LogLayer::bridge, "\n" + text.toStdString() + "\n" + error);
        // A panel that cannot be decoded is logged and dropped; the panel shown before stays, with
        // its keypad.
        return;
    }
    // The new panel must be in place before the keypad check below, since showsField looks the
    // field up in the current panel.
    setInputPanelDefinition(std::move(panel));
    // An open keypad goes with its field: no keypad stays open on an empty box.
    if (showKeyPadInputId_ && !showsField(showKeyPadInputId_)) setShowKeyPadInputId(std::nullopt);
}

void ZephanControl::setInputPanelOptions(QMap<qint64, qint64> const& options) { setInputPanelOptionsActive(options); }

void ZephanControl::showKeypad(int64_t fieldId) {
    // Only a field the panel shows has a keypad.
    if (showsField(fieldId)) setShowKeyPadInputId(fieldId);
}

// Stored without a check against the panel. Key routing tests the id with showsField before it
// opens a keypad, and takes 0 as no focus.
void ZephanControl::setFocusToUniqueInput(int64_t fieldId) { focusedInputTextfield_ = fieldId; }

void ZephanControl::setValueToUniqueInput(int64_t fieldId, double modelValue) {
    // A value for a field the current panel lacks is ignored.
    if (auto field = inputPanelDefinition_->field(fieldId)) field->setValue(modelValue, false);
}

void ZephanControl::setPositionToUniqueInput(int64_t fieldId, zp::float3 worldPosition) {
    auto it = positionsForInputFields_.find(fieldId);
    if (it != positionsForInputFields_.end() && it->second == worldPosition) return;
    positionsForInputFields_[fieldId] = worldPosition;
}

// --- option toggles ------------------------------------------------------------------------

void ZephanControl::showOptionsIcons(OptionIconsToogles const& options) {
    // Active marks of the previous options are cleared before the new ones show, so an icon does
    // not start out lit by an earlier tool. Disabled marks are left as they are.
    setOptionIconActiveSet({});
    setOptionIconsToogle(options);
}

bool ZephanControl::isOptionIconActive(int64_t optionId) { return optionIconActive_.contains(optionId); }

void ZephanControl::setOptionIconActive(int64_t optionId, bool active) {
    // Changed on a copy, so that the member is replaced through its setter alone.
    QSet<qint64> set = optionIconActive_;
    if (active) set.insert(optionId);
    else set.remove(optionId);
    setOptionIconActiveSet(std::move(set));
}

void ZephanControl::setOptionIconEnabled(int64_t optionId, bool enabled) {
    // This set holds the disabled ids, so enabling removes one, and an option never reported here
    // counts as enabled.
    QSet<qint64> set = optionIconDisable_;
    if (enabled) set.remove(optionId);
    else set.insert(optionId);
    setOptionIconDisableSet(std::move(set));
}

void ZephanControl::toggleOptionIcon(int64_t optionId, bool active) {
    setOptionIconActive(optionId, active);
    // The engine may ask from a worker thread; its answer comes from the relay's mirror.
    BridgeRelay::shared().noteOptionIconActive(optionId, active);
    // Comes last because the call carries only the id: if the engine asks for the state in return,
    // it must already find the new one.
    engine_->updateOption(optionId);
}

// --- messages, measurements, grid ---------------------------------------------------------------

void ZephanControl::setUIErrorMessage(std::optional<QString> const& message) {
    // No message and an empty message differ in this comparison, so going from one to the other
    // still reaches the setter.
    if (message != uiErrorMessage_) setUiErrorMessage(message);
}

void ZephanControl::setUIMessage(std::optional<QString> const& message, std::optional<QString> const& title) {
    if (message != uiMessage_) setUiMessage(message);
    if (title != uiTitle_) setUiTitle(title);
}

void ZephanControl::setLongOperationProgressMessage(std::optional<QString> const& message) {
    // Progress that arrives when no long-operation layer is up is dropped, so a late report cannot
    // raise the layer again.
    if (!longOperationModal_) return;
    setLongOperationModal(LongOperationModal{longOperationModal_->title, message});
}

void ZephanControl::setGeometryInfo(std::optional<QString> const& info, std::optional<QString> const& icon,
                                    std::optional<QString> const& textToCopy) {
    // Without info the whole entry goes, and any icon or copy text sent with it is ignored.
    if (!info) {
        setGeometryInfoValue(std::nullopt);
        return;
    }
    setGeometryInfoValue(GeometryInfo{*info, icon, textToCopy.value_or(QString())});
}

namespace {

// 0 to 5 fraction digits in the user's locale, trailing zeros dropped, and no more
// than six significant digits; from a million on, in powers of ten. A step far out,
// worked out through a single precision factor, then reads 5E+10 and not
// 49,999,999,254.94194.
QString gridStepText(double value) {
    const QLocale locale;
    if (std::isfinite(value) && std::fabs(value) >= 1e6) return locale.toString(value, 'g', 6);
    int fractionDigits = 5;
    // Zero and non-finite values skip this block, because their logarithm gives no usable
    // magnitude.
    if (std::isfinite(value) && value != 0) {
        const int magnitude = int(std::floor(std::log10(std::fabs(value))));
        // The unit is the place of the sixth significant digit. For 12.3456789 the magnitude is 1
        // and the unit 0.0001, giving 12.3457 with 4 fraction digits. For 0.00123456 the magnitude
        // is -3, and the clamp to 5 digits leaves 0.00123.
        const double unit = std::pow(10.0, magnitude - 5);
        value = std::round(value / unit) * unit;
        fractionDigits = std::clamp(5 - magnitude, 0, 5);
    }
    QString text = locale.toString(value, 'f', fractionDigits);
    const QString point = locale.decimalPoint();
    // Zeros are dropped only behind a decimal point: 2.50000 becomes 2.5 and 2.00000 becomes 2,
    // but 250000, which has no fraction, keeps its zeros.
    if (text.contains(point)) {
        while (text.endsWith(u'0')) text.chop(1);
        if (text.endsWith(point)) text.chop(point.size());
    }
    return text.isEmpty() ? QString::number(value) : text;
}

}  // namespace

void ZephanControl::gridSize(double stepInDisplayUnit) {
    // Compares the exact step, not its text, so a repeated report skips the formatting and the
    // configuration lookup.
    if (stepInDisplayUnit == gridSize_) return;
    setGridSizeText(gridStepText(stepInDisplayUnit));
    setGridSizeUnit(lengthUnitDescription(engine_->configuration().units.length));
    gridSize_ = stepInDisplayUnit;
}

// --- colour picker ------------------------------------------------------------------------------

void ZephanControl::setPickerColor(zp::float3 rgb) { setPickerColorValue(QColor::fromRgbF(rgb.x, rgb.y, rgb.z, 1.0f)); }

void ZephanControl::showColorPicker(bool show) { setIsColorPickerPresented(show); }

// --- view reports ----------------------------------------------------------------------------------

void ZephanControl::setViewFromWorkplane(zp::Workplane const& workplane, zp::double2 center) {
    viewParameters_.setViewFromWorkplane(workplane, center);
}

void ZephanControl::setProjectionMatrix(zp::float4x4 const& projection, zp::float4x4 const& view,
                                        zp::float4x4 const& model, bool animate) {
    viewParameters_.setProjectionMatrix(projection, view, model, animate);
}

void ZephanControl::setDefaultView() { viewParameters_.setDefaultView(false); }
void ZephanControl::pushCurrentViewMatrix() { viewParameters_.pushCurrentViewMatrix(); }
void ZephanControl::popCurrentViewMatrix() { viewParameters_.popCurrentViewMatrix(); }
