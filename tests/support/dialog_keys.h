#pragma once

#include "app/widgets/modal_overlay.h"
#include "tests/support/wait_until.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTest>

namespace velmora::test {

// Waits until dialog (a dialog or sheet of the kit) has opened and takes a Return, as a user sees
// it open before answering it; false when it does not.
inline bool waitUntilOpened(QWidget* dialog) {
    const QPointer<app::ModalOverlay> layer = qobject_cast<app::ModalOverlay*>(dialog);
    return layer && waitUntil([&] { return !layer || !layer->isOpening(); }) && layer;
}

// Presses key (Return unless named) where the focus is in dialog once it has opened: a Return that
// comes while it opens is the hand that pressed before it and does nothing there. False when the
// dialog does not finish opening.
inline bool keyOnOpened(QWidget* dialog, Qt::Key key = Qt::Key_Return) {
    if (!waitUntilOpened(dialog))
        return false;
    QWidget* focused = dialog->focusWidget();
    QTest::keyClick(focused ? focused : dialog, key);
    return true;
}

// Presses Return in dialog once it has opened, where its focus is, as a user answers a question
// with the key: the text of the button the focus was on, which Return answers with; empty when it
// was on none or the dialog did not finish opening.
inline QString returnOn(QWidget* dialog) {
    if (!waitUntilOpened(dialog))
        return {};
    const auto* focused = qobject_cast<const QAbstractButton*>(dialog->focusWidget());
    const QString answer = focused ? focused->text() : QString();
    keyOnOpened(dialog);
    return answer;
}

} // namespace velmora::test
