/*
 * Operates the staff page for tests with mouse clicks and key presses, and reads back what it
 * shows. Constructing the driver signs the account in, and opening the page waits for it to load
 * before the other calls look for widgets. Widgets are looked up afresh among the visible ones in
 * each call, because the page replaces its parts when it redraws. Lookups go either by accessible
 * label across the window or by the entry whose label carries a given name. Most actions report
 * failure through their return value, leaving the test to assert on it.
 */
#include "tests/app/features/staff_hr/staff_hr_page_driver.h"

#include "app/widgets/date_field.h"
#include "app/widgets/snack_bar.h"
#include "tests/support/page_helpers.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace velmora::test {

namespace {

// Qt counts a widget as visible only when its ancestors are too, so parts on a hidden tab are left
// out, while parts merely scrolled out of sight are still found.
template <typename W> QList<W*> shown(QWidget* root) {
    QList<W*> found;
    for (W* widget : root->findChildren<W*>()) {
        if (widget->isVisible())
            found.append(widget);
    }
    return found;
}

// The closest ancestor of a label showing name that holds a widget the test accepts: the entry
// of that name on the page.
template <typename W, typename Test> W* inEntryOf(QWidget* page, const QString& name, Test test) {
    for (QWidget* label : findWidgetsByText(page, name)) {
        if (!qobject_cast<QLabel*>(label))
            continue;
        // Climbing from the label outward makes the nearest match win: a button beside the name is
        // taken before one in a wider container. Stopping below the page keeps a label without a
        // match from borrowing a widget of another entry through the page itself; the next label
        // of that name is tried instead.
        for (QWidget* entry = label->parentWidget(); entry && entry != page;
             entry = entry->parentWidget()) {
            for (W* widget : shown<W>(entry)) {
                if (test(widget))
                    return widget;
            }
        }
    }
    return nullptr;
}

} // namespace

StaffHrPageDriver::StaffHrPageDriver(const StaffAccount& account, int width, int height)
    : m_window(width, height) {
    m_window.signInAs(account);
}

QString StaffHrPageDriver::open() {
    const QString path = m_window.open(QStringLiteral("/staff"));
    // After a redirect elsewhere there may be no Refresh button to wait for, so the path is
    // returned at once for the caller to compare.
    if (path == QLatin1String("/staff")) {
        EXPECT_TRUE(settled());
    }
    return path;
}

bool StaffHrPageDriver::settled() {
    const bool loaded = waitUntil(
        [this] {
            QPushButton* refresh = buttonShowing(root(), QStringLiteral("Refresh"));
            return refresh && refresh->isEnabled();
        },
        std::chrono::seconds(15));
    // The tabs drawn again show their new parts on the next turns of the event loop.
    waitUntil([] { return false; }, std::chrono::milliseconds(60));
    return loaded;
}

bool StaffHrPageDriver::clickTab(const QString& name) {
    // A page that was just resized or drawn again lays its tab bar out on the next turns.
    waitUntil([] { return false; }, std::chrono::milliseconds(60));
    for (QTabBar* bar : shown<QTabBar>(root())) {
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->tabText(i) == name) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                waitUntil([] { return false; }, std::chrono::milliseconds(60));
                // A click on a disabled tab leaves the current index alone, which gives false
                // here.
                return bar->currentIndex() == i;
            }
        }
    }
    return false;
}

bool StaffHrPageDriver::clickInEntry(const QString& name, const QString& text) {
    QAbstractButton* button =
        inEntryOf<QAbstractButton>(m_window.page(), name, [&text](QAbstractButton* candidate) {
            // The tooltip lets a button that shows only an icon be named as well.
            return visibleText(candidate) == text || candidate->toolTip() == text;
        });
    // A button whose work has not quite ended yet (its dialog just closed) is waited for.
    if (!button || !waitUntil([button] { return button->isEnabled(); }, std::chrono::seconds(2)))
        return false;
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    return true;
}

QComboBox* StaffHrPageDriver::dropDown(const QString& label, const QString& name) {
    const auto known = [&label](QComboBox* box) { return box->accessibleName() == label; };
    if (!name.isEmpty())
        return inEntryOf<QComboBox>(m_window.page(), name, known);
    for (QComboBox* box : shown<QComboBox>(root())) {
        if (known(box))
            return box;
    }
    return nullptr;
}

bool StaffHrPageDriver::choose(QComboBox* box, const QString& text) {
    // A null box or an unknown text both end as -1, so the popup is never opened for them.
    const int index = box ? box->findText(text) : -1;
    if (index < 0)
        return false;
    box->showPopup();
    QAbstractItemView* list = box->view();
    if (!waitUntil([list] { return list->isVisible(); }))
        return false;
    // This only highlights the row; the Return key below makes the choice, so the box reacts as it
    // does to a user.
    list->setCurrentIndex(list->model()->index(index, box->modelColumn()));
    QTest::keyClick(list, Qt::Key_Return);
    return waitUntil([list] { return !list->isVisible(); });
}

bool StaffHrPageDriver::type(const QString& label, const QString& text) {
    if (fieldLabelled(root(), label)) {
        typeInto(root(), label, text);
        return true;
    }
    for (QPlainTextEdit* edit : shown<QPlainTextEdit>(root())) {
        if (edit->accessibleName() == label) {
            edit->clear();
            QTest::keyClicks(edit, text);
            return true;
        }
    }
    return false;
}

bool StaffHrPageDriver::pickDate(const QString& label, QDate day) {
    QPushButton* field = nullptr;
    for (QPushButton* button : shown<QPushButton>(root())) {
        if (button->accessibleName() == label)
            field = button;
    }
    if (!field)
        return false;
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    QCalendarWidget* calendar = nullptr;
    if (!waitUntil([&] {
            const QList<QCalendarWidget*> open = shown<QCalendarWidget>(root());
            calendar = open.isEmpty() ? nullptr : open.first();
            return calendar != nullptr;
        }))
        return false;
    calendar->setSelectedDate(day);
    // A day outside the calendar's allowed range does not become the selected date, so the
    // comparison stops before OK is pressed.
    if (calendar->selectedDate() != day || !clickText(root(), QStringLiteral("OK")))
        return false;
    // The field takes the day once the picker has answered, on a later turn of the event loop.
    QWidget* dateField = field;
    // The button found by label may sit inside the date field, so its ancestors are climbed. If
    // none is a date field, the closed calendar alone counts as success.
    while (dateField && !qobject_cast<app::DateField*>(dateField))
        dateField = dateField->parentWidget();
    return waitUntil([this, dateField, day] {
        return shown<QCalendarWidget>(root()).isEmpty() &&
               (!dateField || static_cast<app::DateField*>(dateField)->date() == day);
    });
}

QString StaffHrPageDriver::snack() {
    app::SnackBar* bar = nullptr;
    waitUntil(
        [&] {
            bar = app::SnackBar::current(root());
            return bar && bar->isVisible();
        },
        std::chrono::seconds(15));
    if (!bar)
        return {};
    const QString message = bar->message();
    // Closed once read, so that the next call waits for a new message instead of returning this
    // one again.
    bar->close();
    return message;
}

bool StaffHrPageDriver::showsExactly(const QString& text) {
    return findWidgetByText(root(), text) != nullptr;
}

QString StaffHrPageDriver::counter(const QString& caption) {
    QLabel* number = inEntryOf<QLabel>(m_window.page(), caption, [](QLabel* label) {
        bool isNumber = false;
        // Only a label that is wholly an integer passes: "12" does, "12 staff" and the caption's
        // own words do not.
        label->text().toInt(&isNumber);
        return isNumber;
    });
    return number ? number->text() : QString();
}

} // namespace velmora::test
