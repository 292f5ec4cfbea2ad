// Pictures of the windows for a person to look at, written only when
// MORVEL_TEST_SHOTS names a folder.
#pragma once

#include <QDir>
#include <QWidget>

inline void saveShot(QWidget* window, const QString& name) {
    if (qEnvironmentVariableIsEmpty("MORVEL_TEST_SHOTS")) return;
    QDir().mkpath(qEnvironmentVariable("MORVEL_TEST_SHOTS"));
    window->grab().save(qEnvironmentVariable("MORVEL_TEST_SHOTS") + "/" + name + ".png");
}
