// Report-card data against the local backend: the single report assembled here and the class
// batch built by the backend give the same figures on one school; the term the card opens on,
// chosen by the backend with its learners, is the one the term list gives; details, publication
// and who may do what.
#include "app/core/common/friendly_error.h"
#include "app/core/reports/report_card_rules.h"
#include "app/core/reports/report_service.h"
#include "platform/backend/backend_client.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/qt_printers.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <optional>

namespace velmora::test {
namespace {

using app::reports::ReportService;

// Gives the id of the first row, or an empty string when there are no rows. It serves both
// statements that return one id and the term list, where the first row is the fallback term.
QString idOf(const QJsonArray& rows) {
    return rows.isEmpty() ? QString()
                          : rows.first().toObject().value(QStringLiteral("id")).toString();
}

// The statement must end in RETURNING id, or there is no row to read the id from. An UPDATE
// written that way works too, as create() does for Art.
QString insert(const QString& statement, const QStringList& params) {
    return idOf(TestBackend::get().sql(statement, params));
}

// A school of one year with three terms, the class Basic 7 with English, Mathematics and
// science active and Art no longer taught (its approved results stay), and Basic 8 with no
// subjects. Every result is written as the results page would leave it.
struct ReportSchool {
    TestSchool school;
    StaffAccount teacher;
    QString year;
    // Term 1, the term that the assessment periods and so all results belong to.
    QString term;
    // Term 3, which has a start but no end and no later term after it.
    QString openEndedTerm;
    QString basic7;
    QString basic8;
    QMap<QString, QString> periods;  // by subject name
    QMap<QString, QString> learners; // by name

    // Builds the school step by step, since each statement needs ids from earlier ones: the year
    // for the terms, and a class, a term and a subject for each assessment period. Learners and
    // results are left to the tests, which add them through enrol() and result().
    static ReportSchool create() {
        ReportSchool made;
        made.school = TestSchool::create(QStringLiteral("Report School"));
        made.teacher =
            made.school.addStaff(QStringLiteral("class_teacher"), QStringLiteral("Yaw Asante"));
        // Within this function the name school means the id text, not the TestSchool member.
        const QString& school = made.school.id;
        made.year = made.school.addYear(QStringLiteral("2026/2027"));
        // NULLIF turns an empty date into SQL null before the cast, because an empty text can't be
        // cast to a date. This is how Term 3 gets no end.
        const QString term = QStringLiteral(
            "INSERT INTO public.terms (academic_year_id, name, start_date, end_date) "
            "VALUES ($1::uuid, $2, NULLIF($3, '')::date, NULLIF($4, '')::date) "
            "RETURNING id");
        made.term = insert(term, {made.year, QStringLiteral("Term 1"), QStringLiteral("2026-09-08"),
                                  QStringLiteral("2026-12-18")});
        // The next term starts after the holiday; the one after it has no end date.
        insert(term, {made.year, QStringLiteral("Term 2"), QStringLiteral("2027-01-12"),
                      QStringLiteral("2027-04-09")});
        made.openEndedTerm =
            insert(term, {made.year, QStringLiteral("Term 3"), QStringLiteral("2027-05-04"), {}});
        made.basic7 = made.school.addClass(QStringLiteral("Basic 7"), 7);
        made.basic8 = made.school.addClass(QStringLiteral("Basic 8"), 8);
        // The subjects are created out of alphabetical order, so a report that lists them in
        // creation order fails the order check. The small s in science also tells code-unit order
        // from an order that ignores case.
        const QStringList subjects{QStringLiteral("science"), QStringLiteral("Mathematics"),
                                   QStringLiteral("English"), QStringLiteral("Art")};
        for (const QString& name : subjects) {
            const QString subject =
                insert(QStringLiteral("INSERT INTO public.subjects (school_id, name, code) "
                                      "VALUES ($1::uuid, $2, upper($2)) RETURNING id"),
                       {school, name});
            insert(QStringLiteral("INSERT INTO public.class_subjects (school_id, class_id, "
                                  "subject_id) VALUES ($1::uuid, $2::uuid, $3::uuid) RETURNING id"),
                   {school, made.basic7, subject});
            // The scheme id is looked up by SELECT, so the period is made only if the school
            // already has a scheme of that kind. Without one no row is inserted and the id kept
            // here is empty.
            made.periods.insert(
                name, insert(QStringLiteral(
                                 "INSERT INTO public.assessment_periods "
                                 "(school_id, term_id, class_id, subject_id, scheme_id, status) "
                                 "SELECT $1::uuid, $2::uuid, $3::uuid, $4::uuid, id, 'approved' "
                                 "FROM public.assessment_schemes "
                                 "WHERE school_id = $1::uuid AND kind = 'sba_30_70' RETURNING id"),
                             {school, made.term, made.basic7, subject}));
        }
        // Art was taught when its period was made; the class no longer takes it.
        insert(QStringLiteral("UPDATE public.class_subjects SET active = false "
                              "WHERE class_id = $1::uuid AND subject_id = (SELECT subject_id FROM "
                              "public.assessment_periods WHERE id = $2::uuid) RETURNING id"),
               {made.basic7, made.periods.value(QStringLiteral("Art"))});
        return made;
    }

    // Adds a learner and enrols them for the fixture's own year. The map is keyed by name, so
    // enrolling the same name twice keeps only the later id for result() to find.
    QString enrol(const QString& name, const QString& classId) {
        const QString id = school.addStudent(name);
        insert(QStringLiteral("INSERT INTO public.student_enrolments "
                              "(school_id, student_id, class_id, academic_year_id) "
                              "VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid) RETURNING id"),
               {school.id, id, classId, year});
        learners.insert(name, id);
        return id;
    }

    // Writes one result in Term 1 for a learner already enrolled by name. The internal score is 30
    // percent of the total rounded to two places and the exam score is what remains, so the two
    // always add up to the total: 80.5 splits into 24.15 and 56.35. Grade, remark and position are
    // the same for every row, whatever the total, so the stored position can't be taken for the
    // class position that the tests expect.
    void result(const QString& learner, const QString& subject, const QString& total,
                const QString& status = QStringLiteral("approved")) const {
        insert(QStringLiteral(
                   "INSERT INTO public.result_records (school_id, assessment_period_id, "
                   "student_id, internal_score, exam_score, total_score, grade, remark, position, "
                   "status) VALUES ($1::uuid, $2::uuid, $3::uuid, round($4::numeric * 0.3, 2), "
                   "$4::numeric - round($4::numeric * 0.3, 2), $4::numeric, '2', 'Very Good', 1, "
                   "$5) RETURNING id"),
               {school.id, periods.value(subject), learners.value(learner), total, status});
    }
};

// The figures expected of one report. A null value means that the report must say null, not zero.
struct Figures {
    QJsonValue total;
    QJsonValue average;
    QJsonValue position;
    bool ready = false;
};

// Checks one report against the expected figures. The road goes into each failure message, to tell
// whether the single report or the batch was wrong.
void expectFigures(const QJsonObject& report, const Figures& expected, const QString& road) {
    const QJsonObject context = report.value(QStringLiteral("report_context")).toObject();
    // A null is checked by isNull, which is false for an absent key, so the report must carry the
    // key. Numbers are compared within 1e-9 because an average such as 250 / 3 has no exact binary
    // form and the two roads may round differently.
    const auto near = [&](const char* key, const QJsonValue& want) {
        const QJsonValue got = context.value(QLatin1String(key));
        if (want.isNull())
            EXPECT_TRUE(got.isNull()) << road.toStdString() << " " << key;
        else
            EXPECT_NEAR(got.toDouble(), want.toDouble(), 1e-9) << road.toStdString() << " " << key;
    };
    near("total_score", expected.total);
    near("average_score", expected.average);
    // The position is compared as a JSON value, so null and a number can't pass for each other.
    EXPECT_EQ(context.value(QStringLiteral("position_in_class")), expected.position)
        << road.toStdString();
    EXPECT_EQ(report.value(QStringLiteral("summary")).toObject().value(QStringLiteral("ready")),
              QJsonValue(expected.ready))
        << road.toStdString();
}

TEST(ReportService, SingleReportAndClassBatchAgreeOnEveryFigure) {
    ReportSchool made = ReportSchool::create();
    // Complete learners rank 1, 2, 2, 4; Kwame's Art result counts nowhere, Adwoa is incomplete.
    const QMap<QString, QStringList> totals{
        {QStringLiteral("Ɛfua Ɔpɔku"), {"90", "80.5", "79.5"}},
        {QStringLiteral("Kwame Ŋkansah"), {"80", "70", "60"}},
        {QStringLiteral("Ama Mensah"), {"70", "70.25", "69.75"}},
        {QStringLiteral("Kofi Boateng"), {"50", "50", "50"}},
        {QStringLiteral("Adwoa Darko"), {"99", "99", {}}},
    };
    // The order matches the columns of the totals above: the index picks both the subject and its
    // total.
    const QStringList subjects{QStringLiteral("English"), QStringLiteral("Mathematics"),
                               QStringLiteral("science")};
    for (auto learner = totals.cbegin(); learner != totals.cend(); ++learner) {
        made.enrol(learner.key(), made.basic7);
        for (int index = 0; index < subjects.size(); ++index) {
            // An empty total means that no result is written at all, which is not the same as a
            // result of zero.
            if (!learner.value().at(index).isEmpty())
                made.result(learner.key(), subjects.at(index), learner.value().at(index));
        }
    }
    // Were Art counted, Kwame would have 305 instead of 210 and would pass Ɛfua's 250 for first
    // place.
    made.result(QStringLiteral("Kwame Ŋkansah"), QStringLiteral("Art"), QStringLiteral("95"));
    // This result exists but is not approved, so its 40 must stay out: the total remains 99 + 99 =
    // 198, not 238, and the average is 198 / 3 = 66.
    made.result(QStringLiteral("Adwoa Darko"), QStringLiteral("science"), QStringLiteral("40"),
                QStringLiteral("calculated"));
    // Yaa sits in the other class, so she must not be counted in the roll of Basic 7.
    made.enrol(QStringLiteral("Yaa Asantewaa"), made.basic8);
    // Only Ɛfua gets an attendance row, so her 58 of 62 can be told from the zeros of a learner
    // without one.
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.attendance_records "
                       "(school_id, student_id, term_id, present_days, school_days) "
                       "VALUES ($1::uuid, $2::uuid, $3::uuid, 58, 62) RETURNING id"),
        {made.school.id, made.learners.value(QStringLiteral("Ɛfua Ɔpɔku")), made.term});

    // Ɛfua has 90 + 80.5 + 79.5 = 250. Kwame's 80 + 70 + 60 and Ama's 70 + 70.25 + 69.75 both make
    // 210 and share place 2, so Kofi with 150 is fourth, not third.
    const struct Case {
        const char* learner;
        Figures figures;
    } cases[] = {
        {"Ɛfua Ɔpɔku", {250.0, 250.0 / 3, 1, true}},
        {"Kwame Ŋkansah", {210.0, 70.0, 2, true}},
        {"Ama Mensah", {210.0, 70.0, 2, true}},
        {"Kofi Boateng", {150.0, 50.0, 4, true}},
        // A higher partial total, averaged over every active subject, and no position.
        {"Adwoa Darko", {198.0, 66.0, QJsonValue(), false}},
    };
    ReportService service(*made.school.admin.client);
    QStringList basic7;
    // Adwoa is asked for along with the others, so that the batch has a learner to skip.
    for (const Case& c : cases)
        basic7.append(made.learners.value(QString::fromUtf8(c.learner)));
    const QJsonObject batch = runTask(service.batchReports(made.term, made.basic7, basic7));
    // Reports are looked up by learner id, so the test does not depend on the order the batch
    // returns them in.
    QMap<QString, QJsonObject> batched;
    for (const QJsonValue& report : batch.value(QStringLiteral("reports")).toArray()) {
        const QJsonObject map = report.toObject();
        batched.insert(map.value(QStringLiteral("student")).toObject().value("id").toString(), map);
    }
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.learner);
        const QString id = made.learners.value(name);
        const QJsonObject single = runTask(service.buildReport(id, made.term));
        expectFigures(single, c.figures, QStringLiteral("single ") + name);
        const QJsonObject context = single.value(QStringLiteral("report_context")).toObject();
        // The roll counts the five learners enrolled in Basic 7, Adwoa included although she has
        // no position.
        EXPECT_EQ(context.value(QStringLiteral("no_on_roll")), QJsonValue(5));
        // The vacation date is the end of this term, and the reopening date is the start of the
        // next one, Term 2.
        EXPECT_EQ(context.value(QStringLiteral("vacation_date")), QJsonValue("2026-12-18"));
        EXPECT_EQ(context.value(QStringLiteral("reopening_date")), QJsonValue("2027-01-12"));
        // An incomplete learner still has a single report but is left out of the batch, so there
        // is nothing further to compare.
        if (!c.figures.ready) {
            EXPECT_FALSE(batched.contains(id)) << c.learner;
            continue;
        }
        // This check ends the test on failure, since looking up a missing id would yield an empty
        // object and a row of misleading mismatches.
        ASSERT_TRUE(batched.contains(id)) << c.learner;
        const QJsonObject fromBatch = batched.value(id);
        expectFigures(fromBatch, c.figures, QStringLiteral("batch ") + name);
        // These parts must be equal as a whole, down to each subject row. The context is compared
        // by its figures and the reopening date instead, as averages are allowed a tiny
        // difference.
        for (const char* part : {"student", "term", "class", "subjects", "attendance", "details"})
            EXPECT_EQ(fromBatch.value(QLatin1String(part)), single.value(QLatin1String(part)))
                << c.learner << " " << part;
        EXPECT_EQ(fromBatch.value(QStringLiteral("report_context"))
                      .toObject()
                      .value(QStringLiteral("reopening_date")),
                  context.value(QStringLiteral("reopening_date")));
    }
    const QJsonObject first =
        runTask(service.buildReport(made.learners.value(QStringLiteral("Ɛfua Ɔpɔku")), made.term));
    QStringList order;
    for (const QJsonValue& row : first.value(QStringLiteral("subjects")).toArray())
        order.append(row.toObject().value("subject").toObject().value("name").toString());
    EXPECT_EQ(order, QStringList({"English", "Mathematics", "science"}))
        << "by name in code-unit order, the inactive Art left out";
    EXPECT_EQ(first.value(QStringLiteral("attendance")),
              QJsonValue(QJsonObject{{"present_days", 58}, {"school_days", 62}}));
    EXPECT_EQ(first.value(QStringLiteral("school")).toObject().value("name"),
              QJsonValue("Report School"));
    // A skipped learner is reported with a reason and not dropped in silence. Adwoa is the one
    // entry expected.
    const QJsonArray skipped = batch.value(QStringLiteral("skipped")).toArray();
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_EQ(skipped.first().toObject().value("reason"),
              QJsonValue("Results are not approved for every subject."));

    // A class without subjects: nothing to print, no average, no position.
    const QString yaa = made.learners.value(QStringLiteral("Yaa Asantewaa"));
    const QJsonObject empty = runTask(service.buildReport(yaa, made.term));
    EXPECT_TRUE(empty.value(QStringLiteral("subjects")).toArray().isEmpty());
    // With no active subjects the total is null rather than 0 and nothing is divided by zero. The
    // report is not ready either, although no subject is waiting for approval.
    expectFigures(empty, {QJsonValue(), QJsonValue(), QJsonValue(), false}, QStringLiteral("B8"));
    EXPECT_EQ(empty.value(QStringLiteral("attendance")),
              QJsonValue(QJsonObject{{"present_days", 0}, {"school_days", 0}}));
    // The last term without an end date has neither holiday date.
    const QJsonObject openEnded = runTask(service.buildReport(yaa, made.openEndedTerm));
    // Enrolment is for the whole year, so Yaa's report for Term 3 can be built though nothing was
    // recorded in that term.
    const QJsonObject openContext = openEnded.value(QStringLiteral("report_context")).toObject();
    EXPECT_TRUE(openContext.value(QStringLiteral("vacation_date")).isNull());
    EXPECT_TRUE(openContext.value(QStringLiteral("reopening_date")).isNull());
}

TEST(ReportService, DetailsPublicationAndWhoMayDoWhat) {
    ReportSchool made = ReportSchool::create();
    const QString ama = made.enrol(QStringLiteral("Ama Mensah"), made.basic7);
    // This learner belongs to the school but has no enrolment, which is what leads to the message
    // about the academic year below.
    const QString outside = made.school.addStudent(QStringLiteral("Not Enrolled"));
    ReportService admin(*made.school.admin.client);
    ReportService teacher(*made.teacher.client);
    // The shared pointer is held in a local of its own so that the client lives as long as the
    // service made from it.
    const std::shared_ptr<backend::BackendClient> nobody = signedOutClient();
    ReportService signedOut(*nobody);

    EXPECT_TRUE(runTask(admin.canManage()));
    EXPECT_FALSE(runTask(teacher.canManage()));
    EXPECT_FALSE(runTask(signedOut.canManage()));
    // Signed out, the questions about rights and school get a plain "no" or no value, while
    // building a report fails with a message.
    EXPECT_EQ(runTask(signedOut.school()), std::nullopt);
    EXPECT_EQ(failureOf(signedOut.buildReport(ama, made.term)), QStringLiteral("Please sign in."));
    EXPECT_EQ(failureOf(admin.buildReport(outside, made.term)),
              QStringLiteral("This learner is not enrolled in a class for the selected academic "
                             "year."));

    // Publishing first makes the row with only its keys; details saved later keep the time,
    // which is stored as the instant it was, whatever the machine's zone.
    {
        // The clock lives only inside this block, so it covers the publish call and nothing after
        // it. 09:30 at two hours ahead of UTC is 07:30 UTC, the time looked for in the stored row.
        const FixedClock clock(
            QDateTime(QDate(2026, 12, 19), QTime(9, 30), Qt::OffsetFromUTC, 2 * 3600));
        runTask(admin.publish(ama, made.term));
    }
    // The attitude is left out on purpose, and must still be null in the row after saving.
    const QJsonObject values{{"conduct", "Polite"}, {"headteacher_remarks", "Well done."}};
    runTask(admin.saveDetails(ama, made.term, values));
    // The time is turned into UTC text by the database, so the comparison does not hang on the
    // zone of its session.
    const QJsonArray stored = TestBackend::get().sql(
        QStringLiteral("SELECT conduct, headteacher_remarks, attitude, "
                       "to_char(published_at AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI') AS at "
                       "FROM public.learner_reports WHERE student_id = $1::uuid"),
        {ama});
    // A single row shows that saving the details updated the row made by publishing instead of
    // adding a second one.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().toObject().value("at"), QJsonValue("2026-12-19 07:30"));
    EXPECT_EQ(stored.first().toObject().value("conduct"), QJsonValue("Polite"));
    EXPECT_TRUE(stored.first().toObject().value("attitude").isNull());
    const QJsonObject report = runTask(admin.buildReport(ama, made.term));
    EXPECT_FALSE(report.value("summary").toObject().value("published_at").isNull());
    EXPECT_EQ(report.value("details").toObject().value("headteacher_remarks"),
              QJsonValue("Well done."));
    // Unpublishing clears the time but keeps the row, which the query for the draft further down
    // still finds.
    runTask(admin.unpublish(ama, made.term));
    EXPECT_TRUE(runTask(admin.buildReport(ama, made.term))
                    .value("summary")
                    .toObject()
                    .value("published_at")
                    .isNull());

    // A teacher can neither write details nor prepare a class batch; the backend refuses both.
    EXPECT_FALSE(failureOf(teacher.saveDetails(ama, made.term, values)).isEmpty());
    // The report is unpublished at this point, so if the teacher's call had any effect, the draft
    // check below would see a published time.
    EXPECT_FALSE(failureOf(teacher.publish(ama, made.term)).isEmpty());
    EXPECT_EQ(failureOf(teacher.batchReports(made.term, made.basic7, {ama})),
              QStringLiteral("Only a school administrator can prepare class report cards."));
    EXPECT_EQ(TestBackend::get()
                  .sql(QStringLiteral("SELECT published_at IS NULL AS draft FROM "
                                      "public.learner_reports WHERE student_id = $1::uuid"),
                       {ama})
                  .first()
                  .toObject()
                  .value("draft"),
              QJsonValue(true));

    // Terms of a year together, latest start first; learners of the year by name.
    const QJsonArray terms = runTask(admin.terms());
    QStringList termNames;
    for (const QJsonValue& term : terms)
        termNames.append(term.toObject().value("name").toString());
    // By start date this is 2027-05-04, 2027-01-12, 2026-09-08; the missing end of Term 3 does not
    // move it.
    EXPECT_EQ(termNames, QStringList({"Term 3", "Term 2", "Term 1"}));
    // The small a is deliberate. By code units "Ama" would come before "adwoa", so the expected
    // order holds only if letter case is set aside. The other class shows that the list spans the
    // whole school year.
    made.enrol(QStringLiteral("adwoa Darko"), made.basic8);
    // A learner enrolled in another year of the school is not a learner of the term.
    const QString nextYear = made.school.addYear(QStringLiteral("2027/2028"));
    // Written out by hand because enrol() always uses the fixture's own year.
    insert(QStringLiteral("INSERT INTO public.student_enrolments "
                          "(school_id, student_id, class_id, academic_year_id) "
                          "VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid) RETURNING id"),
           {made.school.id, made.school.addStudent(QStringLiteral("Kwame Next")), made.basic7,
            nextYear});
    QStringList names;
    const QJsonArray learners = runTask(admin.studentsForTerm(made.term));
    for (const QJsonValue& row : learners)
        names.append(row.toObject().value("students").toObject().value("full_name").toString());
    // Neither the learner without an enrolment nor the one of next year appears.
    EXPECT_EQ(names, QStringList({"adwoa Darko", "Ama Mensah"}));
    // QJsonObject gives its keys sorted, so this fixes which keys a row has, not the order they
    // were sent in.
    EXPECT_EQ(learners.first().toObject().keys(),
              QStringList({"classes", "student_id", "students"}));

    // Another school's administrator reads neither the term's learners nor a report.
    TestSchool other = TestSchool::create(QStringLiteral("Other Report School"));
    // This account is an administrator too, but of another school, so the role by itself must not
    // open these records.
    ReportService otherAdmin(*other.admin.client);
    EXPECT_FALSE(failureOf(otherAdmin.studentsForTerm(made.term)).isEmpty());
    EXPECT_FALSE(failureOf(otherAdmin.buildReport(ama, made.term)).isEmpty());
}

// The Report Card page's learners: six names of West African learners, each typed whole and as
// letters with combining marks, come in the order people read them, each name's two ways together.
TEST(ReportService, TheTermsLearnersComeInTheOrderPeopleReadNamesTypedEitherWay) {
    ReportSchool made = ReportSchool::create();
    // The names are enrolled in a mixed order, so the expected one can't come from the order of
    // creation.
    for (const char* name : {"Ṅnamdi", "Ẹ̀kọ́", "Aisha", "Ɛkuwa", "Ẽdem", "Ɓello"}) {
        // Form C joins letter and mark where a joined character exists; the next line writes form
        // D, where they stay apart. With one form in each class, a pair comes together only if the
        // order runs across classes. For Aisha, Ɓello and Ɛkuwa both forms are the same text.
        made.enrol(QString::fromUtf8(name).normalized(QString::NormalizationForm_C), made.basic7);
        made.enrol(QString::fromUtf8(name).normalized(QString::NormalizationForm_D), made.basic8);
    }
    QStringList names;
    // Names are brought back to form C before comparing, so the two ways of typing a name look
    // alike here and their order within the pair is left open.
    for (const QJsonValue& row :
         runTask(ReportService(*made.school.admin.client).studentsForTerm(made.term)))
        names.append(row.toObject()
                         .value("students")
                         .toObject()
                         .value("full_name")
                         .toString()
                         .normalized(QString::NormalizationForm_C));
    QStringList expected;
    // Marks on a letter count for less than the letters themselves: Ẽdem comes before Ẹ̀kọ́
    // because d comes before k, while Ɛ is a letter of its own after E. Sorting form C by code
    // units would instead put Ɛkuwa and Ṅnamdi ahead of both.
    for (const char* name : {"Aisha", "Ɓello", "Ẽdem", "Ẹ̀kọ́", "Ɛkuwa", "Ṅnamdi"})
        expected << QString::fromUtf8(name).normalized(QString::NormalizationForm_C)
                 << QString::fromUtf8(name).normalized(QString::NormalizationForm_C);
    EXPECT_EQ(names, expected);
}

// The backend chooses the term the card opens on as report_card_rules does from the term list,
// whatever the day: a term running that day (its last day included), else the list's first.
TEST(ReportService, TheLearnersComeWithTheTermTheCardOpensOn) {
    ReportSchool made = ReportSchool::create();
    made.enrol(QStringLiteral("Ama Mensah"), made.basic7);
    // A second year lets the choice cross years. Its term is also called Term 1, so terms must be
    // told apart by id and not by name.
    const QString nextYear = made.school.addYear(QStringLiteral("2027/2028"));
    const QString nextTerm =
        insert(QStringLiteral("INSERT INTO public.terms (academic_year_id, name, start_date, "
                              "end_date) VALUES ($1::uuid, 'Term 1', '2027-09-07', '2027-12-17') "
                              "RETURNING id"),
               {nextYear});
    ReportService admin(*made.school.admin.client);
    const QJsonArray terms = runTask(admin.terms());
    // The fallback is read from the list itself, so the cases hold whichever term the list puts
    // first.
    const QString firstOfList = idOf(terms);
    // 2026-12-25 falls in the holiday, 2025-01-01 comes before every term, and 2027-05-10 lies
    // after the start of Term 3, which has no end and so is never current. All three must open on
    // the first of the list. 2027-09-07 is the first day of the next year's term.
    const struct {
        QDate day;
        QString term;
    } cases[] = {
        {QDate(2026, 10, 1), made.term},    {QDate(2026, 12, 18), made.term},
        {QDate(2026, 12, 25), firstOfList}, {QDate(2027, 5, 10), firstOfList},
        {QDate(2027, 9, 7), nextTerm},      {QDate(2025, 1, 1), firstOfList},
    };
    for (const auto& c : cases) {
        // Passing nullopt leaves the choice of the term to the backend, for the day given.
        const app::reports::TermLearners opened = runTask(admin.termLearners(std::nullopt, c.day));
        EXPECT_EQ(opened.termId, c.term) << c.day.toString(Qt::ISODate).toStdString();
        // The local rule gets the same list and the same day, so a change to the choice on one
        // side alone fails here.
        EXPECT_EQ(opened.termId, app::reports::report_card_rules::currentTermId(terms, c.day))
            << c.day.toString(Qt::ISODate).toStdString();
        // Whole rows are compared, order included, with those of the call that asks for the term
        // by id.
        EXPECT_EQ(opened.learners, runTask(admin.studentsForTerm(c.term)))
            << c.day.toString(Qt::ISODate).toStdString();
    }
    // The day lies inside the next year's term, so the result can only come from the term that was
    // asked for.
    EXPECT_EQ(runTask(admin.termLearners(made.term, QDate(2027, 9, 7))).termId, made.term)
        << "a chosen term is kept";

    TestSchool other = TestSchool::create(QStringLiteral("Other Opening School"));
    // A term of another school gives an empty answer here, not a failure as studentsForTerm does
    // in the test above.
    const app::reports::TermLearners none =
        runTask(ReportService(*other.admin.client).termLearners(made.term, QDate(2026, 10, 1)));
    EXPECT_TRUE(none.termId.isEmpty());
    EXPECT_TRUE(none.learners.isEmpty());
    const std::shared_ptr<backend::BackendClient> nobody = signedOutClient();
    // Being signed out is a failure with a message, which keeps it apart from the empty answer
    // just checked.
    EXPECT_EQ(failureOf(ReportService(*nobody).termLearners(std::nullopt, QDate(2026, 10, 1))),
              QStringLiteral("Please sign in."));
}

} // namespace
} // namespace velmora::test
