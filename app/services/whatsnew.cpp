// The What's New window, its view and the show-once rule.
#include "app/services/whatsnew.h"

#include "app/services/markdownhtml.h"
#include "engine/localization.h"

#include <QDesktopServices>
#include <QFile>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStringDecoder>
#include <QStyle>
#include <QSvgRenderer>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString translated(const char* key) { return QString::fromStdString(Localization::localized(key)); }

QPixmap resourceImage(const QString& name) {
    QSvgRenderer renderer(QStringLiteral(":/whatsnew/%1.svg").arg(name));
    if (!renderer.isValid()) return {};
    // Drawn at twice the size for sharp edges on dense screens.
    const QSize size = renderer.defaultSize();
    QPixmap pixmap(size * 2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    pixmap.setDevicePixelRatio(2);
    return pixmap;
}

// The header: the background picture at its own size, the title and the icon over it.
class WhatsNewHeader : public QWidget {
public:
    explicit WhatsNewHeader(QWidget* parent) : QWidget(parent), background_(resourceImage("whatsnewbackground")) {
        setObjectName(QStringLiteral("whatsNewHeader"));
        setFixedHeight(background_.isNull() ? 200 : int(background_.deviceIndependentSize().height()));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 42, 0, 0);
        column->setSpacing(0);
        auto* title = new QLabel(translated("What's New"), this);
        title->setObjectName(QStringLiteral("whatsNewTitle"));
        QFont font = title->font();
        font.setBold(true);
        font.setPixelSize(30);
        title->setFont(font);
        QPalette black = title->palette();
        black.setColor(QPalette::WindowText, Qt::black);
        title->setPalette(black);
        column->addWidget(title, 0, Qt::AlignHCenter);
        auto* icon = new QLabel(this);
        icon->setPixmap(resourceImage("whatsnewicon"));
        column->addWidget(icon, 0, Qt::AlignHCenter);
        column->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (background_.isNull()) return;
        QPainter painter(this);
        const QSizeF size = background_.deviceIndependentSize();
        painter.drawPixmap(QPointF((width() - size.width()) / 2, 0), background_);
    }

private:
    QPixmap background_;
};

// Notes show pictures of the program's own resources only; links open outside, and
// only on the web. A line marks them while the keyboard's Tab has them, not after a click
// or as the window opens.
class NotesBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

protected:
    void focusInEvent(QFocusEvent* event) override {
        markKeyboardFocus(event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason);
        QTextBrowser::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        markKeyboardFocus(false);
        QTextBrowser::focusOutEvent(event);
    }

    QVariant loadResource(int type, const QUrl& name) override {
        if (name.scheme() == QLatin1String("qrc")) return QTextBrowser::loadResource(type, name);
        return {};
    }

private:
    void markKeyboardFocus(bool marked) {
        if (property("keyboardFocus").toBool() == marked) return;
        setProperty("keyboardFocus", marked);
        style()->unpolish(this);
        style()->polish(this);
    }
};

}  // namespace

QString BundleVersion::text() const {
    return shortVersion.value_or(QStringLiteral("x.x.x")) + QLatin1Char('-') + build.value_or(QStringLiteral("?"));
}

QString releaseNotesFileName(const QString& languageCode) {
    if (languageCode.isEmpty() || languageCode == QLatin1String("en")) return QStringLiteral("WhatIsNewInMorvel.md");
    return QStringLiteral("WhatIsNewInMorvel.%1.md").arg(languageCode);
}

QString releaseNotesMarkdown(const std::optional<QString>& path, const BundleVersion& version) {
    const QString fallback = QStringLiteral("# What's New In Morvel");
    QFile file(path.value_or(QString()));
    if (!file.open(QIODevice::ReadOnly)) return fallback;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return fallback;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) return fallback;
    return text.replace(QStringLiteral("$version"), version.text());
}

WhatIsNewView::WhatIsNewView(const QString& markdown, const ColorOf& colorOf, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("WhatIsNewView"));
    // 800 x 600 where the screen has the room; on a smaller one the notes take what is left.
    setMaximumSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, colorOf("mvlBackground"));
    setPalette(background);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new WhatsNewHeader(this));

    notes_ = new NotesBrowser(this);
    notes_->setObjectName(QStringLiteral("whatsNewNotes"));
    notes_->setFrameShape(QFrame::NoFrame);
    // Frameless, the notes show by a line of their own that Tab has reached them (arrows then scroll).
    notes_->setStyleSheet(QStringLiteral("QTextBrowser { border: 2px solid transparent; }"
                                         "QTextBrowser[keyboardFocus=\"true\"] { border-color: %1; }")
                              .arg(colorOf("mvlPrimary").name()));
    notes_->setOpenLinks(false);
    notes_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // On the notes' light ground a light handle in a grey groove reads the wrong way round:
    // the handle is the one dark part of the bar.
    notes_->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: %1; width: 12px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: %2; border-radius: 4px; min-height: 32px;"
                       " margin: 2px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(colorOf("mvlBackground").name(), colorOf("mvlSystemGrey").name()));
    notes_->document()->setDocumentMargin(16);
    QPalette text = notes_->palette();
    text.setColor(QPalette::Base, colorOf("mvlBackground"));
    text.setColor(QPalette::Text, colorOf("mvlForeground"));
    text.setColor(QPalette::Link, colorOf("mvlPrimary"));
    notes_->setPalette(text);
    notes_->document()->setDefaultStyleSheet(releaseNotesStyleSheet(colorOf("mvlPrimary"), colorOf("mvlSystemGrey")));
    QFont body = notes_->font();
    body.setPixelSize(16);
    notes_->document()->setDefaultFont(body);
    connect(notes_, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
            QDesktopServices::openUrl(url);
    });
    column->addWidget(notes_, 1);

    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("whatsNewFooter"));
    footer->setAutoFillBackground(true);
    QPalette grey = footer->palette();
    grey.setColor(QPalette::Window, colorOf("mvlSystemGrey6"));
    footer->setPalette(grey);
    footer->setFixedHeight(50);
    auto* row = new QHBoxLayout(footer);
    continue_ = new QPushButton(translated("Continue"), footer);
    continue_->setObjectName(QStringLiteral("continueButton"));
    continue_->setFixedSize(200, 30);
    continue_->setFlat(true);
    continue_->setCursor(Qt::PointingHandCursor);
    // Without a border of its own the button would show no mark when Tab reaches it.
    continue_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                            "border-radius: 8px; } QPushButton:pressed { background: %2; }"
                                            "QPushButton:focus { border: 2px solid %3; }")
                                 .arg(colorOf("mvlPrimary").name(), colorOf("mvlPrimary").darker(120).name(),
                                      colorOf("mvlForeground").name()));
    row->addWidget(continue_, 0, Qt::AlignCenter);
    column->addWidget(footer);
    connect(continue_, &QPushButton::clicked, this, &WhatIsNewView::continueClicked);

    setMarkdown(markdown);
}

QSize WhatIsNewView::sizeHint() const { return {kWidth, kHeight}; }

void WhatIsNewView::setMarkdown(const QString& markdown) { notes_->setHtml(markdownToHtml(markdown)); }

WhatsNew::WhatsNew(UserSettings& settings, Places places, QObject* parent)
    : QObject(parent), settings_(settings), places_(std::move(places)) {}

WhatsNew::~WhatsNew() {
    // The window may belong to a window that is already gone.
    if (window_) delete window_.data();
}

void WhatsNew::showIfNeeded() {
    const QString version = places_.version.shortVersion.value_or(QString());
    if (settings_.text(settingskeys::whatsNewVersion) == version) return;
    showWindow();
    // Remembered even when no window opened: the next try waits for the next version.
    settings_.setValue(settingskeys::whatsNewVersion, version);
}

void WhatsNew::showWindow() {
    if (!window_) {
        if (!places_.notesFile || !QFile::exists(*places_.notesFile)) return;
        // A window of its own that stays above the main window; no maximise button.
        window_ = new QWidget(places_.owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                 Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
        window_->setObjectName(QStringLiteral("WhatsNewWindow"));
        window_->setWindowTitle(translated("What's New In Morvel"));
        window_->setAttribute(Qt::WA_DeleteOnClose, false);
        window_->setAutoFillBackground(true);
        QPalette background = window_->palette();
        background.setColor(QPalette::Window, places_.colorOf("mvlBackground"));
        window_->setPalette(background);
        auto* centred = new QHBoxLayout(window_);
        centred->setContentsMargins(0, 0, 0, 0);
        view_ = new WhatIsNewView(QString(), places_.colorOf, window_);
        centred->addWidget(view_, 0, Qt::AlignCenter);
        window_->resize(WhatIsNewView::kWidth, WhatIsNewView::kHeight);
        connect(view_, &WhatIsNewView::continueClicked, window_, &QWidget::close);
    }
    // The notes are read afresh at every opening.
    view_->setMarkdown(releaseNotesMarkdown(places_.notesFile, places_.version));
    window_->show();
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->raise();
    window_->activateWindow();
    // Centred after this turn, once the window has its frame.
    QTimer::singleShot(0, window_, [this] { centre(); });
}

void WhatsNew::centre() {
    if (!window_) return;
    QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = window_->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window_->move(frame.topLeft());
}
