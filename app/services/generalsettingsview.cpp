// The pickers of the "General" tab and the language alert.
#include "app/services/generalsettingsview.h"

#include "app/services/languages.h"
#include "app/shell/assets.h"
#include "engine/localization.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Localization::textKey;

QString translated(const char* key) { return QString::fromStdString(Localization::localized(key)); }

}  // namespace

// Builds every row first and fills them from the settings afterwards. settings_ is a reference, so
// the settings must outlive this view.
GeneralSettingsView::GeneralSettingsView(UserSettings& settings, std::function<void(const QString&)> restart,
                                         QWidget* parent)
    : QWidget(parent), settings_(settings), restart_(std::move(restart)) {
    setObjectName(QStringLiteral("GeneralSettingsView"));
    // Becomes this widget's layout. addPicker() and addToggle() fetch it back through layout() and
    // cast it, so it has to exist before the first row is added.
    auto* form = new QFormLayout(this);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->setVerticalSpacing(15);

    language_ = addPicker(textKey("Language"), "languagePicker");
    // The names are each language's own, never translated.
    for (auto language : languages::all) language_->addItem(languages::name(language), int(language));
    // Uses the case's number as the row index. This holds only while languages::all lists the
    // cases in order from 0; a list out of step would select another language's row.
    language_->setCurrentIndex(int(languages::systemLanguage(settings_)));
    // Only the user's choice asks; setting the row from code does not.
    connect(language_, &QComboBox::activated, this, &GeneralSettingsView::askToChangeLanguage);

    panOrbit_ = addPicker(textKey("Pan, Orbit"), "panOrbitPicker");
    // The order of the texts decides what is stored: "Orbit with shift" writes 0 and "Pan with
    // shift" writes 1. Swapping them would turn the meaning of settings already stored around.
    bind(panOrbit_, settingskeys::panZoomOrb, {textKey("Orbit with shift"), textKey("Pan with shift")});
    rotation_ = addPicker(textKey("Rotation"), "rotationPicker");
    bind(rotation_, settingskeys::rotationMode, {textKey("Free"), textKey("Keep Horizon Level")});
    measurement_ = addPicker(textKey("Measurement system"), "measurementSystemPicker");
    bind(measurement_, settingskeys::measurementSystem, {textKey("Metric"), textKey("Imperial")});
    orientation_ = addPicker(textKey("Interface Orientation"), "interfaceOrientationPicker");
    bind(orientation_, settingskeys::interfaceOrientation, {textKey("Icons on left"), textKey("Icons on right")});
    noCrashReports_ = addToggle(textKey("Don't send anonymous crash reports and errors"),
                                settingskeys::dontSendAnonymousCrash,
                                {textKey("Report are only sent when app crash."),
                                 textKey("This help us to improve the app.")});
    noFeedback_ = addToggle(textKey("Don't send anonymous feedback"), settingskeys::dontSendAnonymousFeedback,
                            {textKey("Anonymous usage statistics help us prioritize features."),
                             textKey("No personal data is being transmitted.")});

    // Comes after the last row, because showStored() touches all the pickers and toggles bound to
    // a setting.
    showStored();
    connect(&settings_, &UserSettings::changed, this, &GeneralSettingsView::showStored);
}

// Adds a row with a bold title and returns its picker still empty. The caller fills it, either
// through bind() or, for the language, by hand.
QComboBox* GeneralSettingsView::addPicker(const char* titleKey, const char* objectName) {
    auto* title = new QLabel(translated(titleKey) + QStringLiteral(" :"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* picker = new QComboBox(this);
    picker->setObjectName(QString::fromLatin1(objectName));
    picker->setFont(bold);
    picker->setMinimumWidth(180);
    title->setBuddy(picker);
    static_cast<QFormLayout*>(layout())->addRow(title, picker);
    return picker;
}

// Fills the picker and stores the row's value under the key whenever the user picks one. activated
// comes from the user's choice alone, so showStored() can move the selection without writing
// anything back.
void GeneralSettingsView::bind(QComboBox* picker, const char* key, const QStringList& rowKeys) {
    // Row i carries raw value i: the rows are the cases in order.
    for (int i = 0; i < rowKeys.size(); ++i) picker->addItem(translated(rowKeys[i].toUtf8().constData()), i);
    // The lambda keeps its own copy of the key, as it runs long after this call has returned.
    const QString stored = QString::fromLatin1(key);
    connect(picker, &QComboBox::activated, this,
            [this, picker, stored](int row) { settings_.setValue(stored, picker->itemData(row).toInt()); });
}

// Puts the checkbox and its notes into one widget, so the form lays them out as a single row under
// an empty label. The settings key also serves as the checkbox's object name. A checked box stores
// true, which for both toggles here means "don't send".
QCheckBox* GeneralSettingsView::addToggle(const char* titleKey, const char* key,
                                          std::initializer_list<const char*> noteKeys) {
    auto* toggle = new QCheckBox(translated(titleKey), this);
    toggle->setObjectName(QString::fromLatin1(key));
    const QString stored = QString::fromLatin1(key);
    // Only the user's click writes; showing a stored value does not.
    connect(toggle, &QCheckBox::clicked, this, [this, stored](bool on) { settings_.setValue(stored, on); });
    auto* group = new QWidget(this);
    auto* rows = new QVBoxLayout(group);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    rows->addWidget(toggle);
    // Tells a dark theme by the window colour's lightness, which runs from 0 to 255: a window at
    // 40 takes the dark scheme's grey, one at 240 the light scheme's.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    QPalette grey = palette();
    grey.setColor(QPalette::WindowText, Assets::color("mvlSystemGrey", dark ? ColorScheme::Dark : ColorScheme::Light));
    for (const char* noteKey : noteKeys) {
        auto* note = new QLabel(translated(noteKey), group);
        // The frame is fixed: a language that writes the note longer takes two lines.
        note->setWordWrap(true);
        QFont footnote = note->font();
        // Scales the font in use instead of setting a fixed size: 10 points become 8.5.
        footnote.setPointSizeF(footnote.pointSizeF() * 0.85);
        note->setFont(footnote);
        note->setPalette(grey);
        rows->addWidget(note);
    }
    static_cast<QFormLayout*>(layout())->addRow(QString(), group);
    return toggle;
}

// Copies the stored values into the widgets, at construction and again on each changed signal.
// setCurrentIndex() and setChecked() emit neither activated nor clicked, so showing a value never
// writes it and the signal cannot loop. The language picker is left out, because it shows the
// language of the run and not a pending choice.
void GeneralSettingsView::showStored() {
    const ViewSettings& view = settings_.view();
    const std::pair<QComboBox*, int> rows[] = {
        {panOrbit_, view.panZoomOrb},
        {rotation_, view.rotationMode},
        {measurement_, int(settings_.measurementSystem())},
        {orientation_, view.interfaceOrientation},
    };
    // Looks the row up by its data. A stored value that no row carries gives -1, and the picker
    // then shows no choice at all.
    for (auto [picker, value] : rows) picker->setCurrentIndex(picker->findData(value));
    noCrashReports_->setChecked(settings_.boolean(QString::fromLatin1(settingskeys::dontSendAnonymousCrash), false));
    noFeedback_->setChecked(settings_.boolean(QString::fromLatin1(settingskeys::dontSendAnonymousFeedback), false));
}

// Stores nothing itself: the picked code only travels to restart_, and only when the user presses
// the restart button. An alert that is still there is used again and aimed at the new choice.
void GeneralSettingsView::askToChangeLanguage(int row) {
    const QString code = languages::code(GeneralSettings::Languages(language_->itemData(row).toInt()));
    // alert_ is a QPointer and the alert deletes itself on closing, so the pointer turns null by
    // itself and the next pick builds a new alert.
    if (!alert_) {
        alert_ = new QMessageBox(this);
        alert_->setObjectName(QStringLiteral("languageAlert"));
        alert_->setAttribute(Qt::WA_DeleteOnClose);
        alert_->setWindowModality(Qt::WindowModal);
        alert_->setIcon(QMessageBox::Warning);
        alert_->setTextFormat(Qt::PlainText);
        alert_->setText(translated("Change Language"));
        alert_->setInformativeText(translated("Morvel needs to restart to change the language"));
        QPushButton* restart = alert_->addButton(translated("Restart Now"), QMessageBox::DestructiveRole);
        restart->setObjectName(QStringLiteral("restartNow"));
        // A lone button would also answer Escape: leaving must never restart.
        QPushButton* cancel = alert_->addButton(translated("Cancel"), QMessageBox::RejectRole);
        alert_->setEscapeButton(cancel);
        alert_->setDefaultButton(cancel);
        // Anything but the restart leaves the running language, and the picker shows it again.
        connect(alert_, &QDialog::finished, this, [this, alert = alert_.data(), restart] {
            if (alert->clickedButton() != restart)
                language_->setCurrentIndex(int(languages::systemLanguage(settings_)));
        });
    }
    // The alert is for the language picked last.
    QPushButton* restart = alert_->findChild<QPushButton*>(QStringLiteral("restartNow"));
    // Removes the connection an earlier pick made to this view; the message box's own connections
    // stay. Without it, picking "de" and then "it" in the same alert would call restart_ twice,
    // first with "de".
    restart->disconnect(this);
    connect(restart, &QPushButton::clicked, this, [this, code] {
        if (restart_) restart_(code);
    });
    // Returns at once, unlike exec(); the answer arrives through the signals connected above.
    alert_->open();
}
