// The date fields' picker on computers set to Ghana's zone (UTC), to one ahead of it and to one
// behind it: a stored day opens on itself, and a field without a day opens on today in Ghana
// time, not on the computer's day, which may already be tomorrow or still be yesterday.
#include "app/widgets/date_field.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/page_helpers.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QCalendarWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <time.h>

namespace velmora::test {
namespace {

// Sets the computer's time zone for as long as it lives.
class ComputerZone {
public:
    explicit ComputerZone(const char* zone)
        : m_before(qgetenv("TZ"))
        , m_had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ComputerZone() {
        if (m_had)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        tzset();
    }
    ComputerZone(const ComputerZone&) = delete;
    ComputerZone& operator=(const ComputerZone&) = delete;

private:
    QByteArray m_before;
    bool m_had;
};

// The day the picker of the field captioned label opens on; cancelled again.
QDate openedOn(QWidget* window, const QString& label) {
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
    const QDate opened = calendar->selectedDate();
    const QPointer<QCalendarWidget> picker(calendar);
    if (!press(window, QStringLiteral("Cancel")) ||
        !waitUntil([&] { return !picker || !picker->isVisible(); }))
        return {};
    return opened;
}

TEST(DatePicker, OpensOnTheStoredDayOrOnTodayInGhanaTimeInEveryZone) {
    const struct {
        const char* zone;
        QDateTime now;
        QDate ghanaToday;
    } cases[] = {
        {"UTC", QDateTime(QDate(2026, 12, 15), QTime(18, 33), QTimeZone::utc()),
         QDate(2026, 12, 15)},
        // 07:33 on 16 Dec on the computer.
        {"Pacific/Auckland", QDateTime(QDate(2026, 12, 15), QTime(18, 33), QTimeZone::utc()),
         QDate(2026, 12, 15)},
        // 19:00 on 15 Dec on the computer.
        {"America/Los_Angeles", QDateTime(QDate(2026, 12, 16), QTime(3, 0), QTimeZone::utc()),
         QDate(2026, 12, 16)},
    };
    for (const auto& c : cases) {
        const ComputerZone zone(c.zone);
        const FixedClock clock(c.now);
        QWidget window;
        window.resize(700, 700);
        auto* fields = new QVBoxLayout(&window);
        fields->addWidget(new app::DateField(QStringLiteral("Start date"), QDate(2026, 9, 8)));
        fields->addWidget(new app::DateField(QStringLiteral("End date")));
        window.show();
        EXPECT_EQ(openedOn(&window, QStringLiteral("Start date")).toString(Qt::ISODate),
                  "2026-09-08")
            << c.zone;
        EXPECT_EQ(openedOn(&window, QStringLiteral("End date")).toString(Qt::ISODate),
                  c.ghanaToday.toString(Qt::ISODate))
            << c.zone;
    }
}

} // namespace
} // namespace velmora::test
