// What the controller receives from the engine, always on the main thread and in
// the order the engine sent it. Absent texts are empty optionals; addresses are
// valid only during the call.
#pragma once

#include "bridge/elementdescription.h"
#include "bridge/measurementformat.h"
#include "engine/base/simd.h"
#include "engine/bridgerecords.h"
#include "engine/workplane.h"
#include "engine/zephanid.h"

#include <QMap>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

class ControlDelegate {
public:
    virtual ~ControlDelegate() = default;

    // View and camera.
    virtual void setViewFromWorkplane(zp::Workplane const& workplane, zp::double2 center) = 0;
    virtual void setProjectionMatrix(zp::float4x4 const& projection, zp::float4x4 const& view,
                                     zp::float4x4 const& model, bool animate) = 0;
    virtual void setDefaultView() = 0;
    virtual void pushCurrentViewMatrix() = 0;
    virtual void popCurrentViewMatrix() = 0;

    // Modes, selection and the element list.
    virtual void setInputMode(int32_t mode) = 0;
    virtual void setInputSubMode(int32_t subMode) = 0;
    virtual void setCurrentSelection(zp::InputCurrentSelection const& selection) = 0;
    virtual void elementDatabaseUpdate(ElementDescriptions const& elements) = 0;
    virtual void selectElements(std::span<const zp::ZephanId> ids) = 0;
    virtual void highlightElements(std::span<const zp::ZephanId> ids) = 0;

    // Input panel, option toggles and value fields.
    virtual void showInputPanel(QString const& json) = 0;
    virtual void showOptionsIcons(OptionIconsToogles const& options) = 0;
    // The relay answers the engine's question from its own mirror on the asking
    // thread; this answer serves callers on the main thread.
    virtual bool isOptionIconActive(int64_t optionId) = 0;
    virtual void setOptionIconActive(int64_t optionId, bool active) = 0;
    virtual void setOptionIconEnabled(int64_t optionId, bool enabled) = 0;
    // All three absent means there is no measurement to show.
    virtual void setGeometryInfo(std::optional<QString> const& info, std::optional<QString> const& icon,
                                 std::optional<QString> const& textToCopy) = 0;
    virtual void showKeypad(int64_t fieldId) = 0;
    virtual void setFocusToUniqueInput(int64_t fieldId) = 0;
    virtual void setValueToUniqueInput(int64_t fieldId, double modelValue) = 0;
    virtual void setPositionToUniqueInput(int64_t fieldId, zp::float3 worldPosition) = 0;

    // Messages, formatting, grid, colour picker and sketch.
    virtual void setUIErrorMessage(std::optional<QString> const& message) = 0;
    // Both present, or both absent.
    virtual void setUIMessage(std::optional<QString> const& message, std::optional<QString> const& title) = 0;
    virtual void setInputPanelOptions(QMap<qint64, qint64> const& options) = 0;
    // The engine's formatting questions are answered on the asking thread by the
    // functions of measurementformat.h; these defaults give the same texts.
    virtual QString formatLength(double value, int32_t unit) { return ::formatLength(value, unit); }
    virtual QString formatArea(double value, int32_t unit) { return ::formatArea(value, unit); }
    virtual QString formatAngle(double value, int32_t unit) { return ::formatAngle(value, unit); }
    virtual QString formatScale(double factor) { return ::formatScale(factor); }
    virtual void setLongOperationProgressMessage(std::optional<QString> const& message) = 0;
    virtual void gridSize(double stepInDisplayUnit) = 0;
    virtual void setPickerColor(zp::float3 rgb) = 0;
    virtual void showColorPicker(bool show) = 0;
    // All zero when no sketch is being edited.
    virtual void activeSketch(zp::ZephanId sketch) = 0;
};
