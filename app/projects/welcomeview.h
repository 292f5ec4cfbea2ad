// What the browser shows instead of the grid: the welcome panel of an empty store
// with the new-project symbol, "Add sample project" and the video channel.
#pragma once

#include "app/projects/browserstate.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class QToolButton;
class QPushButton;

class WelcomeToMorvelView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> newProject;
        std::function<void()> addSample;
        QUrl channel;  // empty: no channel is configured
    };
    WelcomeToMorvelView(BrowserState& state, Actions actions, QWidget* parent = nullptr);

    QToolButton* newProjectButton() const { return newProject_; }
    QPushButton* addSampleButton() const { return addSample_; }

private:
    Actions actions_;
    QToolButton* newProject_;
    QPushButton* addSample_;
};

// The "plus.square" symbol: a rounded square with a plus, in one colour.
QIcon plusSquareIcon(QColor const& color, int size);
// The browser's document icon: a rounded square holding a shaded cube.
QPixmap documentBrowserIcon(QColor const& accent, int size);
