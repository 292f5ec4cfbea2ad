#include "app/projects/filepanels.h"

#include "app/projects/projectnametext.h"
#include "engine/localization.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include <memory>

namespace {

// Where a panel starts: the folder last used while it is there, else the Documents
// folder when there is one (a fresh account often has none), else home; never a
// folder that is gone.
QString startingFolder(QString const& lastUsed) {
    if (!lastUsed.isEmpty() && QFileInfo(lastUsed).isDir()) return lastUsed;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

// A save panel that keeps the user in it when the chosen file's folder is gone,
// rather than answering with a place where nothing can be written.
class SaveFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        const QStringList chosen = selectedFiles();
        const QString folder = chosen.isEmpty() ? QString() : QFileInfo(chosen.first()).absolutePath();
        if (!folder.isEmpty() && !QFileInfo(folder).isDir()) return tellFolderIsGone(folder);
        QFileDialog::accept();
    }

private:
    void tellFolderIsGone(QString const& folder) {
        const QString text = QString::fromStdString(
            Localization::localized("The folder \"%1\" does not exist. Choose a folder that exists."));
        auto* message = new QMessageBox(QMessageBox::Warning, windowTitle(), text.arg(folder), QMessageBox::Ok, this);
        message->setAttribute(Qt::WA_DeleteOnClose);
        message->setWindowModality(Qt::WindowModal);
        message->open();
    }
};

// Answers once, with the chosen file or none, and then goes away; the folder of a
// chosen file is where the next panel made by the same maker starts.
void present(QFileDialog* panel, std::shared_ptr<QString> const& lastUsedFolder, PanelAnswer answer) {
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    QObject::connect(panel, &QDialog::finished, panel,
                     [panel, lastUsedFolder, answer = std::move(answer)](int result) {
                         const QStringList chosen = panel->selectedFiles();
                         if (result != QDialog::Accepted || chosen.isEmpty()) return answer(std::nullopt);
                         *lastUsedFolder = QFileInfo(chosen.first()).absolutePath();
                         answer(chosen.first());
                     });
    panel->open();
}

}  // namespace

SavePanel systemSavePanel() {
    auto lastSavedFolder = std::make_shared<QString>();
    return [lastSavedFolder](QWidget* parent, SavePanelRequest const& request, PanelAnswer answer) {
        auto* panel = new SaveFileDialog(parent);
        panel->setObjectName(QStringLiteral("savePanel"));
        panel->setAcceptMode(QFileDialog::AcceptSave);
        panel->setFileMode(QFileDialog::AnyFile);
        const QString folder = startingFolder(*lastSavedFolder);
        panel->setDirectory(folder);
        panel->setNameFilter(request.nameFilter);
        panel->setDefaultSuffix(request.extension);
        // A bare name would be taken in the program's working folder, whatever the directory;
        // the name is the project's, which may hold a path of its own.
        const QString file = fileNameOfProjectName(request.defaultFileName) + QLatin1Char('.') + request.extension;
        panel->selectFile(QDir(folder).filePath(file));
        present(panel, lastSavedFolder, std::move(answer));
    };
}

OpenPanel systemOpenPanel() {
    auto lastOpenedFolder = std::make_shared<QString>();
    return [lastOpenedFolder](QWidget* parent, QStringList const& nameFilters, PanelAnswer answer) {
        auto* panel = new QFileDialog(parent);
        panel->setObjectName(QStringLiteral("openPanel"));
        panel->setAcceptMode(QFileDialog::AcceptOpen);
        panel->setFileMode(QFileDialog::ExistingFile);
        panel->setDirectory(startingFolder(*lastOpenedFolder));
        panel->setNameFilters(nameFilters);
        present(panel, lastOpenedFolder, std::move(answer));
    };
}
