#include "app/feedback/feedbacktype.h"

#include "engine/localization.h"

std::optional<FeedbackType> feedbackTypeFromRaw(int raw) {
    for (FeedbackType type : allFeedbackTypes)
        if (int(type) == raw) return type;
    return std::nullopt;
}

QString feedbackTypeTitle(FeedbackType type) {
    const char* key = "Other";
    switch (type) {
        case FeedbackType::other: key = "Other"; break;
        case FeedbackType::unexpected: key = "Unexpected Behavior"; break;
        case FeedbackType::crash: key = "Application Crash"; break;
        case FeedbackType::slow: key = "Application is Slow"; break;
        case FeedbackType::suggestion: key = "Suggestion"; break;
    }
    return QString::fromStdString(Localization::localized(key));
}
