// The report the user edits in the feedback form: taken as typed, nothing trimmed.
#pragma once

#include "app/feedback/feedbacktype.h"

#include <QString>

struct FeedbackModel {
    QString title;
    QString email;
    QString description;
    FeedbackType feedbackType = FeedbackType::other;

    bool operator==(const FeedbackModel&) const = default;
};
