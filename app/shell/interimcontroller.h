// Until the controller arrives: takes the engine's reports that the window shows
// (modes, messages, the keypad's field) into the shell state, and opens a new
// project from the browser placeholder.
#pragma once

#include "app/shell/shellstate.h"
#include "bridge/controldelegate.h"
#include "bridge/enginecalls.h"

#include <QObject>

// Passes a handful of the engine's reports straight into ShellState and drops the rest. The engine
// calls the ControlDelegate overrides. Those for modes, messages and the keypad each make one
// ShellState call, and the others have empty bodies or a fixed answer. No copy of a report is kept
// here, so ShellState is the one place to read it back. newProject goes the other way, from the
// shell towards the engine.
class InterimController : public QObject, public ControlDelegate {
    Q_OBJECT
public:
    InterimController(EngineCalls& engine, ShellState& state, QObject* parent = nullptr);

    // Creates an untitled project, opens it and shows it.
    void newProject();

    void setViewFromWorkplane(zp::Workplane const&, zp::double2) override {}
    void setProjectionMatrix(zp::float4x4 const&, zp::float4x4 const&, zp::float4x4 const&, bool) override {}
    void setDefaultView() override {}
    void pushCurrentViewMatrix() override {}
    void popCurrentViewMatrix() override {}
    // ShellState takes both modes in one call, so each setter reads the other value back and
    // passes it on unchanged. With mode 2 and sub mode 5, setInputMode(3) stores 3 and 5: a new
    // mode does not reset the sub mode.
    void setInputMode(int32_t mode) override { state_.setModes(mode, state_.subMode()); }
    void setInputSubMode(int32_t subMode) override { state_.setModes(state_.mode(), subMode); }
    void setCurrentSelection(zp::InputCurrentSelection const&) override {}
    void elementDatabaseUpdate(ElementDescriptions const&) override {}
    void selectElements(std::span<const zp::ZephanId>) override {}
    void highlightElements(std::span<const zp::ZephanId>) override {}
    void showInputPanel(QString const&) override {}
    void showOptionsIcons(OptionIconsToogles const&) override {}
    // No icon state is kept, so the answer is false even after setOptionIconActive was called with
    // true.
    bool isOptionIconActive(int64_t) override { return false; }
    void setOptionIconActive(int64_t, bool) override {}
    void setOptionIconEnabled(int64_t, bool) override {}
    void setGeometryInfo(std::optional<QString> const&, std::optional<QString> const&,
                         std::optional<QString> const&) override {}
    void showKeypad(int64_t fieldId) override { state_.setShowKeyPadInputId(fieldId); }
    void setFocusToUniqueInput(int64_t) override {}
    void setValueToUniqueInput(int64_t, double) override {}
    void setPositionToUniqueInput(int64_t, zp::float3) override {}
    // An empty optional is handed on as it is, so ShellState also hears of a report that carries
    // no message.
    void setUIErrorMessage(std::optional<QString> const& message) override { state_.setUiErrorMessage(message); }
    void setUIMessage(std::optional<QString> const& message, std::optional<QString> const& title) override {
        state_.setUiMessage(message, title);
    }
    void setInputPanelOptions(QMap<qint64, qint64> const&) override {}
    void setLongOperationProgressMessage(std::optional<QString> const&) override {}
    void gridSize(double) override {}
    void setPickerColor(zp::float3) override {}
    void showColorPicker(bool) override {}
    void activeSketch(zp::ZephanId) override {}

private:
    // Both are references to objects owned elsewhere, which must outlive this controller.
    EngineCalls& engine_;
    ShellState& state_;
};
