// What the browser's views share: the selection, the open rename, the opening
// in progress, the colours, the thumbnail cache and the actions on a project.
// Owned by the browser; tiles read it on every paint. Main thread.
#pragma once

#include "app/projects/project.h"
#include "app/projects/thumbnailcache.h"

#include <QColor>
#include <QObject>

#include <functional>
#include <optional>
#include <string_view>

// A named colour of the catalogue under the current scheme.
using ColorOf = std::function<QColor(std::string_view name)>;

struct GridActions {
    std::function<void(Project const&)> open;
    // Opens the project behind the browser and presents the export dialog over it.
    std::function<void(Project const&)> exportProject;
    std::function<void(Project const&)> duplicate;
    std::function<void(Project const&)> rename;
    // Asks to move the selected project to the Bin; the confirmation follows.
    std::function<void(Project const&)> prepareDelete;
    // The rename field's Return: the id and the text exactly as typed.
    std::function<void(QString const& id, QString const& name)> commitRename;
};

class BrowserState : public QObject {
    Q_OBJECT
public:
    const std::optional<QString>& selectedProjectID() const { return selected_; }
    void setSelectedProjectID(std::optional<QString> id) {
        selected_ = std::move(id);
        emit changed();
    }
    const std::optional<QString>& editingNameId() const { return editing_; }
    void setEditingNameId(std::optional<QString> id) {
        editing_ = std::move(id);
        emit changed();
    }
    bool operationInProgress() const { return operationInProgress_; }
    void setOperationInProgress(bool on) {
        operationInProgress_ = on;
        emit changed();
    }

    ColorOf colorOf;
    ThumbnailCache thumbnails;
    GridActions actions;

signals:
    void changed();

private:
    std::optional<QString> selected_;
    std::optional<QString> editing_;
    bool operationInProgress_ = false;
};
