// A sheet shown while one of the controller's flags is true: made afresh each time
// the flag turns true, closed when it turns false, and the flag cleared when the
// user closes the sheet.
#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

template <class Sheet>
void presentWhileFlagged(QPointer<Sheet>& sheet, bool flagged, QObject* owner, const std::function<Sheet*()>& make,
                         const std::function<void()>& clearFlag) {
    if (!flagged) {
        if (sheet) sheet->reject();
        return;
    }
    if (sheet) return;
    sheet = make();
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    QObject::connect(sheet, &QDialog::finished, owner, [&sheet, clearFlag] {
        // Gone for the window at once: the next request makes a fresh sheet.
        sheet = nullptr;
        clearFlag();
    });
    sheet->open();
}
