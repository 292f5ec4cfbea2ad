// What happens each time the main window's content is shown: the activation events
// ("user_activation" only for an identifier made in this run, "app_activation"
// always) and the "UserID " line. The events' outcomes are not awaited.
#pragma once

class Analytics;
class UserId;

void reportWindowAppearance(const UserId& user, Analytics& analytics);
