// The keys on every route of the workspace, against the local backend: on each route, as each
// staff role that may open it, every button the user reaches is focused and pressed with Return,
// which presses it as Space would; in every dialog it opens
// - a Return that comes while the dialog opens does nothing in it;
// - the dialog opens with the focus where a person starts (seen_dialogs.cpp names the control of
//   every dialog by its caption or text), and Tab from there reaches the main action before any
//   other action;
// - Return on a date field opens its picker and sends nothing;
// - Return where it opened does what a person expects: the main action, the picker of a date
//   field, or the safe answer of a question that cannot be undone;
// - Return typed into a one-line field, Return after choosing another entry of a drop-down with
//   an arrow key, and Ctrl+Return in a note press the main action once.
// Every dialog the table names for the route must be met: a walk that finds nothing fails. The
// backend refuses every write meanwhile, so nothing changes.
#include "tests/app/widgets/hurried_user.h"
#include "tests/app/widgets/seen_dialogs.h"

#include <QCalendarWidget>
#include <QMap>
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

// The drop-downs of the form offering another entry to choose.
QList<QComboBox*> dropDownsOf(QWidget* form) {
    QList<QComboBox*> boxes;
    for (QComboBox* box : form->findChildren<QComboBox*>()) {
        if (box->isVisible() && box->isEnabled() && box->count() > 1 && !box->isEditable())
            boxes.append(box);
    }
    return boxes;
}

// The texts of several lines of the form a user types into.
QList<QPlainTextEdit*> notesOf(QWidget* form) {
    QList<QPlainTextEdit*> notes;
    for (QPlainTextEdit* note : form->findChildren<QPlainTextEdit*>()) {
        if (note->isVisible() && note->isEnabled() && !note->isReadOnly())
            notes.append(note);
    }
    return notes;
}

// The date and time fields of the form: a button that shows its value and opens a picker.
QList<QPushButton*> dateFieldsOf(QWidget* form) {
    QList<QPushButton*> fields;
    for (QPushButton* button : form->findChildren<QPushButton*>()) {
        if (button->isVisible() && button->isEnabled() &&
            (qobject_cast<app::BirthDateField*>(button) ||
             qobject_cast<app::DateField*>(button->parentWidget()) ||
             qobject_cast<app::TimeField*>(button->parentWidget()) ||
             (button->parentWidget() &&
              qobject_cast<app::DateField*>(button->parentWidget()->parentWidget())) ||
             (button->parentWidget() &&
              qobject_cast<app::TimeField*>(button->parentWidget()->parentWidget()))))
            fields.append(button);
    }
    return fields;
}

// The buttons at the foot of the dialog, in their row.
QList<QPushButton*> rowOf(app::ModalOverlay* dialog) {
    QList<QPushButton*> row;
    for (QPushButton* button :
         dialog->panel()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->isVisible())
            row.append(button);
    }
    return row;
}

QPushButton* rowButton(app::ModalOverlay* dialog, const QString& text) {
    for (QPushButton* button : rowOf(dialog)) {
        if (visibleText(button) == text)
            return button;
    }
    return nullptr;
}

// The name a person knows a control by: a field's caption, else the text it shows.
QString nameAsSeen(QWidget* widget) {
    if (!widget)
        return QStringLiteral("nothing");
    for (QWidget* up = widget; up; up = up->parentWidget()) {
        if (!up->parentWidget())
            break;
        for (QLabel* label : up->parentWidget()->findChildren<QLabel*>()) {
            if (label->buddy() == up && label->isVisible())
                return visibleText(label);
        }
        if (qobject_cast<app::ModalOverlay*>(up->parentWidget()))
            break;
    }
    if (qobject_cast<QAbstractButton*>(widget) && !visibleText(widget).isEmpty())
        return visibleText(widget);
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    if (qobject_cast<QCalendarWidget*>(widget->parentWidget()) ||
        (widget->parentWidget() &&
         qobject_cast<QCalendarWidget*>(widget->parentWidget()->parentWidget())))
        return QStringLiteral("calendar");
    return QString::fromLatin1(widget->metaObject()->className());
}

// What the walk met of a dialog, as a row of the table would state it.
std::string asRow(const Visit& visit, const QString& title, const QString& opensOn,
                  const QString& onReturn, const QString& action) {
    return QStringLiteral("{\"%1 %2\", \"%3\", \"%4\", OnReturn::%5, \"%6\"},")
        .arg(visit.role, visit.path, title, opensOn, onReturn, action)
        .toStdString();
}

class ReturnSubmits : public HurriedUser {
protected:
    // The dialog the button opened, pressed with Return where the focus stands on it (a check box
    // or option, which Return leaves to its form, and a button Tab does not stop on, are clicked);
    // null when it opened none.
    app::DialogBase* pressWithReturn(QAbstractButton* button) {
        if ((button->focusPolicy() & Qt::TabFocus) && !qobject_cast<QCheckBox*>(button) &&
            !qobject_cast<QRadioButton*>(button)) {
            button->setFocus(Qt::TabFocusReason);
            QSignalSpy pressed(button, &QAbstractButton::clicked);
            QTest::keyClick(button, Qt::Key_Return);
            EXPECT_EQ(pressed.count(), 1) << "Return on the focused button";
        } else {
            clickWidget(button);
        }
        settle();
        return qobject_cast<app::DialogBase*>(openDialog(&window.window));
    }

    // Fails for each dialog the table names for this visit that the walk did not meet.
    void expectEveryDialogMet(const QSet<QString>& met) {
        for (const SeenDialog& seen : seenDialogsOf(GetParam().role, GetParam().path)) {
            EXPECT_TRUE(met.contains(QString::fromUtf8(seen.title)))
                << "the walk never met \"" << seen.title << "\"; it met "
                << QStringList(met.begin(), met.end()).join(QStringLiteral(", ")).toStdString()
                << "; " << walkedSoFar();
        }
    }
};

TEST_P(ReturnSubmits, EveryDialogOpensWhereAPersonStartsAndReturnDoesWhatTheyExpect) {
    QSet<QString> met;
    QStyleHints* hints = QGuiApplication::styleHints();
    const int interval = hints->keyboardInputInterval();
    const auto restored = qScopeGuard([&] { hints->setKeyboardInputInterval(interval); });
    walkButtons([&](QAbstractButton* button) {
        // The time a Return still counts as the hand that opened the dialog, longer than the walk
        // takes to press it.
        hints->setKeyboardInputInterval(600'000);
        QPointer<app::DialogBase> dialog = pressWithReturn(button);
        if (!dialog) {
            hints->setKeyboardInputInterval(interval);
            return;
        }
        const QString title = drawnTexts(dialog).value(0);
        SCOPED_TRACE("dialog " + title.toStdString());
        const QList<QPushButton*> row = rowOf(dialog);
        // By the names they show at rest: an action pressed may show "Saving…" meanwhile.
        QStringList names;
        std::vector<std::unique_ptr<QSignalSpy>> pressed;
        for (QPushButton* action : row) {
            names.append(nameOfButton(action));
            pressed.push_back(std::make_unique<QSignalSpy>(action, &QAbstractButton::clicked));
        }
        const auto pressedActions = [&] {
            QStringList pressedNames;
            for (qsizetype i = 0; i < row.size(); ++i) {
                if (pressed[std::size_t(i)]->count() > 0)
                    pressedNames.append(names.at(i));
            }
            return pressedNames.join(QStringLiteral(", "));
        };
        // Return as the dialog opens: the hand that pressed the button again.
        QWidget* opening = dialog->focusWidget() ? dialog->focusWidget() : dialog.data();
        QTest::keyClick(opening, Qt::Key_Return);
        EXPECT_EQ(pressedActions().toStdString(), "")
            << "a Return while the dialog opened pressed it";
        ASSERT_TRUE(dialog && dialog->isVisible()) << "a Return while the dialog opened closed it";
        hints->setKeyboardInputInterval(interval);
        ASSERT_TRUE(waitUntilOpened(dialog));
        met.insert(title);
        // A form still being read keeps the focus on its dialog until its fields come, which on a
        // slow machine is after the dialog has opened: a person starts where they see the focus.
        waitUntil(
            [&] { return !dialog || (dialog->focusWidget() && dialog->focusWidget() != dialog); });
        ASSERT_TRUE(dialog);

        QPointer<QWidget> start = dialog->focusWidget();
        const std::optional<SeenDialog> seen = seenDialog(GetParam().role, GetParam().path, title);
        if (!seen) {
            // What it does now, for whoever adds its row to judge.
            QWidget* reached = start;
            for (int tabs = 0; tabs < 80 && reached && !row.contains(reached); ++tabs) {
                QTest::keyClick(reached, Qt::Key_Tab);
                reached = dialog ? dialog->focusWidget() : nullptr;
            }
            QStringList buttons;
            for (QPushButton* action : row)
                buttons.append(nameOfButton(action) + QLatin1Char('/') +
                               action->property("variant").toString());
            QString did = QStringLiteral("nothing");
            if (start && dialog) {
                start->setFocus(Qt::TabFocusReason);
                QTest::keyClick(start, Qt::Key_Return);
                ModalOverlay* top = openDialog(&window.window);
                did = !pressedActions().isEmpty() ? pressedActions()
                      : top && top != dialog ? QStringLiteral("picker ") + drawnTexts(top).value(0)
                                             : QStringLiteral("nothing");
            }
            ADD_FAILURE() << "a dialog the table does not name; as met:\n"
                          << asRow(GetParam(), title, nameAsSeen(start), QStringLiteral("?"),
                                   QString())
                          << "\n    row " << buttons.join(QStringLiteral(", ")).toStdString()
                          << "; Tab reaches " << nameAsSeen(reached).toStdString()
                          << "; Return did " << did.toStdString();
            settle();
            return;
        }
        EXPECT_EQ(nameAsSeen(start).toStdString(), seen->opensOn) << "where it opens";
        const QString action = QString::fromUtf8(seen->action);
        // A main action that waits for the form (a book and a borrower chosen) takes no key.
        QPushButton* named = rowButton(dialog, action);
        EXPECT_NE(named, nullptr) << "no " << seen->action << " in its row";
        const bool ready = named && named->isEnabled();

        // Tab from where it opened reaches the main action before any other action of its row.
        if (seen->onReturn != OnReturn::Answers && ready && start && !row.contains(start)) {
            QWidget* reached = start;
            for (int tabs = 0; tabs < 80 && reached && !row.contains(reached); ++tabs) {
                QTest::keyClick(reached, Qt::Key_Tab);
                reached = dialog ? dialog->focusWidget() : nullptr;
            }
            EXPECT_EQ(nameAsSeen(reached).toStdString(), seen->action) << "Tab reaches";
            if (start)
                start->setFocus(Qt::TabFocusReason);
        }

        // Return on a date field opens its picker over the dialog and sends nothing.
        for (QPushButton* field : dateFieldsOf(dialog)) {
            SCOPED_TRACE("date field " + nameAsSeen(field).toStdString());
            const qsizetype first = network.requests().size();
            field->setFocus(Qt::TabFocusReason);
            QTest::keyClick(field, Qt::Key_Return);
            ModalOverlay* picker = openDialog(&window.window);
            EXPECT_TRUE(picker && picker != dialog) << "Return opened no picker";
            EXPECT_EQ(pressedActions().toStdString(), "");
            if (picker && picker != dialog) {
                EXPECT_TRUE(keyOnOpened(picker, Qt::Key_Escape));
                waitUntil([&] { return openDialog(&window.window) == dialog; });
            }
            EXPECT_TRUE(writesSince(first).isEmpty())
                << "Return on a date field sent "
                << writesSince(first).join(QLatin1Char('\n')).toStdString();
            ASSERT_TRUE(dialog && dialog->isVisible());
        }

        // Return where it opened.
        if (!start || !dialog)
            return;
        start->setFocus(Qt::TabFocusReason);
        const qsizetype first = network.requests().size();
        QTest::keyClick(start, Qt::Key_Return);
        switch (seen->onReturn) {
        case OnReturn::Presses:
            EXPECT_EQ(pressedActions(), ready ? action : QString())
                << "Return on " << nameAsSeen(start).toStdString();
            break;
        case OnReturn::Picks: {
            ModalOverlay* picker = openDialog(&window.window);
            EXPECT_TRUE(picker && picker != dialog) << "Return opened no picker";
            EXPECT_EQ(pressedActions().toStdString(), "");
            break;
        }
        case OnReturn::Answers:
            EXPECT_EQ(pressedActions(), action) << "the safe answer";
            settle();
            EXPECT_TRUE(writesSince(first).isEmpty())
                << "Return sent " << writesSince(first).join(QLatin1Char('\n')).toStdString();
            break;
        case OnReturn::Own:
            EXPECT_EQ(pressedActions().toStdString(), "");
            break;
        }
        settle();
    });
    expectEveryDialogMet(met);
    RecordProperty("dialogs", static_cast<int>(met.size()));
}

TEST_P(ReturnSubmits, EveryKeyOfAFormPressesItsMainActionOnce) {
    QSet<QString> met;
    QMap<std::string, int> tries;
    walkButtons([&](QAbstractButton* button) {
        clickWidget(button);
        settle();
        QPointer<app::DialogBase> dialog =
            qobject_cast<app::DialogBase*>(openDialog(&window.window));
        if (!dialog)
            return;
        const QString title = drawnTexts(dialog).value(0);
        const std::optional<SeenDialog> seen = seenDialog(GetParam().role, GetParam().path, title);
        if (!seen)
            return; // named by the walk above
        met.insert(title);
        QPointer<QPushButton> main = rowButton(dialog, QString::fromUtf8(seen->action));
        if (seen->onReturn == OnReturn::Answers || !main)
            return;
        SCOPED_TRACE("dialog " + title.toStdString() + ", action " + seen->action);
        fillIn(dialog);
        ASSERT_TRUE(waitUntilOpened(dialog));
        QSignalSpy pressed(main.data(), &QAbstractButton::clicked);
        // Each key once, while the form stays open with its action ready: a refused save keeps it.
        const auto ready = [&] {
            return dialog && dialog->isVisible() && main && main->isEnabled();
        };
        const auto once = [&](QWidget* on, const std::string& what,
                              const std::function<void()>& keys) {
            if (!ready())
                return;
            SCOPED_TRACE(what + " " + nameAsSeen(on).toStdString());
            const int before = static_cast<int>(pressed.count());
            // The window in front, as the person's is: the focus moves there as they see it.
            window.window.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window.window));
            on->setFocus(Qt::TabFocusReason);
            keys();
            EXPECT_EQ(pressed.count() - before, 1) << "presses of the main action";
            ++tries[what];
            settle();
        };
        if (const QList<QLineEdit*> fields = textFieldsOf(dialog); !fields.isEmpty())
            once(fields.first(), "Return in",
                 [&] { QTest::keyClick(fields.first(), Qt::Key_Return); });
        if (const QList<QComboBox*> boxes = dropDownsOf(dialog); !boxes.isEmpty()) {
            QComboBox* box = boxes.first();
            once(box, "an arrow key, then Return on", [&] {
                const int was = box->currentIndex();
                QTest::keyClick(box, was + 1 < box->count() ? Qt::Key_Down : Qt::Key_Up);
                EXPECT_NE(box->currentIndex(), was) << "the arrow chose nothing else";
                QTest::keyClick(box, Qt::Key_Return);
            });
        }
        if (const QList<QPlainTextEdit*> notes = notesOf(dialog); !notes.isEmpty()) {
            QPlainTextEdit* note = notes.last();
            once(note, "Ctrl+Return in", [&] {
                const QString typed = note->toPlainText();
                QTest::keyClick(note, Qt::Key_Return, Qt::ControlModifier);
                EXPECT_EQ(note->toPlainText(), typed) << "Ctrl+Return typed a new line";
            });
        }
    });
    expectEveryDialogMet(met);
    for (auto kind = tries.cbegin(); kind != tries.cend(); ++kind)
        RecordProperty(kind.key(), kind.value());
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, ReturnSubmits, ::testing::ValuesIn(everyStaffVisit()), nameOf);

} // namespace
} // namespace velmora::test
