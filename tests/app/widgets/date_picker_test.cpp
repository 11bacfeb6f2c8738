// The date fields' picker on computers set to Ghana's zone (UTC), to one ahead of it and to one
// behind it: a stored day opens on itself, and a field without a day opens on the computer's
// today; the cell drawn selected is the day the picker holds, also where the application's locale
// starts its weeks on another day than the window's. A hurried double click on a field opens the
// picker on the stored day and picks nothing in it, and the wheel over the calendar chooses no
// other day.
#include "app/features/settings/term_dates_dialog.h"
#include "app/theme/app_resources.h"
#include "app/theme/app_theme.h"
#include "app/widgets/birth_date_field.h"
#include "app/widgets/date_field.h"
#include "app/widgets/input_rules.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/hurried_hand.h"
#include "tests/support/local_zone.h"
#include "tests/support/page_helpers.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QJsonObject>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// What the picker of a field shows when it opens: the day it holds and the day of the cell drawn
// selected.
struct Opened {
    QString held;
    QString drawn;
};

// The day of a cell of calendar's month shown, as "yyyy-MM-dd"; empty for no cell or a cell of
// another month.
QString dayOfCell(QCalendarWidget* calendar, const QModelIndex& cell) {
    // The month shown, and the day in it whose number the cell reads.
    const QDate shown(calendar->yearShown(), calendar->monthShown(), 1);
    const int number = cell.data().toInt();
    if (!cell.isValid() || number <= 0 || number > shown.daysInMonth())
        return {};
    return QDate(shown.year(), shown.month(), number).toString(Qt::ISODate);
}

// The day of the cell that calendar draws selected, as "yyyy-MM-dd", or empty when not one cell
// is.
QString drawnSelected(QCalendarWidget* calendar) {
    auto* days = calendar->findChild<QAbstractItemView*>();
    const QModelIndexList selected = days->selectionModel()->selectedIndexes();
    if (selected.size() != 1)
        return {};
    return dayOfCell(calendar, selected.first());
}

// The day of the cell that calendar draws boxed (the current cell), as "yyyy-MM-dd".
QString drawnBoxed(QCalendarWidget* calendar) {
    return dayOfCell(calendar, calendar->findChild<QAbstractItemView*>()->currentIndex());
}

// Opens the picker of the field captioned label, reads it and cancels it again.
Opened openedOn(QWidget* window, const QString& label) {
    QPushButton* field = nullptr;
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->accessibleName() == label)
            field = button;
    if (!field)
        return {};
    field->click();
    QCalendarWidget* calendar = nullptr;
    waitUntil([&] {
        for (QCalendarWidget* shown : window->findChildren<QCalendarWidget*>())
            if (shown->isVisible())
                calendar = shown;
        return calendar != nullptr;
    });
    if (!calendar)
        return {};
    const Opened opened{calendar->selectedDate().toString(Qt::ISODate), drawnSelected(calendar)};
    const QPointer<QCalendarWidget> picker(calendar);
    if (!press(window, QStringLiteral("Cancel")) ||
        !waitUntil([&] { return !picker || !picker->isVisible(); }))
        return {};
    return opened;
}

// The application's own locale, set once the window stands, as the application sets it at start;
// the one before comes back when it goes.
class ApplicationLocale {
public:
    explicit ApplicationLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ApplicationLocale() { QLocale::setDefault(m_before); }
    ApplicationLocale(const ApplicationLocale&) = delete;
    ApplicationLocale& operator=(const ApplicationLocale&) = delete;

private:
    QLocale m_before;
};

TEST(DatePicker, OpensOnTheStoredDayOrOnTheComputersTodayAndDrawsThatDaySelected) {
    const QDateTime ghanaEvening(QDate(2026, 12, 15), QTime(18, 33), QTimeZone::utc());
    const QDateTime ghanaNight(QDate(2026, 12, 16), QTime(3, 0), QTimeZone::utc());
    const struct {
        const char* zone;
        QDateTime now;
        QDate stored;
        const char* opensOn;
    } cases[] = {
        {"UTC", ghanaEvening, {}, "2026-12-15"},
        {"UTC", ghanaEvening, QDate(2026, 9, 8), "2026-09-08"},
        {"UTC", ghanaEvening, QDate(2027, 1, 4), "2027-01-04"},
        {"UTC", ghanaEvening, QDate(2026, 12, 29), "2026-12-29"},
        // 07:33 on 16 Dec on the computer.
        {"Pacific/Auckland", ghanaEvening, {}, "2026-12-16"},
        {"Pacific/Auckland", ghanaEvening, QDate(2026, 9, 8), "2026-09-08"},
        // 19:00 on 15 Dec on the computer.
        {"America/Los_Angeles", ghanaNight, {}, "2026-12-15"},
        {"America/Los_Angeles", ghanaNight, QDate(2027, 1, 4), "2027-01-04"},
        {LocalZone::aheadOfUtc, ghanaEvening, QDate(2026, 3, 1), "2026-03-01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.stored.toString(Qt::ISODate).toStdString());
        const LocalZone zone(c.zone);
        const FixedClock clock(c.now);
        // The window starts its weeks on Monday, the application's locale on Sunday.
        QWidget window;
        window.setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        const ApplicationLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
        window.resize(700, 700);
        auto* fields = new QVBoxLayout(&window);
        fields->addWidget(new app::DateField(QStringLiteral("Date"), c.stored));
        window.show();
        const Opened opened = openedOn(&window, QStringLiteral("Date"));
        EXPECT_EQ(opened.held.toStdString(), c.opensOn);
        EXPECT_EQ(opened.drawn.toStdString(), c.opensOn);
    }
}

// The dialog shown on top in window, or null.
QWidget* topDialog(QWidget* window) {
    QWidget* top = nullptr;
    for (QDialog* dialog : window->findChildren<QDialog*>()) {
        if (dialog->isVisible())
            top = dialog;
    }
    return top;
}

// The picker shown in window, or null.
QCalendarWidget* shownPicker(QWidget* window) {
    for (QCalendarWidget* calendar : window->findChildren<QCalendarWidget*>()) {
        if (calendar->isVisible())
            return calendar;
    }
    return nullptr;
}

// The term dates dialog open in window for a Term 1 that starts on start, as the settings page
// opens it; cancelled when it goes.
class TermDatesDialog {
public:
    TermDatesDialog(QWidget* window, QDate start)
        : m_window(window) {
        app::askTermDates(window,
                          QJsonObject{{QStringLiteral("name"), QStringLiteral("Term 1")},
                                      {QStringLiteral("start_date"), start.toString(Qt::ISODate)},
                                      {QStringLiteral("end_date"), QStringLiteral("2026-12-18")}},
                          [](app::TermDates) -> QCoro::Task<void> { co_return; });
        m_dialog = shownDialog(window);
        for (QPushButton* button : m_dialog->findChildren<QPushButton*>()) {
            if (button->accessibleName() == QLatin1String("Start date"))
                m_start = button;
        }
        waitUntil([this] { return m_start->width() > m_start->height(); });
    }
    ~TermDatesDialog() {
        while (QWidget* shown = topDialog(m_window)) {
            if (!press(shown, QStringLiteral("Cancel")) ||
                !waitUntil([&] { return topDialog(m_window) != shown; }))
                break;
        }
    }
    TermDatesDialog(const TermDatesDialog&) = delete;
    TermDatesDialog& operator=(const TermDatesDialog&) = delete;

    // The start date field as it reads.
    QPushButton* start() const { return m_start; }

private:
    QWidget* m_window;
    QWidget* m_dialog = nullptr;
    QPointer<QPushButton> m_start;
};

// The picker opens over the field it belongs to, so the second press of a hurried double click
// meets it before the user has seen it: whether the window system takes that press for a double
// click or, a few pixels away, for a press of its own, it picks nothing, and the picker shows the
// stored day until the user picks another. Clicked at leisure, the picker picks the day clicked.
TEST(DatePicker, AHurriedDoubleClickOpensOnTheStoredDayAndPicksNothing) {
    app::InputRules::install(*qApp);
    QWidget window;
    window.resize(1280, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QDate stored(2026, 9, 8);

    // The day the picker shows under the field: two clicks at leisure open the picker and pick
    // the day under the pointer.
    QDate underThePointer;
    {
        const TermDatesDialog term(&window, stored);
        clickTwice(term.start());
        QCalendarWidget* picker = shownPicker(&window);
        ASSERT_NE(picker, nullptr);
        underThePointer = picker->selectedDate();
        ASSERT_NE(underThePointer, stored) << "the picker no longer opens over the field";
    }

    const int apart = QGuiApplication::styleHints()->mouseDoubleClickDistance() + 3;
    const struct {
        const char* hand;
        QPoint stray;
        QDate stored;
    } cases[] = {
        // A double click that the picker would take as choosing the day under the pointer.
        {"a double click on the stored day", {}, underThePointer},
        {"a second press a few pixels off the first", {apart, 0}, stored},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hand);
        const TermDatesDialog term(&window, c.stored);
        hurriedDoubleClick(term.start(), c.stray);
        QCalendarWidget* picker = shownPicker(&window);
        if (!picker) {
            ADD_FAILURE() << "the picker closed";
            continue;
        }
        EXPECT_EQ(picker->selectedDate().toString(Qt::ISODate).toStdString(),
                  c.stored.toString(Qt::ISODate).toStdString());
        ASSERT_TRUE(press(topDialog(&window), QStringLiteral("Cancel")));
        EXPECT_EQ(term.start()->text().toStdString(),
                  c.stored.toString(QStringLiteral("d MMM yyyy")).toStdString());
    }

    const TermDatesDialog term(&window, stored);
    clickWidget(term.start());
    QCalendarWidget* picker = shownPicker(&window);
    ASSERT_NE(picker, nullptr);
    // The 15th, a day that the days of the months before and after never share in the view.
    auto* days = picker->findChild<QAbstractItemView*>();
    QModelIndex fifteenth;
    for (int row = 0; row < days->model()->rowCount(); ++row) {
        for (int column = 0; column < days->model()->columnCount(); ++column) {
            const QModelIndex day = days->model()->index(row, column);
            if (day.data().toString() == QLatin1String("15"))
                fifteenth = day;
        }
    }
    ASSERT_TRUE(fifteenth.isValid());
    QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(fifteenth).center());
    EXPECT_EQ(picker->selectedDate().toString(Qt::ISODate).toStdString(), "2026-09-15");
    ASSERT_TRUE(press(topDialog(&window), QStringLiteral("OK")));
    EXPECT_TRUE(waitUntil([&] { return term.start()->text() == QLatin1String("15 Sep 2026"); }))
        << term.start()->text().toStdString();
}

// The application's looks (palette, font and style sheet) as the running application has them,
// while it lives; the looks before come back when it goes.
class ApplicationLooks {
public:
    ApplicationLooks()
        : m_palette(QApplication::palette())
        , m_font(QApplication::font())
        , m_styleSheet(qApp->styleSheet()) {
        app::initResources();
        app::AppTheme::apply(*qApp);
    }
    ~ApplicationLooks() {
        qApp->setStyleSheet(m_styleSheet);
        QApplication::setPalette(m_palette);
        QApplication::setFont(m_font);
    }
    ApplicationLooks(const ApplicationLooks&) = delete;
    ApplicationLooks& operator=(const ApplicationLooks&) = delete;

private:
    QPalette m_palette;
    QFont m_font;
    QString m_styleSheet;
};

// A part of a picker's calendar as the calendar names it ("qt_calendar_nextmonth", ...).
template <typename Part> Part* calendarPart(QCalendarWidget* calendar, const char* name) {
    return calendar->findChild<Part*>(QString::fromLatin1(name));
}

// A window with one field of either picker, holding stored: the date field captioned "Date" or
// the birth-date field.
struct FieldWindow {
    FieldWindow(bool birthDate, QDate stored, int width) {
        window.resize(width, 760);
        auto* fields = new QVBoxLayout(&window);
        if (birthDate) {
            auto* born = new app::BirthDateField(stored, QDate(2015, 1, 1));
            field = born;
            shownAs = [](QDate day) { return app::BirthDateField::shown(day); };
            answer = QStringLiteral("Select");
        } else {
            field = new app::DateField(QStringLiteral("Date"), stored);
            shownAs = [](QDate day) { return app::DateField::shown(day); };
            answer = QStringLiteral("OK");
        }
        fields->addWidget(field);
        fields->addStretch(1);
        window.show();
        // Keys go where the focus is, as in the active window of a person's desktop.
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The field's picker, opened by a click on the field.
    QCalendarWidget* open() {
        QAbstractButton* button = qobject_cast<QAbstractButton*>(field);
        if (!button)
            button = field->findChild<QPushButton*>();
        clickWidget(button);
        QCalendarWidget* picker = nullptr;
        waitUntil([&] { return (picker = shownPicker(&window)) != nullptr; });
        return picker;
    }

    // What the field reads.
    QString reads() const {
        auto* button = qobject_cast<QAbstractButton*>(field);
        return button ? button->text() : field->findChild<QPushButton*>()->text();
    }

    QWidget window;
    QWidget* field = nullptr;
    std::function<QString(QDate)> shownAs;
    QString answer;
};

// After the arrows move the calendar to another month, the cell drawn selected is the day that
// the picker's answer gives, in both pickers: the chosen day moves with the month, to the same
// day or to the month's last when it is shorter.
TEST(DatePicker, MovingToAnotherMonthMovesTheChosenDayWithIt) {
    const ApplicationLooks looks;
    const FixedClock clock(QDateTime(QDate(2026, 12, 15), QTime(10, 0), QTimeZone::utc()));
    const struct {
        const char* picker;
        bool birthDate;
        QDate stored;
        const char* arrow;
        const char* moved;
    } cases[] = {
        {"date field, next month", false, {2026, 1, 31}, "qt_calendar_nextmonth", "2026-02-28"},
        {"date field, previous month", false, {2026, 9, 8}, "qt_calendar_prevmonth", "2026-08-08"},
        {"birth date, previous month", true, {2012, 3, 31}, "qt_calendar_prevmonth", "2012-02-29"},
        {"birth date, next month", true, {2012, 5, 31}, "qt_calendar_nextmonth", "2012-06-30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picker);
        FieldWindow field(c.birthDate, c.stored, 700);
        QCalendarWidget* picker = field.open();
        ASSERT_NE(picker, nullptr);
        const int month = picker->monthShown();
        clickWidget(calendarPart<QToolButton>(picker, c.arrow));
        ASSERT_TRUE(waitUntil([&] { return picker->monthShown() != month; }));
        const QString drawn = drawnSelected(picker);
        EXPECT_EQ(drawn.toStdString(), c.moved);
        EXPECT_EQ(drawnBoxed(picker).toStdString(), c.moved);
        ASSERT_TRUE(press(topDialog(&field.window), field.answer));
        const QString expected = field.shownAs(QDate::fromString(drawn, Qt::ISODate));
        EXPECT_TRUE(waitUntil([&] { return field.reads() == expected; }))
            << field.reads().toStdString() << " after " << drawn.toStdString() << " was drawn";
    }
}

// The wheel over a picker's calendar turns no month, which would take the chosen day with it:
// the day chosen stays, in the month shown.
TEST(DatePicker, TheWheelOverTheCalendarChoosesNoOtherDay) {
    app::InputRules::install(*qApp);
    const ApplicationLooks looks;
    for (const bool birthDate : {false, true}) {
        SCOPED_TRACE(birthDate ? "birth date" : "date field");
        FieldWindow field(birthDate, QDate(2012, 9, 8), 700);
        QCalendarWidget* picker = field.open();
        ASSERT_NE(picker, nullptr);
        auto* days = picker->findChild<QAbstractItemView*>();
        for (const int notches : {-1, 1, 1}) {
            wheelOver(days->viewport(), notches);
            EXPECT_EQ(picker->selectedDate(), QDate(2012, 9, 8));
            EXPECT_EQ(picker->monthShown(), 9);
        }
    }
}

// True when the whole of the line edit's text is drawn: the text fits in the edit's text area,
// as its style gives that area, both across and in height, and no part of the edit is cut off by
// what holds it.
bool drawnWhole(QLineEdit* edit) {
    QStyleOptionFrame frame;
    frame.initFrom(edit);
    frame.rect = edit->rect();
    frame.lineWidth = edit->hasFrame()
                          ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit)
                          : 0;
    const QRect area = edit->style()
                           ->subElementRect(QStyle::SE_LineEditContents, &frame, edit)
                           .marginsRemoved(edit->textMargins());
    const QFontMetrics metrics = edit->fontMetrics();
    // The line edit keeps two pixels free at each side of its text.
    return metrics.horizontalAdvance(edit->text()) + 4 <= area.width() &&
           metrics.height() <= area.height() &&
           edit->visibleRegion().boundingRect() == edit->rect();
}

// The birth-date picker's year box, at a wide and at a narrow window: the year typed in it shows
// whole, and Enter applies it and keeps the picker open on that year, whose day is then chosen.
TEST(BirthDatePicker, TheYearBoxShowsTheWholeYearAndEnterAppliesIt) {
    const ApplicationLooks looks;
    app::InputRules::install(*qApp);
    const FixedClock clock(QDateTime(QDate(2026, 12, 15), QTime(10, 0), QTimeZone::utc()));
    for (const int width : {1366, 420}) {
        SCOPED_TRACE(width);
        FieldWindow field(true, QDate(2012, 3, 14), width);
        QCalendarWidget* picker = field.open();
        ASSERT_NE(picker, nullptr);
        auto* yearButton = calendarPart<QToolButton>(picker, "qt_calendar_yearbutton");
        clickWidget(yearButton);
        auto* yearBox = calendarPart<QSpinBox>(picker, "qt_calendar_yearedit");
        ASSERT_TRUE(waitUntil([&] { return yearBox->isVisible(); }));
        auto* typed = yearBox->findChild<QLineEdit*>();
        EXPECT_EQ(typed->text(), QStringLiteral("2012"));
        EXPECT_TRUE(drawnWhole(typed));

        QTest::keyClick(yearBox, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(yearBox, QStringLiteral("2010"));
        EXPECT_TRUE(drawnWhole(typed));
        const QPointer<QCalendarWidget> open(picker);
        QTest::keyClick(yearBox, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return !open || yearButton->isVisible(); }));
        QWidget* dialog = open ? topDialog(&field.window) : nullptr;
        ASSERT_NE(dialog, nullptr) << "the picker closed";
        EXPECT_EQ(yearButton->text(), QStringLiteral("2010"));
        EXPECT_EQ(drawnSelected(picker).toStdString(), "2010-03-14");
        ASSERT_TRUE(press(dialog, field.answer));
        EXPECT_TRUE(waitUntil([&] { return field.reads() == QStringLiteral("14 Mar 2010"); }))
            << field.reads().toStdString();
    }
}

} // namespace
} // namespace velmora::test
