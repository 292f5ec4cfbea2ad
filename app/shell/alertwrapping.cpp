#include "app/shell/alertwrapping.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTextBoundaryFinder>

namespace {

constexpr QChar kBreak(0x200B);

// Where a line may break already: after a space or a dash, and before and after the
// zero-width space itself.
bool breaksHere(QChar c) { return c.isSpace() || c == QLatin1Char('-') || c == kBreak; }

}  // namespace

QString breakableAnywhere(QString const& text, int longestRun) {
    // Between graphemes only: a letter and its accent, or the halves of a surrogate pair, stay together.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    QString out;
    out.reserve(text.size());
    QString run;
    int runLength = 0;
    auto endRun = [&] {
        if (runLength <= longestRun) {
            out += run;
        } else {
            QTextBoundaryFinder inRun(QTextBoundaryFinder::Grapheme, run);
            qsizetype from = 0;
            for (qsizetype to = inRun.toNextBoundary(); to != -1; to = inRun.toNextBoundary()) {
                if (from > 0) out += kBreak;
                out += run.mid(from, to - from);
                from = to;
            }
        }
        run.clear();
        runLength = 0;
    };
    qsizetype from = 0;
    for (qsizetype to = graphemes.toNextBoundary(); to != -1; to = graphemes.toNextBoundary()) {
        const QString grapheme = text.mid(from, to - from);
        from = to;
        if (grapheme.size() == 1 && breaksHere(grapheme.front())) {
            endRun();
            out += grapheme;
            continue;
        }
        run += grapheme;
        ++runLength;
    }
    endRun();
    return out;
}

AlertsWrapAnywhere::AlertsWrapAnywhere(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

AlertsWrapAnywhere::~AlertsWrapAnywhere() { qApp->removeEventFilter(this); }

bool AlertsWrapAnywhere::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show) return false;
    auto* alert = qobject_cast<QMessageBox*>(watched);
    if (!alert) return false;
    // Before the box sizes itself for its texts, as it does when it is shown.
    for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        auto* label = alert->findChild<QLabel*>(QString::fromLatin1(name));
        if (!label) continue;
        const QString text = label->text();
        const bool plain = label->textFormat() == Qt::PlainText ||
                           (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(text));
        if (!plain) continue;  // markup is not to be cut into
        const QString breakable = breakableAnywhere(text);
        if (breakable != text) label->setText(breakable);
    }
    return false;
}
