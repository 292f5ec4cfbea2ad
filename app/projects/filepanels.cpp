#include "app/projects/filepanels.h"

#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QStandardPaths>

#include <memory>

namespace {

QString documentsFolder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

// Answers once, with the chosen file or none, and then goes away.
void present(QFileDialog* panel, PanelAnswer answer) {
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    QObject::connect(panel, &QDialog::finished, panel, [panel, answer = std::move(answer)](int result) {
        const QStringList chosen = panel->selectedFiles();
        if (result == QDialog::Accepted && !chosen.isEmpty())
            answer(chosen.first());
        else
            answer(std::nullopt);
    });
    panel->open();
}

}  // namespace

SavePanel systemSavePanel() {
    // The folder of the last file saved through this panel; none until one was.
    auto lastSavedFolder = std::make_shared<QString>();
    return [lastSavedFolder](QWidget* parent, SavePanelRequest const& request, PanelAnswer answer) {
        auto* panel = new QFileDialog(parent);
        panel->setObjectName(QStringLiteral("savePanel"));
        panel->setAcceptMode(QFileDialog::AcceptSave);
        panel->setFileMode(QFileDialog::AnyFile);
        const QString folder =
            !lastSavedFolder->isEmpty() && QFileInfo(*lastSavedFolder).isDir() ? *lastSavedFolder : documentsFolder();
        panel->setDirectory(folder);
        panel->setNameFilter(request.nameFilter);
        panel->setDefaultSuffix(request.extension);
        // A bare name would be taken in the program's working folder, whatever the directory.
        panel->selectFile(QDir(folder).filePath(request.defaultFileName + QLatin1Char('.') + request.extension));
        present(panel, [lastSavedFolder, answer = std::move(answer)](std::optional<QString> const& path) {
            if (path) *lastSavedFolder = QFileInfo(*path).absolutePath();
            answer(path);
        });
    };
}

OpenPanel systemOpenPanel() {
    return [](QWidget* parent, QStringList const& nameFilters, PanelAnswer answer) {
        auto* panel = new QFileDialog(parent);
        panel->setObjectName(QStringLiteral("openPanel"));
        panel->setAcceptMode(QFileDialog::AcceptOpen);
        panel->setFileMode(QFileDialog::ExistingFile);
        panel->setDirectory(documentsFolder());
        panel->setNameFilters(nameFilters);
        present(panel, std::move(answer));
    };
}
