// The one controller of the interface: the state the engine drives (modes,
// selection, element list, input panel, option toggles, messages, grid, colour
// picker, active sketch) and the window flows' flags, published with a change
// signal per property. It is the bridge's control delegate, owns the view
// parameters, the vertex-buffer store and the context-menu handler, and routes
// keys. Main thread only.
#pragma once

#include <QColor>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QThreadPool>
#include <QElapsedTimer>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/commands/inputpanel.h"
#include "app/services/appfeed.h"
#include "app/services/authviewmodel.h"
#include "app/services/onlinesettings.h"
#include "app/services/userid.h"
#include "app/view3d/gpurecords.h"
#include "app/view3d/viewparameters.h"
#include "bridge/control/controlrecords.h"
#include "bridge/control/exportoutcome.h"
#include "engine/importrefusal.h"
#include "bridge/control/keyequivalent.h"
#include "bridge/controldelegate.h"
#include "engine/parasolid/exportoptions.h"
#include "engine/units.h"

class EngineCalls;
class UserSettings;
class ViewContextMenuHandler;
namespace view3d {
class VertexBufferStore;
}

class ZephanControl : public QObject, public ControlDelegate {
    Q_OBJECT
public:
    // Registers itself as the bridge relay's control delegate.
    explicit ZephanControl(EngineCalls& engine, QObject* parent = nullptr);
    ZephanControl(EngineCalls& engine, const UserSettings& settings, QObject* parent = nullptr);
    // The program's: the sign-in model talks to the sign-in server of `online`, the feed
    // comes from its server and its cache file; the others send, fetch and keep nothing.
    // The identifier and the sign-in come from the installed keychain.
    ZephanControl(EngineCalls& engine, const UserSettings& settings, const OnlineSettings& online,
                  AppfeedManager::Places feed, QObject* parent = nullptr);
    ~ZephanControl() override;

    using MeshZephanIds = std::vector<view3d::MeshZephanId>;

    // --- published properties: every assignment signals, equal or not ------------------
    int32_t mode() const { return mode_; }
    void setMode(int32_t v) {
        mode_ = v;
        emit modeChanged();
    }
    int32_t subMode() const { return subMode_; }
    void setSubMode(int32_t v) {
        subMode_ = v;
        emit subModeChanged();
    }
    const std::optional<TutorialItemTip>& tutorialVideo() const { return tutorialVideo_; }
    void setTutorialVideo(std::optional<TutorialItemTip> v) {
        tutorialVideo_ = std::move(v);
        emit tutorialVideoChanged();
    }
    const zp::InputCurrentSelection& currentSelection() const { return currentSelection_; }
    void setCurrentSelectionValue(const zp::InputCurrentSelection& v) {
        currentSelection_ = v;
        emit currentSelectionChanged();
    }
    const ElementDescriptions& elementsDescriptions() const { return elementsDescriptions_; }
    void setElementsDescriptions(ElementDescriptions v) {
        elementsDescriptions_ = std::move(v);
        emit elementsDescriptionsChanged();
    }
    const std::optional<QString>& uiErrorMessage() const { return uiErrorMessage_; }
    void setUiErrorMessage(std::optional<QString> v) {
        uiErrorMessage_ = std::move(v);
        emit uiErrorMessageChanged();
    }
    const std::optional<QString>& uiMessage() const { return uiMessage_; }
    void setUiMessage(std::optional<QString> v) {
        uiMessage_ = std::move(v);
        emit uiMessageChanged();
    }
    const std::optional<QString>& uiTitle() const { return uiTitle_; }
    void setUiTitle(std::optional<QString> v) {
        uiTitle_ = std::move(v);
        emit uiTitleChanged();
    }
    const std::shared_ptr<InputPanel::Panel>& inputPanelDefinition() const { return inputPanelDefinition_; }
    void setInputPanelDefinition(std::shared_ptr<InputPanel::Panel> v) {
        inputPanelDefinition_ = std::move(v);
        emit inputPanelDefinitionChanged();
    }
    const QMap<qint64, qint64>& inputPanelOptionsActive() const { return inputPanelOptionsActive_; }
    void setInputPanelOptionsActive(QMap<qint64, qint64> v) {
        inputPanelOptionsActive_ = std::move(v);
        emit inputPanelOptionsActiveChanged();
    }
    const std::optional<int64_t>& showKeyPadInputId() const { return showKeyPadInputId_; }
    void setShowKeyPadInputId(std::optional<int64_t> v) {
        showKeyPadInputId_ = v;
        emit showKeyPadInputIdChanged();
    }
    const MeshZephanIds& activeSelectedIds() const { return activeSelectedIds_; }
    void setActiveSelectedIds(MeshZephanIds v) {
        activeSelectedIds_ = std::move(v);
        emit activeSelectedIdsChanged();
    }
    const OptionIconsToogles& optionIconsToogle() const { return optionIconsToogle_; }
    void setOptionIconsToogle(OptionIconsToogles v) {
        optionIconsToogle_ = std::move(v);
        emit optionIconsToogleChanged();
    }
    const QSet<qint64>& optionIconActive() const { return optionIconActive_; }
    void setOptionIconActiveSet(QSet<qint64> v) {
        optionIconActive_ = std::move(v);
        emit optionIconActiveChanged();
    }
    const QSet<qint64>& optionIconDisable() const { return optionIconDisable_; }
    void setOptionIconDisableSet(QSet<qint64> v) {
        optionIconDisable_ = std::move(v);
        emit optionIconDisableChanged();
    }
    const std::optional<GeometryInfo>& geometryInfo() const { return geometryInfo_; }
    void setGeometryInfoValue(std::optional<GeometryInfo> v) {
        geometryInfo_ = std::move(v);
        emit geometryInfoChanged();
    }
    const QString& gridSizeText() const { return gridSizeText_; }
    void setGridSizeText(QString v) {
        gridSizeText_ = std::move(v);
        emit gridSizeTextChanged();
    }
    const QString& gridSizeUnit() const { return gridSizeUnit_; }
    void setGridSizeUnit(QString v) {
        gridSizeUnit_ = std::move(v);
        emit gridSizeUnitChanged();
    }
    const QColor& pickerColor() const { return pickerColor_; }
    void setPickerColorValue(QColor v) {
        pickerColor_ = v;
        emit pickerColorChanged();
    }
    bool isColorPickerPresented() const { return isColorPickerPresented_; }
    void setIsColorPickerPresented(bool v) {
        isColorPickerPresented_ = v;
        emit isColorPickerPresentedChanged();
    }
    zp::ZephanId activeSketchId() const { return activeSketch_; }
    void setActiveSketch(zp::ZephanId v) {
        activeSketch_ = v;
        emit activeSketchChanged();
    }
    bool isSketchElementSelected() const { return isSketchElementSelected_; }
    void setIsSketchElementSelected(bool v) {
        isSketchElementSelected_ = v;
        emit isSketchElementSelectedChanged();
    }
    bool isPresentingFeedback() const { return isPresentingFeedback_; }
    void setIsPresentingFeedback(bool v) {
        isPresentingFeedback_ = v;
        emit isPresentingFeedbackChanged();
    }
    bool isPresentingVideoTutorials() const { return isPresentingVideoTutorials_; }
    void setIsPresentingVideoTutorials(bool v) {
        isPresentingVideoTutorials_ = v;
        emit isPresentingVideoTutorialsChanged();
    }
    bool isPresentingExporting() const { return isPresentingExporting_; }
    void setIsPresentingExporting(bool v) {
        isPresentingExporting_ = v;
        emit isPresentingExportingChanged();
    }
    bool isPresentingImporting() const { return isPresentingImporting_; }
    void setIsPresentingImporting(bool v) {
        isPresentingImporting_ = v;
        emit isPresentingImportingChanged();
    }
    bool isProjectPickerPresented() const { return isProjectPickerPresented_; }
    void setIsProjectPickerPresented(bool v) {
        isProjectPickerPresented_ = v;
        emit isProjectPickerPresentedChanged();
    }
    const std::optional<ImportMesh>& importMeshURL() const { return importMeshURL_; }
    void setImportMeshURL(std::optional<ImportMesh> v) {
        importMeshURL_ = std::move(v);
        emit importMeshURLChanged();
    }
    const QString& currentProjectName() const { return currentProjectName_; }
    // The title and the browser rename the open project through its shown name: the
    // project's own record follows, so what names its exports is the name shown.
    void setCurrentProjectName(QString v) {
        currentProjectName_ = std::move(v);
        if (currentProject_.name != currentProjectName_) {
            currentProject_.name = currentProjectName_;
            emit currentProjectChanged();
        }
        emit currentProjectNameChanged();
    }
    const Project& currentProject() const { return currentProject_; }
    void setCurrentProject(Project v) {
        currentProject_ = std::move(v);
        emit currentProjectChanged();
    }
    const std::optional<ErrorMessage>& filesErrorMessage() const { return filesErrorMessage_; }
    // A message that comes while another is shown waits for it to be answered, so that
    // every failure is told in turn; none takes back the shown one and those waiting.
    void setFilesErrorMessage(std::optional<ErrorMessage> v);
    // The user has answered the shown message: the next waiting one shows, else files
    // handed in meanwhile are imported.
    void answerFilesErrorMessage();
    const std::optional<ExportableProject>& exportableProject() const { return exportableProject_; }
    void setExportableProject(std::optional<ExportableProject> v) {
        exportableProject_ = std::move(v);
        emit exportableProjectChanged();
    }
    bool longOperationRunning() const { return longOperationRunning_; }
    void setLongOperationRunning(bool v) {
        longOperationRunning_ = v;
        emit longOperationRunningChanged();
    }
    const std::optional<LongOperationModal>& longOperationModal() const { return longOperationModal_; }
    void setLongOperationModal(std::optional<LongOperationModal> v) {
        longOperationModal_ = std::move(v);
        emit longOperationModalChanged();
    }

    // --- other members ------------------------------------------------------------------
    AppfeedManager& appfeedManager() { return appfeedManager_; }
    AuthViewModel& authViewModel() { return authViewModel_; }
    const UserId& userId() const { return userId_; }
    ViewParameters& viewParameters() { return viewParameters_; }
    const ViewParameters& viewParameters() const { return viewParameters_; }
    view3d::VertexBufferStore& store() { return *store_; }
    ViewContextMenuHandler& contextMenuHandler() { return *contextMenuHandler_; }
    const std::optional<zp::ZephanId>& highlightedElementForContextMenu() const {
        return highlightedElementForContextMenu_;
    }
    const std::optional<int64_t>& focusedInputTextfield() const { return focusedInputTextfield_; }
    double gridSizeValue() const { return gridSize_; }
    const std::map<int64_t, zp::float3>& positionsForInputFields() const { return positionsForInputFields_; }
    EngineCalls& engine() { return *engine_; }

    // --- operations of the views --------------------------------------------------------
    void updateTutorialTip();
    void showGettingStarted();
    // A toolbar option button: the new state is the negation of the current one.
    void toggleOptionIcon(int64_t optionId, bool active);
    // Writes the screenshot at path before returning: subscribers connect directly.
    void requestScreenshot(const QString& path) { emit saveScreenshotRequested(path); }

    // --- project flows ------------------------------------------------------------------
    static Project projectFromFolder(QString const& folder);
    // An opening runs: further openings are refused until it ends.
    bool isOpeningProject() const { return openingProject_; }
    // Loads the project on a worker thread, then here: finishes it and makes it the
    // current project, or shows the "Open Project" alert (failure instead, when given);
    // finished(opened) comes last. False, and nothing done, while another opening runs.
    bool openProjectInBackground(Project project, std::function<void(bool opened)> finished,
                                 std::optional<ErrorMessage> failure = std::nullopt);
    // The same with the long-operation layer up; an opened project replaces the browser.
    void openProject(Project project);
    // With the browser shown: a new "Untitled" project, opened. With a project open:
    // its thumbnail written, closed, the browser shown, and 50 ms later a new one.
    void newProject();
    // Thumbnail, close, browser: what the back button does.
    void closeCurrentProject();
    // Thumbnail and close without the browser, for a program that quits with a project open.
    void closeProjectForQuit();
    // Takes the archives put back from the Trash into the project store on the worker,
    // as any archive import; adopted runs here afterwards when one became a project.
    // The refused ones are said. Nothing runs when there are none.
    void adoptRestoredProjects(std::function<void()> adopted);

    // --- import and export --------------------------------------------------------------
    // An opening or an import runs: the engine holds one document, so new projects and
    // openings wait for none and are ignored meanwhile, and imports wait their turn.
    bool isBusyWithFiles() const { return openingProject_ || importing_ || exporting_ || adopting_; }
    // A file from the open panel, a drop or the desktop, by its kind: a project archive
    // becomes a new project and opens; a model file goes into a new project named after
    // it while the browser is shown, else into the open project (an STL file through
    // the mesh import sheet). A file of no importable kind is refused. A file handed in
    // while another file operation runs, the mesh sheet or a file error is open waits, in
    // order, until those before it have ended. completion runs on the main thread once the file is no
    // longer read, whatever the outcome.
    void importFile(QString const& path, std::function<void()> completion = {});
    // Runs on a worker thread with the file's path; empty when imported, else why not.
    using Importer = std::function<std::optional<zp::ImportRefusal>(std::string const& path)>;
    // False, and nothing started, when the new project cannot be made or opened.
    bool importModelFile(QString const& path, Importer importer, std::function<void()> completion);
    // The open panel's name filters: all importable files first, then one per kind;
    // the project archive first while the browser is shown, else last.
    QStringList allowedImportContentTypes() const;
    // The mesh import sheet's import: the file read in the unit on a worker thread;
    // finished runs on the main thread afterwards.
    void importMeshInBackground(QString const& path, zp::UnitLength unit, std::function<void()> finished);

    // Writes the file through the step into a new file named by a UUID with the
    // extension, in a private temporary folder, on the worker thread and under the
    // long-operation overlay; publishes the result (0600) for the save panel, or
    // deletes the file and its folder and shows "Export file error" with the reason.
    // Ignored while another file operation runs. The step runs on the worker thread.
    using ExportStep = std::function<ExportOutcome(QString const& path)>;
    void runExport(QString const& title, QString const& extension, ExportStep step);
    // The steps: each answers the written file, proposed under the open project's name,
    // or why nothing was written.
    ExportOutcome exportNativeProject(QString const& path);
    ExportOutcome exportStep(QString const& path, zp::ExportOptions::Step const& options);
    ExportOutcome exportParasolid(QString const& path, zp::ExportOptions::Parasolid const& options);
    ExportOutcome exportStl(QString const& path, zp::ExportOptions::STL const& options);
    ExportOutcome exportThreeMF(QString const& path, zp::ExportOptions::ThreeMF const& options);
    // "Impossible to export file NAME.EXTENSION: REASON" for the open project, in the user's language.
    QString exportRefusalText(zp::ExportRefusal const& refusal, QString const& extension) const;

    // --- keys ---------------------------------------------------------------------------
    // Whether handleKeyPress would take the key, without doing anything: the view
    // claims such keys before window shortcuts see them.
    bool wouldHandleKeyPress(const KeyEquivalent& key) const;
    bool handleKeyPress(const KeyEquivalent& key);
    void focusNextInput();
    void focusPreviousInput();
    // A command is about to change the tool or its sub-mode: what is typed in the open
    // value field goes to the tool first, as the value shown is the one the user means.
    void takeTypedValue() { emit typedValueWanted(); }

    // --- control delegate ---------------------------------------------------------------
    void setViewFromWorkplane(zp::Workplane const& workplane, zp::double2 center) override;
    void setProjectionMatrix(zp::float4x4 const& projection, zp::float4x4 const& view, zp::float4x4 const& model,
                             bool animate) override;
    void setDefaultView() override;
    void pushCurrentViewMatrix() override;
    void popCurrentViewMatrix() override;
    void setInputMode(int32_t mode) override;
    void setInputSubMode(int32_t subMode) override;
    void setCurrentSelection(zp::InputCurrentSelection const& selection) override;
    void elementDatabaseUpdate(ElementDescriptions const& elements) override;
    void selectElements(std::span<const zp::ZephanId> ids) override;
    void highlightElements(std::span<const zp::ZephanId> ids) override;
    void showInputPanel(QString const& json) override;
    void showOptionsIcons(OptionIconsToogles const& options) override;
    bool isOptionIconActive(int64_t optionId) override;
    void setOptionIconActive(int64_t optionId, bool active) override;
    void setOptionIconEnabled(int64_t optionId, bool enabled) override;
    void setGeometryInfo(std::optional<QString> const& info, std::optional<QString> const& icon,
                         std::optional<QString> const& textToCopy) override;
    void showKeypad(int64_t fieldId) override;
    void setFocusToUniqueInput(int64_t fieldId) override;
    void setValueToUniqueInput(int64_t fieldId, double modelValue) override;
    void setPositionToUniqueInput(int64_t fieldId, zp::float3 worldPosition) override;
    void setUIErrorMessage(std::optional<QString> const& message) override;
    void setUIMessage(std::optional<QString> const& message, std::optional<QString> const& title) override;
    void setInputPanelOptions(QMap<qint64, qint64> const& options) override;
    void setLongOperationProgressMessage(std::optional<QString> const& message) override;
    void gridSize(double stepInDisplayUnit) override;
    void setPickerColor(zp::float3 rgb) override;
    void showColorPicker(bool show) override;
    void activeSketch(zp::ZephanId sketch) override;

    // Tutorial names of modes and sub-modes, as the feed spells them; empty when unknown.
    static QString modeName(int32_t mode);
    static QString subModeName(int32_t subMode);
    // How long the element list waits for the engine to be quiet.
    static constexpr int elementListQuietMilliseconds = 100;
    // The longest an element list waits while the engine's reports keep coming, such as
    // the fills of an opened project's sketches, one report a turn.
    static constexpr int elementListLongestWaitMilliseconds = 500;

signals:
    void modeChanged();
    void subModeChanged();
    void tutorialVideoChanged();
    void currentSelectionChanged();
    void elementsDescriptionsChanged();
    void uiErrorMessageChanged();
    void uiMessageChanged();
    void uiTitleChanged();
    void inputPanelDefinitionChanged();
    void inputPanelOptionsActiveChanged();
    void showKeyPadInputIdChanged();
    void activeSelectedIdsChanged();
    void optionIconsToogleChanged();
    void optionIconActiveChanged();
    void optionIconDisableChanged();
    void geometryInfoChanged();
    void gridSizeTextChanged();
    void gridSizeUnitChanged();
    void pickerColorChanged();
    void isColorPickerPresentedChanged();
    void activeSketchChanged();
    void isSketchElementSelectedChanged();
    void isPresentingFeedbackChanged();
    void isPresentingVideoTutorialsChanged();
    void isPresentingExportingChanged();
    void isPresentingImportingChanged();
    void isProjectPickerPresentedChanged();
    void importMeshURLChanged();
    void currentProjectNameChanged();
    void currentProjectChanged();
    void filesErrorMessageChanged();
    void exportableProjectChanged();
    void longOperationRunningChanged();
    void longOperationModalChanged();

    // Keys that belong to the open keypad or to the value fields.
    void keyPressed(const KeyEquivalent& key);
    // The open value field sends what was typed in it and closes.
    void typedValueWanted();
    // The 3D view renders and writes a screenshot at the path inside this send.
    void saveScreenshotRequested(const QString& path);
    // The What's New window opens, or comes to the front.
    void whatIsNewRequested();

private:
    // Runs job on the one worker thread; the closure it answers runs here afterwards.
    void startInBackground(std::function<std::function<void()>()> job);
    void importArchive(QString const& path, std::function<void()> completion);
    // An STL file found to hold facets: through the mesh sheet or into a new project.
    void importStlFile(QString const& path, std::function<void()> completion);
    // Imports the files that waited, while nothing else runs.
    bool importMustWait() const;
    void startWaitingImports();
    // openProject for a project just made (new, or imported): one that does not open is
    // no project, so it goes and failure is shown.
    void openMadeProject(Project project, ErrorMessage failure);
    // The element list of a project that closed goes with it, a list still waiting for
    // its quiet period too: the next project must not show it.
    void dropElementList();
    void closeProjectWritingThumbnail();
    // Why the store refused the file's new project, when it says; else that it failed.
    void showImportError(QString const& path);
    // "Impossible to import the file NAME: REASON" for the file at path.
    void showImportRefusal(QString const& path, zp::ImportRefusal const& refusal);
    ErrorMessage importRefusalMessage(QString const& path, zp::ImportRefusal const& refusal) const;
    std::string formatValue(int64_t formatterType, double modelValue) const;
    void moveFocus(int step);
    // Whether the panel shows a field with this id (0 and none name no field).
    bool showsField(const std::optional<int64_t>& id) const;

    EngineCalls* engine_;

    int32_t mode_ = 0;
    int32_t subMode_ = 0;
    std::optional<TutorialItemTip> tutorialVideo_;
    zp::InputCurrentSelection currentSelection_;
    ElementDescriptions elementsDescriptions_;
    std::optional<QString> uiErrorMessage_;
    std::optional<QString> uiMessage_;
    std::optional<QString> uiTitle_;
    std::shared_ptr<InputPanel::Panel> inputPanelDefinition_;
    QMap<qint64, qint64> inputPanelOptionsActive_;
    std::optional<int64_t> showKeyPadInputId_;
    MeshZephanIds activeSelectedIds_;
    OptionIconsToogles optionIconsToogle_;
    QSet<qint64> optionIconActive_;
    QSet<qint64> optionIconDisable_;
    std::optional<GeometryInfo> geometryInfo_;
    QString gridSizeText_;
    QString gridSizeUnit_;
    QColor pickerColor_ = Qt::white;
    bool isColorPickerPresented_ = false;
    zp::ZephanId activeSketch_{};
    bool isSketchElementSelected_ = false;
    bool isPresentingFeedback_ = false;
    bool isPresentingVideoTutorials_ = false;
    bool isPresentingExporting_ = false;
    bool isPresentingImporting_ = false;
    bool isProjectPickerPresented_ = true;
    std::optional<ImportMesh> importMeshURL_;
    QString currentProjectName_;
    Project currentProject_;
    std::optional<ErrorMessage> filesErrorMessage_;
    std::deque<ErrorMessage> waitingFilesErrorMessages_;
    std::optional<ExportableProject> exportableProject_;
    bool longOperationRunning_ = false;
    std::optional<LongOperationModal> longOperationModal_;

    AppfeedManager appfeedManager_;
    AuthViewModel authViewModel_;
    // The element-list debounce: the last list waits until the engine is quiet.
    QTimer elementListTimer_;
    QElapsedTimer elementListBurst_;  // since the first report still waiting
    ElementDescriptions pendingElements_;
    std::map<int64_t, zp::float3> positionsForInputFields_;
    ViewParameters viewParameters_;
    UserId userId_;
    double gridSize_ = 0;
    std::optional<int64_t> focusedInputTextfield_ = 0;  // 0 and none both mean no field
    std::unique_ptr<view3d::VertexBufferStore> store_;
    std::optional<zp::ZephanId> highlightedElementForContextMenu_;
    std::unique_ptr<ViewContextMenuHandler> contextMenuHandler_;
    bool openingProject_ = false;
    bool importing_ = false;
    bool exporting_ = false;
    bool adopting_ = false;
    struct WaitingImport {
        QString path;
        std::function<void()> completion;
    };
    std::deque<WaitingImport> waitingImports_;
    // Last: destroyed first, it waits for a running opening or import before the rest goes.
    std::unique_ptr<QThreadPool> backgroundJobs_;
};
