// The message strip at the top of the 3D view: the tool's error on red glass
// with a close button, else "Title : Message" when both are set, else nothing.
// Only the error takes clicks; those on the prompt reach the view under it.
#pragma once

#include "app/shell/colorscheme.h"
#include "bridge/control/zephancontrol.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QToolButton;

class TopMessages : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;
    static constexpr int kSidePadding = 15;

    TopMessages(ZephanControl& control, ColorSchemeWatcher& scheme, QWidget* parent = nullptr);

    // Error and Message banners; hidden when there is nothing to show.
    enum class Form { None, Error, Message };
    Form form() const { return form_; }
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    ZephanControl& control_;
    ColorSchemeWatcher& scheme_;
    Form form_ = Form::None;
    QLabel* title_;
    QLabel* message_;
    QToolButton* close_;
};
