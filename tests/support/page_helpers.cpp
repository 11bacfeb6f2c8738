/*
 * Finds widgets the way a user recognises them, by label, text or tooltip, and acts on them with
 * key presses, clicks or the signals a click would cause. The finders search below a root widget
 * and pass over what is not visible, so pages kept hidden in the same window do not answer. The
 * actions build on the finders and report a missing or disabled target as false, except typing,
 * which throws. Helpers that wait repeat their search on each try, because a page may replace its
 * widgets while it loads.
 */
#include "tests/support/page_helpers.h"

#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace velmora::test {

// The label is compared with the whole accessible name. isVisible() is false when any ancestor is
// hidden, so a field on a hidden page is skipped and a later one of the same name can be found.
QLineEdit* fieldLabelled(QWidget* root, const QString& label) {
    for (QLineEdit* edit : root->findChildren<QLineEdit*>()) {
        if (edit->accessibleName() == label && edit->isVisible())
            return edit;
    }
    return nullptr;
}

void typeInto(QWidget* root, const QString& label, const QString& text) {
    QLineEdit* edit = fieldLabelled(root, label);
    if (!edit)
        throw std::runtime_error("no field labelled " + label.toStdString());
    // Emptying the field first means the new text replaces the old. The letters then arrive as key
    // presses, so a validator or an input rule meets them one by one, as it would not with
    // setText().
    edit->clear();
    // QTest knows the keys of ASCII only; any other letter comes as the text of a key press, as a
    // keyboard layout that has it sends it.
    for (qsizetype at = 0; at < text.size();) {
        // A character beyond U+FFFF takes two UTF-16 units and must go out in one key press, or
        // each half would be an invalid letter. "Ŋ" has length 1, an emoji such as U+1F600 has
        // length 2.
        const qsizetype length = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        const QString letter = text.mid(at, length);
        if (letter.at(0).unicode() < 0x80)
            QTest::keyClick(edit, letter.at(0).toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, letter, Qt::NoModifier);
        at += length;
    }
}

// A single "&" marking a shortcut is not removed, so a button whose text is "&Save" is not found
// as "Save".
QPushButton* buttonShowing(QWidget* root, const QString& text) {
    for (QPushButton* button : root->findChildren<QPushButton*>()) {
        // "&&" shows a single "&" on a button.
        if (QString(button->text()).replace(QLatin1String("&&"), QLatin1String("&")) == text &&
            button->isVisible())
            return button;
    }
    return nullptr;
}

QComboBox* dropDownLabelled(QWidget* root, const QString& label) {
    for (QComboBox* box : root->findChildren<QComboBox*>()) {
        if (box->accessibleName() == label && box->isVisible())
            return box;
    }
    return nullptr;
}

QStringList optionsOf(QWidget* root, const QString& label) {
    QStringList options;
    if (QComboBox* box = dropDownLabelled(root, label)) {
        for (int index = 0; index < box->count(); ++index)
            options.append(box->itemText(index));
    }
    return options;
}

bool chooseOption(QWidget* root, const QString& label, const QString& option) {
    QComboBox* box = dropDownLabelled(root, label);
    // A missing box, a disabled box and an unknown option all come down to -1, which the one test
    // below turns into false.
    const int index = box && box->isEnabled() ? box->findText(option, Qt::MatchExactly) : -1;
    if (index < 0)
        return false;
    // The popup has to be open before the option's rectangle is asked for, as the list is laid out
    // when it is shown. The click goes to the viewport because visualRect() answers in its
    // coordinates.
    box->showPopup();
    QAbstractItemView* list = box->view();
    const QRect item = list->visualRect(list->model()->index(index, box->modelColumn()));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    return true;
}

bool press(QWidget* root, const QString& text) {
    QPushButton* button = buttonShowing(root, text);
    if (!button || !button->isEnabled())
        return false;
    clickWidget(button);
    return true;
}

// Sets the entry without opening the list. Unlike chooseOption, it passes over a disabled
// drop-down and tries the next with the same label; the first usable one then decides, even when
// it lacks the entry.
bool choose(QWidget* root, const QString& label, const QString& text) {
    for (QComboBox* box : root->findChildren<QComboBox*>()) {
        if (box->accessibleName() != label || !box->isVisible() || !box->isEnabled())
            continue;
        const int index = box->findText(text);
        if (index < 0)
            return false;
        box->setCurrentIndex(index);
        // setCurrentIndex() does not send activated, which Qt keeps for a user's choice, so
        // handlers connected to that signal need it sent here. It is sent even when the entry was
        // already the current one, as with a real pick.
        emit box->activated(index);
        return true;
    }
    return false;
}

QAbstractButton* buttonNear(QWidget* root, const QString& near, const QString& action) {
    for (QWidget* anchor : findWidgetsByText(root, near)) {
        // Climbs from the text itself through its parents, up to and including root, and stops at
        // the first that holds a matching button. In a list, the row holding both the name and its
        // "Edit" button is reached before the list, so another row's "Edit" is not taken.
        for (QWidget* area = anchor; area && area != root->parentWidget();
             area = area->parentWidget()) {
            for (QAbstractButton* button : area->findChildren<QAbstractButton*>()) {
                if (button->isVisible() &&
                    (button->toolTip() == action || visibleText(button) == action))
                    return button;
            }
        }
    }
    return nullptr;
}

bool clickNear(QWidget* root, const QString& near, const QString& action) {
    // The search starts again on every try, so a button deleted by a redraw is not clicked through
    // an old pointer. After the wait the button is tested once more, since the wait may have ended
    // without success.
    QAbstractButton* button = nullptr;
    waitUntil([&] {
        button = buttonNear(root, near, action);
        return button && button->isEnabled();
    });
    if (!button || !button->isEnabled())
        return false;
    clickWidget(button);
    return true;
}

// The dialog shown last under root now, null when none shows.
static QDialog* lastShownDialog(QWidget* root) {
    QDialog* shown = nullptr;
    for (QDialog* dialog : root->findChildren<QDialog*>()) {
        // There is no early exit: with two dialogs visible, the later in the order of
        // findChildren() replaces the earlier.
        if (dialog->isVisible())
            shown = dialog;
    }
    return shown;
}

QWidget* shownDialog(QWidget* root) {
    QDialog* shown = nullptr;
    waitUntil([&] {
        shown = lastShownDialog(root);
        return shown != nullptr;
    });
    return shown;
}

bool showsDialog(QWidget* root) {
    return lastShownDialog(root) != nullptr;
}

::testing::AssertionResult showsSoon(QWidget* root, const QString& text) {
    if (waitUntil([&] { return showsText(root, text); }, std::chrono::seconds(15)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "never showed: " << text.toStdString();
}

::testing::AssertionResult drawsSoon(QWidget* root, const QString& text) {
    if (waitUntil([&] { return findWidgetByText(root, text) != nullptr; },
                  std::chrono::seconds(15)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "never drew: " << text.toStdString();
}

QToolButton* toolButtonOnLine(QWidget* root, const QString& lineText, const QString& toolTip) {
    for (QWidget* shown : findWidgetsByText(root, lineText)) {
        // The climb starts at the text's parent and ends below root, so root itself never counts
        // as a line and a button that shares nothing but root with the text is not found.
        for (QWidget* line = shown->parentWidget(); line && line != root;
             line = line->parentWidget()) {
            const QList<QToolButton*> buttons = line->findChildren<QToolButton*>();
            for (QToolButton* button : buttons) {
                if (button->toolTip() == toolTip && button->isVisible())
                    return button;
            }
        }
    }
    return nullptr;
}

// Triggers the action without opening the menu, because QToolButton::showMenu() would block until
// the menu closed. The entries must therefore be in the menu already; aboutToShow is not sent.
bool chooseFromMenu(QToolButton* button, const QString& text) {
    if (!button || !button->menu())
        return false;
    for (QAction* action : button->menu()->actions()) {
        if (action->text() == text && action->isVisible()) {
            action->trigger();
            return true;
        }
    }
    return false;
}

} // namespace velmora::test
