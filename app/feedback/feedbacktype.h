// The kinds of issue a feedback report names, in the order the form offers them,
// with their titles in the user's language.
#pragma once

#include <QString>

#include <array>
#include <optional>

enum class FeedbackType { other = 0, unexpected = 1, crash = 2, slow = 3, suggestion = 4 };

inline constexpr std::array<FeedbackType, 5> allFeedbackTypes{
    FeedbackType::other, FeedbackType::unexpected, FeedbackType::crash, FeedbackType::slow, FeedbackType::suggestion};

// The kind stored under that raw value; none for any other number.
std::optional<FeedbackType> feedbackTypeFromRaw(int raw);
// The kind's title, looked up in the localisation table.
QString feedbackTypeTitle(FeedbackType type);
