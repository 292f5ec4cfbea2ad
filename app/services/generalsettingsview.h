// The "General" tab of the settings: the language (changed by a restart), the
// navigation with Shift, the orbit style, the measurement system, the side of
// the tool icons and the two privacy switches. Every choice but the language writes
// its stored setting at once and follows changes made elsewhere.
#pragma once

#include "app/services/relaunch.h"
#include "app/services/usersettings.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;


class GeneralSettingsView : public QWidget {
    Q_OBJECT
public:
    // restart: called with the picked language's code when the user confirms.
    GeneralSettingsView(UserSettings& settings, std::function<void(const QString& code)> restart,
                        QWidget* parent = nullptr);

    QComboBox* languagePicker() const { return language_; }
    QComboBox* panOrbitPicker() const { return panOrbit_; }
    QComboBox* rotationPicker() const { return rotation_; }
    QComboBox* measurementSystemPicker() const { return measurement_; }
    QComboBox* interfaceOrientationPicker() const { return orientation_; }
    QCheckBox* crashReportsToggle() const { return noCrashReports_; }
    QCheckBox* feedbackToggle() const { return noFeedback_; }
    // The alert that asks for the restart; none until a language was picked.
    QMessageBox* languageAlert() const { return alert_; }

private:
    QComboBox* addPicker(const char* titleKey, const char* objectName);
    void bind(QComboBox* picker, const char* key, const QStringList& rowKeys);
    QCheckBox* addToggle(const char* titleKey, const char* key, std::initializer_list<const char*> noteKeys);
    void showStored();
    void askToChangeLanguage(int row);

    UserSettings& settings_;
    std::function<void(const QString&)> restart_;
    QComboBox* language_ = nullptr;
    QComboBox* panOrbit_ = nullptr;
    QComboBox* rotation_ = nullptr;
    QComboBox* measurement_ = nullptr;
    QComboBox* orientation_ = nullptr;
    QCheckBox* noCrashReports_ = nullptr;
    QCheckBox* noFeedback_ = nullptr;
    QPointer<QMessageBox> alert_;
};
