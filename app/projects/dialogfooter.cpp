#include "app/projects/dialogfooter.h"

#include "app/projects/dialogstyle.h"
#include "engine/localization.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

DialogFooter addDialogFooter(QVBoxLayout& column, QWidget& owner, QString const& actionText) {
    auto* divider = new QFrame(&owner);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column.addWidget(divider);
    const DialogFooter footer{new QPushButton(QString::fromStdString(Localization::localized("Cancel")), &owner),
                              new QPushButton(actionText, &owner)};
    // The action, drawn as the default, is the dialog's default: Return presses it from
    // any control that leaves the key alone. Neither button becomes the default by
    // taking the keyboard; on Cancel, Return presses Cancel.
    for (QPushButton* button : {footer.cancel, footer.action}) button->setAutoDefault(false);
    footer.action->setDefault(true);
    styleProminent(*footer.action);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(footer.cancel);
    buttons->addWidget(footer.action);
    column.addLayout(buttons);
    return footer;
}
