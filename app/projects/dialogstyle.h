// The looks the dialogs share that the platform style lacks: the accent-filled
// button of a dialog's main action.
#pragma once

class QPushButton;

void styleProminent(QPushButton& button);
