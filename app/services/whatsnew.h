// What's New: the release notes of the running version in a window of their own,
// shown once after each update and whenever the user asks. One window for the
// process; closing it only hides it.
#pragma once

#include "app/services/usersettings.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string_view>

class QPushButton;
class QTextBrowser;

// The version of the running program, as its bundle states it.
struct BundleVersion {
    std::optional<QString> shortVersion;  // "2.1.0"
    std::optional<QString> build;         // "57"
    // "2.1.0-57"; "x.x.x" and "?" stand for a missing part.
    QString text() const;
};

// The notes' file name for a language code ("de"): "WhatIsNewInMorvel.de.md"; the
// English notes, "WhatIsNewInMorvel.md", for English and for an empty code.
QString releaseNotesFileName(const QString& languageCode);

// The notes' Markdown with every "$version" replaced; a heading alone when the file
// cannot be read, or when there is none.
QString releaseNotesMarkdown(const std::optional<QString>& path, const BundleVersion& version);

using ColorOf = std::function<QColor(std::string_view name)>;

// The window's content: the header picture with its title, the notes, and "Continue";
// 800 x 600, or less on a screen without the room, the notes scrolling.
class WhatIsNewView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    WhatIsNewView(const QString& markdown, const ColorOf& colorOf, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    void setMarkdown(const QString& markdown);
    QTextBrowser* notes() const { return notes_; }
    QPushButton* continueButton() const { return continue_; }

signals:
    void continueClicked();

private:
    QTextBrowser* notes_;
    QPushButton* continue_;
};

class WhatsNew : public QObject {
    Q_OBJECT
public:
    struct Places {
        std::optional<QString> notesFile;  // the "WhatIsNewInMorvel.md" among the resources
        BundleVersion version;
        ColorOf colorOf;
        QWidget* owner = nullptr;  // the window it floats over
    };
    WhatsNew(UserSettings& settings, Places places, QObject* parent = nullptr);
    ~WhatsNew() override;

    // Opens the window when this version's notes were not shown on their own yet,
    // and remembers the version either way.
    void showIfNeeded();
    // Opens the window, or brings it to the front, and centres it on its screen.
    // Without a notes file no window opens.
    void showWindow();

    // None until first opened.
    QWidget* window() const { return window_; }
    WhatIsNewView* view() const { return view_; }

private:
    void centre();

    UserSettings& settings_;
    Places places_;
    QPointer<QWidget> window_;
    QPointer<WhatIsNewView> view_;
};
