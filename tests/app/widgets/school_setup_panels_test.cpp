// The set-up checklist and the activity history card, offscreen: what they draw once opened, and
// the times of recorded actions.
#include "app/widgets/school_audit_history.h"
#include "app/widgets/school_setup_checklist.h"
#include "tests/support/local_zone.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace velmora;
using app::SchoolSetupChecklist;
using test::clickText;
using test::showsText;

namespace {

// The text may also stand on a widget that is not a button, so the first match that casts to
// QPushButton wins. Null when there is none, so callers assert before they use it.
QPushButton* button(QWidget* root, const QString& text) {
    for (QWidget* widget : test::findWidgetsByText(root, text)) {
        if (auto* shown = qobject_cast<QPushButton*>(widget))
            return shown;
    }
    return nullptr;
}

TEST(SchoolSetupChecklist, OpensOnItsTitleAndLeadsToTheNextStep) {
    // Declared before the checklist, whose callback holds it by reference, so it outlives the
    // checklist.
    int refreshes = 0;
    SchoolSetupChecklist checklist(
        {{"year", true}, {"terms", true}, {"classes", true}, {"subjects", true}},
        [&refreshes] { ++refreshes; });
    checklist.resize(720, 900);
    checklist.show();
    EXPECT_TRUE(showsText(&checklist, "4 of 9 ready • Next: Teacher accounts"));
    EXPECT_FALSE(showsText(&checklist, "Continue: ")) << "closed at first";
    ASSERT_TRUE(clickText(&checklist, "Your school setup"));
    ASSERT_NE(button(&checklist, "Continue: Teacher accounts"), nullptr);
    // The four keys passed as true give the "Review" rows; the five steps missing from the map
    // count as not done and offer "Set up".
    EXPECT_EQ(test::findWidgetsByText(&checklist, "Review").size(), 4);
    EXPECT_EQ(test::findWidgetsByText(&checklist, "Set up").size(), 5);
    EXPECT_TRUE(showsText(&checklist, "These checks confirm that setup records exist."));
    ASSERT_TRUE(clickText(&checklist, "Refresh setup checks"));
    EXPECT_TRUE(test::waitUntil([&] { return refreshes > 0; }));
    // The wait ends at the first call, so the exact count is checked apart: one click must not
    // refresh twice.
    EXPECT_EQ(refreshes, 1);

    // A new status from the host shows at once; with every step done nothing is next.
    QVariantMap all;
    for (const char* key : {"year", "terms", "classes", "subjects", "teachers", "students",
                            "assignments", "assessments", "first_report"})
        all.insert(key, true);
    checklist.setStatus(all);
    // Waits for the summary and the rows together, since either alone could pass with the other
    // still showing the old status.
    EXPECT_TRUE(test::waitUntil([&] {
        return showsText(&checklist, "9 of 9 ready") &&
               test::findWidgetsByText(&checklist, "Review").size() == 9;
    }));
    EXPECT_FALSE(showsText(&checklist, "Next:"));
    EXPECT_FALSE(showsText(&checklist, "Continue: "));
    EXPECT_EQ(test::findWidgetsByText(&checklist, "Review").size(), 9);
}

TEST(SchoolSetupChecklist, WithoutARefreshActionItsButtonIsOff) {
    // An empty map leaves all nine steps open, so the first one is next; the empty function stands
    // for a host without a refresh.
    SchoolSetupChecklist checklist({}, {});
    checklist.resize(720, 900);
    checklist.show();
    EXPECT_TRUE(showsText(&checklist, "0 of 9 ready • Next: Academic year"));
    ASSERT_TRUE(clickText(&checklist, "0 of 9 ready • Next: Academic year"));
    QPushButton* refresh = button(&checklist, "Refresh setup checks");
    ASSERT_NE(refresh, nullptr);
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_NE(button(&checklist, "Continue: Academic year"), nullptr);
}

TEST(SchoolAuditHistory, TimesInLocalTimeToTheMillisecondOrAsWritten) {
    // Held to the end of the test, because the conversions run in the loop below. The zone is 5 h
    // 30 min ahead: 10:15:30 UTC reads 15:45:30, and 20:15:30 UTC falls on the next day at
    // 01:45:30.
    const test::LocalZone zone(test::LocalZone::aheadOfUtc);
    const QString local = QStringLiteral("2026-03-04 15:45:30"); // 10:15:30 UTC
    // A fraction shows at least three digits (.5 becomes .500) and six when the last three are not
    // zeros, never rounded up to the next second. A time without a zone is not shifted, and text
    // that is no time comes back unchanged.
    const struct {
        const char* stored;
        QString shown;
    } cases[] = {
        {"2026-03-04T10:15:30+00:00", local + ".000"},
        {"2026-03-04T10:15:30.5Z", local + ".500"},
        {"2026-03-04T10:15:30.123456+00:00", local + ".123456"},
        {"2026-03-04T10:15:30.123000+00:00", local + ".123"},
        {"2026-03-04T10:15:30.999999+00:00", local + ".999999"},
        {"2026-03-04T10:15:30", "2026-03-04 10:15:30.000"},
        {"2026-03-04T20:15:30Z", "2026-03-05 01:45:30.000"},
        {"yesterday", "yesterday"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::SchoolAuditHistory::shownTime(c.stored), c.shown) << c.stored;
}

} // namespace
