/*
 * Shows one of two banners, or hides, according to what the control holds. Each change of the
 * error, message or title runs refresh, which reads all three again and sets form_; text and
 * paintEvent then go by form_ alone.
 */
#include "app/shell/topmessages.h"

#include "app/shell/glass.h"
#include "app/shell/shellicons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

TopMessages::TopMessages(ZephanControl& control, ColorSchemeWatcher& scheme, QWidget* parent)
    : QWidget(parent), control_(control), scheme_(scheme), title_(new QLabel(this)), message_(new QLabel(this)),
      close_(new QToolButton(this)) {
    setObjectName(QStringLiteral("TopMessages"));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
    row->addWidget(title_);
    row->addWidget(message_);
    row->addWidget(close_);
    // One font serves both labels: the message takes it before it is made bold for the title.
    QFont font = title_->font();
    font.setPixelSize(14);
    message_->setFont(font);
    font.setBold(true);
    title_->setFont(font);
    close_->setObjectName(QStringLiteral("closeError"));
    close_->setIcon(xmarkIcon(Qt::white));
    close_->setIconSize(QSize(14, 14));
    close_->setAutoRaise(true);
    // Clears only the control's error; the strip itself changes through the signal that follows,
    // and a waiting prompt can then show.
    connect(close_, &QToolButton::clicked, this, [this] { control_.setUiErrorMessage(std::nullopt); });
    for (auto changed : {&ZephanControl::uiErrorMessageChanged, &ZephanControl::uiMessageChanged,
                         &ZephanControl::uiTitleChanged})
        connect(&control_, changed, this, &TopMessages::refresh);
    connect(&scheme_, &ColorSchemeWatcher::schemeChanged, this, [this] { update(); });
    refresh();
}

// The title label already ends in " :", so title "Move" and message "Pick" give "Move :Pick".
QString TopMessages::text() const {
    if (form_ == Form::Error) return message_->text();
    if (form_ == Form::Message) return title_->text() + message_->text();
    return {};
}

// An error wins over a prompt, and a message without a title, or the reverse, shows nothing.
void TopMessages::refresh() {
    if (control_.uiErrorMessage()) {
        form_ = Form::Error;
        title_->hide();
        message_->setText(*control_.uiErrorMessage());
        message_->setStyleSheet(QStringLiteral("color: white;"));
        close_->show();
    } else if (control_.uiMessage() && control_.uiTitle()) {
        form_ = Form::Message;
        title_->setText(*control_.uiTitle() + QStringLiteral(" :"));
        title_->show();
        message_->setText(*control_.uiMessage());
        // Drops the white an earlier error left on this shared label.
        message_->setStyleSheet({});
        close_->hide();
    } else {
        // The labels keep their old text here, which is why text() checks form_ first.
        form_ = Form::None;
    }
    // The tool's prompt lies over the model: clicks there are meant for the view under it.
    setAttribute(Qt::WA_TransparentForMouseEvents, form_ != Form::Error);
    setVisible(form_ != Form::None);
    adjustSize();
    update();
}

void TopMessages::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintGlass(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
               form_ == Form::Error ? GlassKind::Error : GlassKind::Panel, scheme_.scheme());
}
