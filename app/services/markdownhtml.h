// Release notes in Markdown made into the HTML and style sheet that a Qt text view
// shows: GitHub-flavoured Markdown (tables, strikethrough, task lists, autolinks),
// with raw HTML and unsafe links dropped by the parser.
#pragma once

#include <QColor>
#include <QString>

QString markdownToHtml(const QString& markdown);

// The release notes' theme: 16-pixel text, em sizes resolved against it. link: the
// link colour; faint: the colour of level-5 headings.
QString releaseNotesStyleSheet(const QColor& link, const QColor& faint);
