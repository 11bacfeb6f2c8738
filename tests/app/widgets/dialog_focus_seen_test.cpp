// Where the focus starts and goes in what a button of the workspace opens, against the local
// backend: on each route, as each staff role that may open it, every button the user reaches is
// pressed. A dialog it opens starts on its first field in reading order (the topmost line's
// leftmost, where a field stands beside another), unless it asks a question whose safe answer has
// the focus; Tab there goes from the control it opened on until it comes back there: each control
// Tab stops at looks otherwise once it has the focus than just before (a focus ring), and stands
// in sight in the dialog. A page it opens in place of the page has the focus on its first control
// in the order of Tab, not on the shell's help button. The backend refuses every write meanwhile,
// so nothing changes.
#include "tests/app/widgets/focus_seen.h"
#include "tests/app/widgets/help_button_reach.h"
#include "tests/app/widgets/hurried_user.h"

#include <QRadioButton>

namespace velmora::test {
namespace {

// More Tabs than a dialog has controls: a walk that takes more never comes back to where it
// started.
constexpr int kMostTabs = 300;

// Where Tab goes from from in dialog, as the dialog's rule says: the next control of the order of
// Tab inside it that takes the focus by Tab, shown and enabled.
QWidget* nextStopIn(QWidget* dialog, QWidget* from) {
    for (QWidget* test = from->nextInFocusChain(); test && test != from;
         test = test->nextInFocusChain()) {
        if (test != dialog && dialog->isAncestorOf(test) && test->isVisible() &&
            test->isEnabled() && (test->focusPolicy() & Qt::TabFocus))
            return test;
    }
    return nullptr;
}

// The fields a dialog may open on, as the dialog's rule names them.
bool isField(const QWidget* widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly() && !qobject_cast<const QComboBox*>(line->parentWidget()) &&
               !qobject_cast<const QAbstractSpinBox*>(line->parentWidget());
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return qobject_cast<const QCheckBox*>(button) ||
               qobject_cast<const QRadioButton*>(button) ||
               button->property("variant").toString() == QLatin1String("field");
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

// The field of dialog a reader meets first: of those on the topmost line (fields whose heights
// overlap that of the topmost), the leftmost; null when it shows none.
QWidget* firstFieldOf(QWidget* dialog) {
    QList<std::pair<QWidget*, QRect>> fields;
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        if (isField(widget) && widget->isVisible() && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) && !shownPart(widget, widget->rect()).isEmpty())
            fields.append({widget, QRect(widget->mapTo(dialog, QPoint(0, 0)), widget->size())});
    }
    if (fields.isEmpty())
        return nullptr;
    const auto topmost = std::min_element(fields.cbegin(), fields.cend(), [](auto& a, auto& b) {
        return a.second.top() < b.second.top();
    });
    const QRect line = topmost->second;
    std::pair<QWidget*, QRect> first = *topmost;
    for (const auto& field : std::as_const(fields)) {
        const bool onTheLine =
            field.second.top() <= line.bottom() && line.top() <= field.second.bottom();
        if (onTheLine && field.second.left() < first.second.left())
            first = field;
    }
    return first.first;
}

class DialogFocusSeen : public ThemedHurriedUser {};

TEST_P(DialogFocusSeen, TheFocusStartsOnTheFirstControlAndEveryStopOfADialogShowsIt) {
    int dialogs = 0;
    int pages = 0;
    QStringList faults;
    walkButtons([&](QAbstractButton* button) {
        const QString pressed = controlName(button);
        const QString path = window.currentPath();
        clickWidget(button);
        settle();
        QPointer<app::DialogBase> dialog =
            qobject_cast<app::DialogBase*>(openDialog(&window.window));
        // "Sign out" leaves the workspace for the sign-in page: no page of its own opened.
        const bool signedOut = window.currentPath() == app::paths::login ||
                               window.currentPath() == app::paths::portalLogin;
        if (!dialog && window.currentPath() != path && window.page() && !signedOut) {
            // Another page in place of this one: the focus waits there, on its first control.
            ++pages;
            QWidget* first = nullptr;
            for (QWidget* widget = window.page()->nextInFocusChain(); widget != window.page();
                 widget = widget->nextInFocusChain()) {
                if (window.page()->isAncestorOf(widget) && widget->isVisible() &&
                    widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
                    !widget->focusProxy()) {
                    first = widget;
                    break;
                }
            }
            QWidget* focus = window.window.focusWidget();
            if (focus != first)
                faults.append(pressed + QStringLiteral(" opened ") + window.currentPath() +
                              QStringLiteral(" with the focus on ") +
                              (focus ? controlName(focus) : QStringLiteral("nothing")) +
                              QStringLiteral(", not ") +
                              (first ? controlName(first) : QStringLiteral("the page")));
            return;
        }
        if (!dialog)
            return;
        ASSERT_TRUE(waitUntilOpened(dialog)) << "the dialog never finished opening";
        // A dialog that reads what it shows draws its controls once the answer comes: Tab goes
        // round them, not round the dialog as it stood while it read.
        settle();
        if (!dialog)
            return;
        // Keys go to the window in front.
        window.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window));
        const QPointer<QWidget> start = dialog->focusWidget();
        if (!start)
            return;
        ++dialogs;
        const QString name = QStringLiteral("dialog ") + drawnTexts(dialog).value(0);
        const auto fault = [&](const QString& what) {
            const QString said = name + QStringLiteral(": ") + what;
            if (!faults.contains(said))
                faults.append(said);
        };
        if (!dialog->safeAnswer()) {
            QWidget* first = firstFieldOf(dialog->panel());
            if (first && start != first && !first->isAncestorOf(start))
                fault(QStringLiteral("opens on ") + controlName(start) +
                      QStringLiteral(", not on its first field ") + controlName(first));
        }
        for (int tabs = 0; tabs < kMostTabs; ++tabs) {
            QWidget* from = QApplication::focusWidget();
            if (!dialog || !from || !dialog->isAncestorOf(from))
                break;
            // The control Tab is to reach, as the window shows it before, its edge and a little
            // around it; judged only where Tab reaches it and it stands where it stood.
            const QPointer<QWidget> expected = nextStopIn(dialog, from);
            const QImage unfocused = expected ? lookAround(expected) : QImage();
            const QPoint stood =
                expected ? expected->mapTo(&window.window, QPoint(0, 0)) : QPoint();
            QTest::keyClick(from, Qt::Key_Tab);
            ASSERT_TRUE(layoutSettles(&window.window));
            QWidget* focus = QApplication::focusWidget();
            if (!dialog || !focus || !dialog->isAncestorOf(focus))
                break;
            if (focus == expected && focus->mapTo(&window.window, QPoint(0, 0)) == stood &&
                !toldApart(lookAround(focus), unfocused))
                fault(controlName(focus) + QStringLiteral(": no focus seen on it"));
            if (shownPart(focus, focus->rect()).isEmpty())
                fault(controlName(focus) + QStringLiteral(": out of sight"));
            if (focus == start)
                break;
            if (tabs == kMostTabs - 1)
                fault(QStringLiteral("Tab never comes back to ") + controlName(start));
        }
    });
    RecordProperty("dialogs", dialogs);
    RecordProperty("pages", pages);
    // The routes whose page has a button that opens another page.
    const QList<std::pair<QString, QString>> opensPages{
        {QStringLiteral("admin"), app::paths::dashboard},
        {QStringLiteral("admin"), app::paths::classes}};
    if (opensPages.contains({GetParam().role, GetParam().path}))
        EXPECT_GT(pages, 0) << "no button found that opens another page";
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, DialogFocusSeen, ::testing::ValuesIn(everyStaffVisit()),
                         nameOf);

} // namespace
} // namespace velmora::test
