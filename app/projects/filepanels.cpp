#include "app/projects/filepanels.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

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
    return [](QWidget* parent, SavePanelRequest const& request, PanelAnswer answer) {
        auto* panel = new QFileDialog(parent);
        panel->setObjectName(QStringLiteral("savePanel"));
        panel->setAcceptMode(QFileDialog::AcceptSave);
        panel->setFileMode(QFileDialog::AnyFile);
        panel->setDirectory(documentsFolder());
        panel->setNameFilter(request.nameFilter);
        panel->setDefaultSuffix(request.extension);
        panel->selectFile(request.defaultFileName + QLatin1Char('.') + request.extension);
        present(panel, std::move(answer));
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
