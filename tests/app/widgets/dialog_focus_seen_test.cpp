// Tab in every dialog of the workspace, against the local backend: on each route, as each staff
// role that may open it, every button the user reaches is pressed, and in every dialog it opens
// Tab goes from the control it opened on until it comes back there: each control Tab stops at
// looks otherwise once it has the focus than just before (a focus ring), and stands in sight in
// the dialog. The backend refuses every write meanwhile, so nothing changes.
#include "tests/app/widgets/focus_seen.h"
#include "tests/app/widgets/help_button_reach.h"
#include "tests/app/widgets/hurried_user.h"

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

class DialogFocusSeen : public ThemedHurriedUser {};

TEST_P(DialogFocusSeen, EveryStopOfEveryDialogShowsTheFocusInSight) {
    int dialogs = 0;
    QStringList faults;
    walkButtons([&](QAbstractButton* button) {
        clickWidget(button);
        settle();
        QPointer<app::DialogBase> dialog =
            qobject_cast<app::DialogBase*>(openDialog(&window.window));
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
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, DialogFocusSeen, ::testing::ValuesIn(everyStaffVisit()),
                         nameOf);

} // namespace
} // namespace velmora::test
