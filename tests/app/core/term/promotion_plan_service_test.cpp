// Promotion plans against the local backend: the preview's state of every learner and its
// counts, applying a plan twice, and a plan with a conflict changing nothing.
#include "app/core/common/friendly_error.h"
#include "app/core/term/promotion_plan_service.h"
#include "tests/support/analytics_school.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::term::PromotionPlanService;

// Previews and applies promotion plans on the local backend, then compares the replies and the
// number of enrolments in the target year. PromotionSchool builds the learners, classes and years
// a case needs and turns names into the ids a plan is made of. Replies are flattened to one line
// of text so that a case can state its whole expected result. This helper serves the calls
// expected to fail: it gives their friendly sentence, or empty text when the task succeeds, so an
// unexpected success fails the comparison.
QString sentenceOf(QCoro::Task<QJsonObject> task) {
    try {
        // The task is moved because it was taken by value and is handed on to be run once.
        runTask(std::move(task));
    } catch (const std::exception& error) {
        return app::FriendlyError::message(error);
    }
    return {};
}

// The school of AnalyticsSchool with the target year 2027/2028, Basic 9 holding Kwame Nti in
// 2026/2027, and Akua Boateng already enrolled in Basic 8 in 2027/2028.
struct PromotionSchool {
    AnalyticsSchool made;
    QString target;
    QString basic9;

    static PromotionSchool create(const QString& name) {
        // The ids start empty because the year and class can be added only after the school
        // exists.
        PromotionSchool school{AnalyticsSchool::create(name), {}, {}};
        school.target = school.made.school.addYear(QStringLiteral("2027/2028"));
        school.basic9 = school.made.school.addClass(QStringLiteral("Basic 9"), 9);
        const QString kwame = school.made.school.addStudent(QStringLiteral("Kwame Nti"));
        // The values are bound by position, so both calls below must list school, student, class
        // and year in this order.
        const QString enrol =
            QStringLiteral("INSERT INTO public.student_enrolments "
                           "(school_id, student_id, class_id, academic_year_id) "
                           "VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid) RETURNING id");
        // Kwame needs a place in Basic 9 in the source year for the "complete" decision to apply
        // to him.
        TestBackend::get().sql(enrol,
                               {school.made.school.id, kwame, school.basic9, school.made.year});
        // This is the one enrolment in the target year at the start, so the counts in the tests
        // begin at 1. It also sets up the two cases where Akua is already enrolled: one in the
        // class the plan gives her, one in a different class.
        TestBackend::get().sql(enrol, {school.made.school.id, school.learner("Akua Boateng"),
                                       school.made.basic8, school.target});
        return school;
    }

    // The name must belong to a learner of this school, since first() needs a row. The school is
    // part of the condition because each test creates its own school with the same learners'
    // names.
    QString learner(const char* name) const {
        return TestBackend::get()
            .sql(QStringLiteral("SELECT id FROM public.students WHERE school_id = $1::uuid AND "
                                "full_name = $2"),
                 {made.school.id, QString::fromUtf8(name)})
            .first()
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    }

    // A name outside these three gives an empty id. decision() relies on this to turn "" into no
    // destination, so a misspelt destination would also be sent as none.
    QString classId(const QString& name) const {
        if (name == QLatin1String("Basic 7"))
            return made.basic7;
        if (name == QLatin1String("Basic 8"))
            return made.basic8;
        return name == QLatin1String("Basic 9") ? basic9 : QString();
    }

    // One decision: the learner, the decision, the class from and the class to ("" for none).
    QJsonObject decision(const char* name, const char* decision, const char* from,
                         const char* to) const {
        // An empty destination is sent as JSON null and not as empty text, which is how a plan
        // says that there is no next class.
        const QString toClass = classId(QString::fromLatin1(to));
        return {{QStringLiteral("student_id"), learner(name)},
                {QStringLiteral("from_class_id"), classId(QString::fromLatin1(from))},
                {QStringLiteral("to_class_id"),
                 toClass.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(toClass)},
                {QStringLiteral("decision"), QString::fromLatin1(decision)}};
    }

    // The year was created for this school, so its id alone limits the count. count(*) returns a
    // row even when nothing matches, which gives first() something to read, and the cast keeps the
    // value an int for toInt().
    int targetEnrolments() const {
        return TestBackend::get()
            .sql(QStringLiteral("SELECT count(*)::int AS n FROM public.student_enrolments WHERE "
                                "academic_year_id = $1::uuid"),
                 {target})
            .first()
            .toObject()
            .value(QStringLiteral("n"))
            .toInt();
    }
};

// The counts and every row's state (and reason) as one line.
QString described(const QJsonObject& preview) {
    // The order is fixed: seven counts, then whether the plan can be applied, then one part per
    // row. "1 | 1 | 0 | 0 | 1 | 0 | 0 | can-apply | ready" is one learner in total, promoted and
    // ready. A count missing from the reply reads as 0.
    QStringList parts;
    for (const char* key :
         {"total", "promoted", "repeated", "completed", "ready", "already_enrolled", "conflicts"})
        parts.append(QString::number(preview.value(QString::fromLatin1(key)).toInt()));
    parts.append(preview.value(QStringLiteral("can_apply")).toBool() ? QStringLiteral("can-apply")
                                                                     : QStringLiteral("blocked"));
    for (const QJsonValue& value : preview.value(QStringLiteral("rows")).toArray()) {
        const QJsonObject row = value.toObject();
        // The reason is added only when it is text, so a row without one shows its bare state.
        parts.append(row.value(QStringLiteral("state")).toString() +
                     (row.value(QStringLiteral("reason")).isString()
                          ? QStringLiteral(": ") + row.value(QStringLiteral("reason")).toString()
                          : QString()));
    }
    return parts.join(QStringLiteral(" | "));
}

// Gives the four counts separated by spaces: "3 1 1 1" is three processed, with one promoted, one
// repeated and one completed.
QString applied(const QJsonObject& reply) {
    QStringList parts;
    for (const char* key : {"processed", "promoted", "repeated", "completed"})
        parts.append(QString::number(reply.value(QString::fromLatin1(key)).toInt()));
    return parts.join(QLatin1Char(' '));
}

TEST(PromotionPlanService, PreviewJudgesEveryLearnerOfAPlan) {
    const PromotionSchool school = PromotionSchool::create(QStringLiteral("Preview School"));
    PromotionPlanService service(*school.made.school.admin.client);
    // Each case is a plan of one decision, so its counts are 0 or 1. The decision is counted even
    // when it cannot be carried out: promoting Ama with no destination gives promoted 1, ready 0
    // and conflicts 1. A conflict blocks the plan, but a learner already enrolled in the planned
    // class does not.
    const struct {
        // Printed on failure to tell which case went wrong.
        const char* why;
        QJsonObject decision;
        const char* preview;
    } cases[] = {
        {"promote a level-8 class to level 9",
         school.decision("Yaw Asare", "promote", "Basic 8", "Basic 9"),
         "1 | 1 | 0 | 0 | 1 | 0 | 0 | can-apply | ready"},
        {"repeat", school.decision("Esi Badu", "repeat", "Basic 7", "Basic 7"),
         "1 | 0 | 1 | 0 | 1 | 0 | 0 | can-apply | ready"},
        {"complete level 9", school.decision("Kwame Nti", "complete", "Basic 9", ""),
         "1 | 0 | 0 | 1 | 1 | 0 | 0 | can-apply | ready"},
        {"a missing destination", school.decision("Ama Owusu", "promote", "Basic 7", ""),
         "1 | 1 | 0 | 0 | 0 | 0 | 1 | blocked | conflict: Choose the next class for this learner."},
        {"a wrong destination", school.decision("Kofi Mensah", "promote", "Basic 7", "Basic 9"),
         "1 | 1 | 0 | 0 | 0 | 0 | 1 | blocked | conflict: The next class must be an active class "
         "of the next level."},
        {"enrolled in the target year elsewhere",
         school.decision("Akua Boateng", "promote", "Basic 8", "Basic 9"),
         "1 | 1 | 0 | 0 | 0 | 0 | 1 | blocked | conflict: This learner is already enrolled in "
         "Basic 8 in the target year."},
        {"enrolled in the target year where the plan puts the learner",
         school.decision("Akua Boateng", "repeat", "Basic 8", "Basic 8"),
         "1 | 0 | 1 | 0 | 0 | 1 | 0 | can-apply | already_enrolled"},
    };
    for (const auto& c : cases) {
        const QJsonArray plan{c.decision};
        EXPECT_EQ(described(runTask(service.preview(school.made.year, school.target, plan))),
                  QString::fromUtf8(c.preview))
            << c.why;
    }
    // The one enrolment is Akua's, made with the school; Yaw and Esi were judged ready but gained
    // none.
    EXPECT_EQ(school.targetEnrolments(), 1) << "a preview changes nothing";

    // This decision was ready for the administrator above, so the refusals that follow come from
    // the caller's role and then from the order of the years.
    const QJsonArray plan{school.decision("Yaw Asare", "promote", "Basic 8", "Basic 9")};
    PromotionPlanService asTeacher(*school.made.teacher.client);
    EXPECT_EQ(sentenceOf(asTeacher.preview(school.made.year, school.target, plan)),
              QStringLiteral("Only a school administrator can preview promotion."));
    // The two years are swapped here, which puts the target before the source.
    EXPECT_EQ(sentenceOf(service.preview(school.target, school.made.year, plan)),
              QStringLiteral("Choose a target academic year that comes after the source year."));
}

TEST(PromotionPlanService, ApplyingTwiceEnrolsOnceAndAConflictChangesNothing) {
    const PromotionSchool school = PromotionSchool::create(QStringLiteral("Apply School"));
    PromotionPlanService service(*school.made.school.admin.client);
    // One decision of each kind. Completing has no next class, so the plan should add two
    // enrolments for its three learners.
    const QJsonArray plan{school.decision("Yaw Asare", "promote", "Basic 8", "Basic 9"),
                          school.decision("Esi Badu", "repeat", "Basic 7", "Basic 7"),
                          school.decision("Kwame Nti", "complete", "Basic 9", "")};
    EXPECT_EQ(applied(runTask(service.apply(school.made.year, school.target, plan))),
              QStringLiteral("3 1 1 1"));
    // Akua's earlier enrolment plus Yaw's and Esi's new ones make 3.
    EXPECT_EQ(school.targetEnrolments(), 3);
    const QJsonObject again = runTask(service.apply(school.made.year, school.target, plan));
    // Completed is left out of this sum, so the test fixes nothing about how Kwame is counted the
    // second time.
    EXPECT_EQ(again.value(QStringLiteral("promoted")).toInt() +
                  again.value(QStringLiteral("repeated")).toInt(),
              0)
        << "nothing new the second time";
    EXPECT_EQ(school.targetEnrolments(), 3);

    // Kofi's repeat is valid and comes first, and Ama's promotion lacks a class. If rows were
    // saved one by one before the conflict was found, Kofi's enrolment would raise the count to 4.
    const QJsonArray conflicting{school.decision("Kofi Mensah", "repeat", "Basic 7", "Basic 7"),
                                 school.decision("Ama Owusu", "promote", "Basic 7", "")};
    // The sentence counts the one learner in conflict, not the two in the plan.
    EXPECT_EQ(sentenceOf(service.apply(school.made.year, school.target, conflicting)),
              QStringLiteral("1 learner cannot be processed as planned. Preview the plan again."));
    EXPECT_EQ(school.targetEnrolments(), 3) << "Kofi's repeat went nowhere either";
}

} // namespace
} // namespace velmora::test
