// Where a feedback submission stands: nothing sent, in flight, or answered with
// the text the form shows. Equal when the case and its text are.
#pragma once

#include <QString>

struct FeedbackState {
    enum class Kind { success, failure, idle, loading };
    Kind kind = Kind::idle;
    QString text;  // only success and failure carry one

    static FeedbackState success(QString text) { return {Kind::success, std::move(text)}; }
    static FeedbackState failure(QString text) { return {Kind::failure, std::move(text)}; }
    static FeedbackState idle() { return {Kind::idle, {}}; }
    static FeedbackState loading() { return {Kind::loading, {}}; }

    bool isAnswer() const { return kind == Kind::success || kind == Kind::failure; }
    bool operator==(const FeedbackState&) const = default;
};
