// The controller state the window shows, and the two window flows it starts
// (closing a project's view, the screenshot request). The application keeps it
// in step with the controller; tests set it directly. Every assignment notifies,
// equal or not, as the controller's own properties do.
#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <utility>

class ShellState : public QObject {
    Q_OBJECT
public:
    using FilesError = std::pair<QString, QString>;  // title, message

    explicit ShellState(QObject* parent = nullptr) : QObject(parent) {}

    bool isProjectPickerPresented() const { return projectPickerPresented_; }
    void setProjectPickerPresented(bool shown) {
        projectPickerPresented_ = shown;
        emit projectPickerPresentedChanged();
    }
    bool longOperationRunning() const { return longOperationRunning_; }
    void setLongOperationRunning(bool running) {
        longOperationRunning_ = running;
        emit longOperationRunningChanged();
    }
    std::optional<FilesError> const& filesErrorMessage() const { return filesError_; }
    void setFilesErrorMessage(std::optional<FilesError> error) {
        filesError_ = std::move(error);
        emit filesErrorMessageChanged();
    }
    std::optional<QString> const& uiErrorMessage() const { return uiError_; }
    std::optional<QString> const& uiMessage() const { return uiMessage_; }
    std::optional<QString> const& uiTitle() const { return uiTitle_; }
    void setUiErrorMessage(std::optional<QString> text) {
        uiError_ = std::move(text);
        emit messagesChanged();
    }
    void setUiMessage(std::optional<QString> message, std::optional<QString> title) {
        uiMessage_ = std::move(message);
        uiTitle_ = std::move(title);
        emit messagesChanged();
    }
    QString const& currentProjectName() const { return projectName_; }
    void setCurrentProjectName(QString name) {
        projectName_ = std::move(name);
        emit currentProjectNameChanged();
    }
    std::optional<qint64> showKeyPadInputId() const { return keypadField_; }
    void setShowKeyPadInputId(std::optional<qint64> field) {
        keypadField_ = field;
        emit showKeyPadInputIdChanged();
    }
    int mode() const { return mode_; }
    int subMode() const { return subMode_; }
    void setModes(int mode, int subMode) {
        mode_ = mode;
        subMode_ = subMode;
        emit modesChanged();
    }

signals:
    void projectPickerPresentedChanged();
    void longOperationRunningChanged();
    void filesErrorMessageChanged();
    void messagesChanged();
    void currentProjectNameChanged();
    void showKeyPadInputIdChanged();
    void modesChanged();
    // The 3D view writes a thumbnail to the path before the emit returns; connect directly.
    void saveScreenshotRequested(QString const& path);

private:
    bool projectPickerPresented_ = true;
    bool longOperationRunning_ = false;
    std::optional<FilesError> filesError_;
    std::optional<QString> uiError_, uiMessage_, uiTitle_;
    QString projectName_;
    std::optional<qint64> keypadField_;
    int mode_ = 0, subMode_ = 0;
};
