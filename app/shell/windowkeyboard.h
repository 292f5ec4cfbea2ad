// The keyboard among the program's windows as a window manager would hand it on: a
// window that opens over an active one of ours takes the keyboard, and gives it back to
// the window under it when it closes; the main window takes it when it first appears.
// Escape closes a window of our own that is not a dialog (dialogs reject on it already).
// Without a window manager nothing else would, and every shortcut would go dead.
#pragma once

#include <QObject>

class QWidget;

class WindowKeyboard : public QObject {
    Q_OBJECT
public:
    // Watches every window of the application while it lives.
    explicit WindowKeyboard(QWidget& mainWindow, QObject* parent = nullptr);
    ~WindowKeyboard() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& main_;
};
