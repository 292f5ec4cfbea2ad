// The looks the dialogs share that the platform style lacks: the accent-filled
// button of a dialog's main action, and a borderless button that reads as a link.
// Both are ringed while the keyboard is on them.
#pragma once

class QPushButton;

void styleProminent(QPushButton& button);
void styleBorderless(QPushButton& button);
