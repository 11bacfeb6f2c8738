// Return on every dialog of the workspace, against the local backend: on each route, as each staff
// role that may open it, every button the user reaches is pressed, and in every dialog it opens
// - a Return that comes while the dialog opens does nothing in it;
// - the dialog opens with the focus on its first control in reading order (a field or a check
//   box), or without one on its main action (its only filled action): never on "Cancel"; a
//   question that destroys opens on its safe answer;
// - Return where it opened presses the main action (the safe answer of a question that destroys:
//   hurried_user_test.cpp), with or without a text field in the dialog;
// - Return typed into a one-line field presses the main action, as a user who has typed the last
//   field expects.
// The backend refuses every write meanwhile, so nothing changes.
#include "tests/app/widgets/hurried_user.h"

#include <QCalendarWidget>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyleHints>
#include <memory>
#include <vector>

namespace velmora::test {
namespace {

// The one-line fields of the form a user types into: not a drop-down's own line, nor a search
// that narrows a list shown with the form.
QList<QLineEdit*> textFieldsOf(QWidget* form) {
    QList<QLineEdit*> fields;
    for (QLineEdit* field : form->findChildren<QLineEdit*>()) {
        if (field->isVisible() && field->isEnabled() && !field->isReadOnly() &&
            !qobject_cast<QComboBox*>(field->parentWidget()) &&
            !qobject_cast<QAbstractSpinBox*>(field->parentWidget()) &&
            !field->property("findsInList").toBool())
            fields.append(field);
    }
    return fields;
}

// The dialog's main action as a user sees it: the only filled button among its actions, which
// stand in a row of their own at its foot; none where there are several or none.
QPushButton* mainActionAsSeen(app::ModalOverlay* dialog) {
    QPushButton* main = nullptr;
    for (QPushButton* button :
         dialog->panel()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        const QString variant = button->property("variant").toString();
        if (!button->isVisible() || (!variant.isEmpty() && variant != QLatin1String("bright")))
            continue;
        if (main)
            return nullptr;
        main = button;
    }
    return main;
}

// Whether widget is a control a dialog opens on: a field a user types into or chooses in (a
// calendar's days too), or a check box; not a read-only field, a drop-down's own line nor a
// button.
bool isFirstControl(QWidget* widget) {
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        return !line->isReadOnly() && !qobject_cast<QComboBox*>(line->parentWidget()) &&
               !qobject_cast<QAbstractSpinBox*>(line->parentWidget());
    if (auto* text = qobject_cast<QPlainTextEdit*>(widget))
        return !text->isReadOnly();
    if (auto* text = qobject_cast<QTextEdit*>(widget))
        return !text->isReadOnly();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button) ||
               button->property("variant").toString() == QLatin1String("field");
    return qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
           qobject_cast<QCalendarWidget*>(widget);
}

// The control the user reads first in the dialog, top to bottom and then left to right, that
// takes the focus from the keyboard; null when it has none.
QWidget* firstControlAsSeen(app::DialogBase* dialog) {
    QWidget* first = nullptr;
    QPoint firstAt;
    for (QWidget* widget : dialog->panel()->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !widget->isEnabled() ||
            !(widget->focusPolicy() & Qt::TabFocus) || !isFirstControl(widget))
            continue;
        const QPoint at = widget->mapTo(dialog->panel(), QPoint(0, 0));
        if (!first || at.y() < firstAt.y() || (at.y() == firstAt.y() && at.x() < firstAt.x())) {
            first = widget;
            firstAt = at;
        }
    }
    // What takes the focus for it (a calendar's days).
    while (first && first->focusProxy())
        first = first->focusProxy();
    return first;
}

// Whether Return on widget has a meaning of its own: a new line in a text of several lines, the
// next match in a search of a list, the day chosen in a calendar.
bool keepsReturn(QWidget* widget) {
    for (QWidget* up = widget; up; up = up->parentWidget()) {
        if (qobject_cast<QCalendarWidget*>(up))
            return true;
    }
    if (auto* text = qobject_cast<QPlainTextEdit*>(widget))
        return !text->isReadOnly();
    if (auto* text = qobject_cast<QTextEdit*>(widget))
        return !text->isReadOnly();
    return widget->property("findsInList").toBool();
}

// The name a user knows a control by.
std::string nameOfControl(QWidget* widget) {
    if (!widget)
        return "nothing";
    QString name = widget->accessibleName();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        name = nameOfButton(button);
    return std::string(widget->metaObject()->className()) + " " + name.toStdString();
}

class ReturnSubmits : public HurriedUser {};

TEST_P(ReturnSubmits, ReturnInEveryDialogRunsItsMainActionAndNeverCancels) {
    int dialogs = 0;
    QStyleHints* hints = QGuiApplication::styleHints();
    const int interval = hints->keyboardInputInterval();
    const auto restored = qScopeGuard([&] { hints->setKeyboardInputInterval(interval); });
    walkButtons([&](QAbstractButton* button) {
        // The time a Return still counts as the hand that opened the dialog, longer than the walk
        // takes to press it.
        hints->setKeyboardInputInterval(600'000);
        clickWidget(button);
        settle();
        QPointer<app::DialogBase> dialog =
            qobject_cast<app::DialogBase*>(openDialog(&window.window));
        if (!dialog) {
            hints->setKeyboardInputInterval(interval);
            return;
        }
        SCOPED_TRACE("dialog " + drawnTexts(dialog).value(0).toStdString());
        const QList<QPushButton*> actions = actionsOf(dialog);
        std::vector<std::unique_ptr<QSignalSpy>> pressed;
        for (QPushButton* action : actions)
            pressed.push_back(std::make_unique<QSignalSpy>(action, &QAbstractButton::clicked));
        const auto pressedActions = [&] {
            QStringList names;
            for (qsizetype i = 0; i < actions.size(); ++i) {
                if (pressed[std::size_t(i)]->count() > 0)
                    names.append(nameOfButton(actions.at(i)));
            }
            return names.join(QStringLiteral(", ")).toStdString();
        };
        // Return as the dialog opens: the hand that pressed the button again.
        QWidget* opening = dialog->focusWidget() ? dialog->focusWidget() : dialog.data();
        QTest::keyClick(opening, Qt::Key_Return);
        EXPECT_EQ(pressedActions(), "") << "a Return while the dialog opened pressed it";
        ASSERT_TRUE(dialog && dialog->isVisible()) << "a Return while the dialog opened closed it";
        hints->setKeyboardInputInterval(interval);
        ASSERT_TRUE(waitUntilOpened(dialog));
        ++dialogs;

        QWidget* focused = dialog->focusWidget();
        if (QPushButton* safe = dialog->safeAnswer()) {
            EXPECT_EQ(focused, safe) << "a question that destroys opens on its safe answer";
            return; // Return there: EnterOnEveryQuestionGivesTheSafeAnswer
        }
        QPointer<QPushButton> main = mainActionAsSeen(dialog);
        QWidget* first = firstControlAsSeen(dialog);
        if (!first && main && main->isEnabled())
            first = main;
        EXPECT_EQ(focused, first) << "it opens on " << nameOfControl(focused) << ", not on "
                                  << nameOfControl(first);
        if (!main || !main->isEnabled() || !focused || keepsReturn(focused))
            return;
        QTest::keyClick(focused, Qt::Key_Return);
        EXPECT_EQ(pressedActions(), nameOfButton(main).toStdString())
            << "Return on " << nameOfControl(focused);
        settle();
    });
    RecordProperty("dialogs", dialogs);
}

TEST_P(ReturnSubmits, ReturnInAFieldPressesTheFormsOneMainAction) {
    int forms = 0;
    walkButtons([&](QAbstractButton* button) {
        clickWidget(button);
        settle();
        QPointer<app::DialogBase> dialog =
            qobject_cast<app::DialogBase*>(openDialog(&window.window));
        if (!dialog)
            return;
        const QList<QLineEdit*> fields = textFieldsOf(dialog->panel());
        QPointer<QPushButton> main = mainActionAsSeen(dialog);
        if (fields.isEmpty() || !main)
            return;
        SCOPED_TRACE("dialog " + drawnTexts(dialog).value(0).toStdString() + ", action " +
                     visibleText(main).toStdString());
        // What a user types last is as good as any field: the first one stands for them.
        for (QLineEdit* field : fields) {
            if (field->text().isEmpty())
                QTest::keyClicks(field, QStringLiteral("7"));
        }
        if (!main->isEnabled())
            return; // nothing typed here makes the form ready: Return has nothing to press
        ASSERT_TRUE(waitUntilOpened(dialog));
        ++forms;
        QSignalSpy pressed(main.data(), &QAbstractButton::clicked);
        fields.first()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(fields.first(), Qt::Key_Return);
        EXPECT_EQ(pressed.count(), 1)
            << "Return in " << fields.first()->accessibleName().toStdString()
            << " pressed the main action " << pressed.count() << " times";
        settle();
    });
    RecordProperty("forms", forms);
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, ReturnSubmits, ::testing::ValuesIn(everyStaffVisit()), nameOf);

} // namespace
} // namespace velmora::test
