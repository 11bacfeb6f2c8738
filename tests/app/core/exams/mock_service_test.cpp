// MockService against the local backend: setting up a sitting, who enters which marks, the
// revision guard, index numbers, publication and progress across published sittings.
#include "app/core/common/friendly_error.h"
#include "app/core/exams/mock_data.h"
#include "app/core/exams/mock_service.h"
#include "platform/backend/backend_client.h"
#include "tests/support/mock_school.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::FriendlyError;
using app::exams::MockData;
using app::exams::MockService;

// The sentence a call is refused with as the user reads it; empty when it succeeds.
template <typename T> QString shownFailureOf(QCoro::Task<T> task) {
    // The task is run to its end here, and an exception thrown inside it surfaces from runTask().
    // Success gives an empty string, so a call that should have been refused but went through
    // fails the comparison with the expected sentence.
    try {
        runTask(std::move(task));
    } catch (const std::exception& error) {
        return FriendlyError::message(error);
    }
    return {};
}

// Takes one key from each row, in row order. Where display() answers with its placeholder for a
// missing value, the raw string is taken instead, so names and titles come through as text and a
// null becomes an empty string.
QStringList field(const QList<QJsonObject>& rows, const QString& key) {
    QStringList values;
    for (const QJsonObject& row : rows)
        values.append(MockData::display(row.value(key)) == MockData::missing
                          ? row.value(key).toString()
                          : MockData::display(row.value(key)));
    return values;
}

// The first paper with this title wins. An unknown title gives an empty id, which matters for a
// teacher's register: it lists fewer papers than the administrator's.
QString paperId(const QJsonObject& record, const QString& title) {
    for (const QJsonObject& paper : MockData::rows(record.value(QStringLiteral("papers")))) {
        if (paper.value(QStringLiteral("title")).toString() == title)
            return paper.value(QStringLiteral("id")).toString();
    }
    return {};
}

// Pairs learners and scores by position, so scores needs at least as many entries as learners. A
// null score is sent as null and asks for that learner's mark to be left blank or removed.
QJsonObject marks(const QString& paper, const QStringList& learners,
                  const QList<QJsonValue>& scores) {
    QJsonArray rows;
    for (qsizetype i = 0; i < learners.size(); ++i)
        rows.append(QJsonObject{{QStringLiteral("student_id"), learners.at(i)},
                                {QStringLiteral("score"), scores.at(i)}});
    return {{QStringLiteral("paper_id"), paper}, {QStringLiteral("rows"), rows}};
}

// A record without a revision reads as 0 here.
int revisionOf(const QJsonObject& record) {
    return record.value(QStringLiteral("revision")).toInt();
}

// The subject name is the same filler for each paper; the tests tell subjects apart by subject_id.
QJsonObject paperConfig(const QString& subject, const QString& title, double max, double weight) {
    return {{QStringLiteral("subject_id"), subject},
            {QStringLiteral("subject_name"), QStringLiteral("Subject")},
            {QStringLiteral("title"), title},
            {QStringLiteral("max_score"), max},
            {QStringLiteral("weight_percent"), weight}};
}

// One minimum per grade from Grade 1 to Grade 9, strictly falling and ending at 0, which satisfies
// the order rule that the rising minima case below breaks.
const QList<double> kMinima{80, 70, 60, 55, 50, 45, 40, 35, 0};

TEST(MockServiceTest, AdministratorsCreateSittingsThatTheBackendChecksAgain) {
    // Each test sets up a school of its own, so sittings made by one do not show up in the counts
    // of another.
    const MockSchool hill = MockSchool::create(QStringLiteral("Hill Mock School"));
    MockService admin(*hill.school.admin.client);
    const QJsonObject catalogue = runTask(admin.catalogue());
    EXPECT_TRUE(catalogue.value(QStringLiteral("is_admin")).toBool());
    EXPECT_EQ(field(MockData::rows(catalogue[QStringLiteral("classes")]), QStringLiteral("name")),
              QStringList{QStringLiteral("Basic 9")});
    EXPECT_EQ(field(MockData::rows(catalogue[QStringLiteral("subjects")]), QStringLiteral("name")),
              (QStringList{QStringLiteral("English Language"), QStringLiteral("Mathematics")}));

    // One paper that carries the full 100% of its subject, the smallest set that meets the weight
    // rule.
    const QJsonArray combined{paperConfig(hill.mathematics, QStringLiteral("Combined"), 100, 100)};
    // The ids of this second school really exist, so a refusal shows that the backend checks which
    // school they belong to and not merely whether they are known.
    const MockSchool other = MockSchool::create(QStringLiteral("Other Mock School"));
    // Each case departs from the accepted call further down in one argument, so the sentence that
    // comes back can be traced to that argument.
    const struct {
        const char* name;
        QString classId;
        QString yearId;
        QJsonArray papers;
        QList<double> minima;
        QString refusal;
    } refused[]{
        {"another school's class", other.basic9, hill.yearId, combined, kMinima,
         QStringLiteral("Choose an active Basic 9 class of your school.")},
        {"another school's year", hill.basic9, other.yearId, combined, kMinima,
         QStringLiteral("Choose an academic year of your school.")},
        {"weights short of 100",
         hill.basic9,
         hill.yearId,
         {paperConfig(hill.mathematics, QStringLiteral("Paper 1"), 50, 60)},
         kMinima,
         QStringLiteral("Paper weights for each subject must add to 100%.")},
        {"a subject the class does not offer",
         hill.basic9,
         hill.yearId,
         {paperConfig(other.mathematics, QStringLiteral("Combined"), 100, 100)},
         kMinima,
         QStringLiteral("Choose a subject offered in this class for every paper.")},
        {"rising minima",
         hill.basic9,
         hill.yearId,
         combined,
         {80, 85, 60, 55, 50, 45, 40, 35, 0},
         QStringLiteral("Grade minima must decrease from Grade 1 to Grade 9.")},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(shownFailureOf(admin.create(c.classId, c.yearId, QStringLiteral("Mock 1"),
                                              QStringLiteral("2026-11-02"), c.papers, c.minima)),
                  c.refusal)
            << c.name;
    }

    // The title goes in with spaces around it and is read back below as Mock 1, so it is trimmed
    // on the way.
    const QJsonObject created =
        runTask(admin.create(hill.basic9, hill.yearId, QStringLiteral("  Mock 1 "),
                             QStringLiteral("2026-11-02"), combined, kMinima));
    const QString sittingId = created.value(QStringLiteral("id")).toString();
    // The register is read by this id next, so the test ends here without one.
    ASSERT_FALSE(sittingId.isEmpty());
    const QJsonObject record = runTask(admin.sittingRegister(sittingId));
    EXPECT_EQ(record.value(QStringLiteral("title")).toString(), QStringLiteral("Mock 1"));
    EXPECT_EQ(record.value(QStringLiteral("status")).toString(), QStringLiteral("draft"));
    // The register lists learners in this fixed order; the letters Ŋ and Ɔ come after the plain
    // Latin A.
    EXPECT_EQ(
        field(MockData::rows(record[QStringLiteral("learners")]), QStringLiteral("full_name")),
        (QStringList{QStringLiteral("Abena Mɛnsah"), QStringLiteral("Ŋkansa Yaw"),
                     QStringLiteral("Ɔsei Kwame")}));
    const QJsonArray sittings =
        runTask(admin.catalogue()).value(QStringLiteral("sittings")).toArray();
    // One sitting in the catalogue also shows that the five refused calls left nothing behind.
    ASSERT_EQ(sittings.size(), 1);
    EXPECT_EQ(sittings.first()[QStringLiteral("exam_date")].toString(),
              QStringLiteral("2026-11-02"));

    // The teacher can read the catalogue, but it reports is_admin as false, and creating is
    // refused even though the arguments are the ones that worked for the administrator.
    MockService teacher(*hill.teacher.client);
    EXPECT_FALSE(runTask(teacher.catalogue()).value(QStringLiteral("is_admin")).toBool());
    EXPECT_EQ(shownFailureOf(teacher.create(hill.basic9, hill.yearId, QStringLiteral("Mock 2"),
                                            QStringLiteral("2026-11-03"), combined, kMinima)),
              QStringLiteral("Only a school administrator can create a mock sitting."));
}

TEST(MockServiceTest, MarksAreSavedAgainstTheRevisionLastRead) {
    const MockSchool hill = MockSchool::create(QStringLiteral("Revision Mock School"));
    const QString sittingId =
        hill.createSitting(QStringLiteral("Mock 1"), QStringLiteral("2026-11-02"));
    MockService admin(*hill.school.admin.client);
    const QJsonObject record = runTask(admin.sittingRegister(sittingId));
    const QJsonObject results = runTask(admin.results(sittingId));
    // The register and the results are separate calls; both must report the same revision, or a
    // save based on one could be refused because of the other.
    EXPECT_EQ(results[QStringLiteral("sitting")][QStringLiteral("revision")],
              record.value(QStringLiteral("revision")));
    const QString english = paperId(record, QStringLiteral("Combined"));

    // Three scores go in, but the null stores nothing, so two marks are left. The revision rises
    // by one for the whole save, not by one for each mark.
    const QJsonObject saved = runTask(admin.save(
        sittingId, QStringLiteral("save_marks"),
        marks(english, hill.learnerIds, {72.5, 0, QJsonValue::Null}), revisionOf(record)));
    EXPECT_EQ(revisionOf(saved), revisionOf(record) + 1);
    EXPECT_EQ(MockData::rows(saved[QStringLiteral("marks")]).size(), 2);

    // A second window still holding the first revision is refused and changes nothing.
    EXPECT_EQ(
        shownFailureOf(admin.save(sittingId, QStringLiteral("save_marks"),
                                  marks(english, hill.learnerIds, {1, 1, 1}), revisionOf(record))),
        QStringLiteral("This sitting changed. Reload it and try again."));

    // A blank score removes a stored mark; a zero is a mark.
    const QJsonObject cleared =
        runTask(admin.save(sittingId, QStringLiteral("save_marks"),
                           marks(english, hill.learnerIds, {QJsonValue::Null, 0, QJsonValue::Null}),
                           revisionOf(saved)));
    // Sent with the revision of the first save, this call removes the 72.5 of the first learner
    // and keeps the second learner's 0, so one mark is left.
    const QList<QJsonObject> left = MockData::rows(cleared[QStringLiteral("marks")]);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first()[QStringLiteral("student_id")].toString(), hill.learnerIds.at(1));
    EXPECT_EQ(MockData::display(left.first()[QStringLiteral("raw_score")]), QStringLiteral("0"));

    // The current revision is passed, so the refusal is about the mark: 100.5 is above the paper's
    // maximum of 100.
    EXPECT_EQ(shownFailureOf(admin.save(sittingId, QStringLiteral("save_marks"),
                                        marks(english, hill.learnerIds, {100.5, 1, 1}),
                                        revisionOf(cleared))),
              QStringLiteral("Enter a mark from 0 to 100, with at most two decimals."));
}

TEST(MockServiceTest, TeachersEnterMarksForTheirOwnSubjectsOnly) {
    const MockSchool hill = MockSchool::create(QStringLiteral("Teacher Mock School"));
    const QString sittingId =
        hill.createSitting(QStringLiteral("Mock 1"), QStringLiteral("2026-11-02"));
    // The full record is needed for the id of the Combined paper. The teacher's own register does
    // not list it, and paperId() would return an empty id from there.
    const QJsonObject full = hill.record(sittingId);
    MockService teacher(*hill.teacher.client);
    const QJsonObject record = runTask(teacher.sittingRegister(sittingId));
    EXPECT_FALSE(record.value(QStringLiteral("is_admin")).toBool());
    // The two Mathematics papers are what the register shows this teacher; the Combined paper of
    // the other subject is left out.
    EXPECT_EQ(field(MockData::rows(record[QStringLiteral("papers")]), QStringLiteral("title")),
              (QStringList{QStringLiteral("Paper 1"), QStringLiteral("Paper 2")}));

    // The half mark 25.5 is accepted, and so is 50, which is the maximum of Paper 1.
    const QJsonObject saved = runTask(teacher.save(
        sittingId, QStringLiteral("save_marks"),
        marks(paperId(record, QStringLiteral("Paper 1")), hill.learnerIds, {40, 25.5, 50}),
        revisionOf(record)));
    EXPECT_EQ(MockData::rows(saved[QStringLiteral("marks")]).size(), 3);
    // The paper id is real and the revision is the current one, so what remains to be refused is
    // the teacher's right to this paper.
    EXPECT_EQ(shownFailureOf(teacher.save(
                  sittingId, QStringLiteral("save_marks"),
                  marks(paperId(full, QStringLiteral("Combined")), hill.learnerIds, {1, 1, 1}),
                  revisionOf(saved))),
              QStringLiteral(
                  "Only the subject teacher or an administrator can enter marks for this paper."));
    EXPECT_EQ(
        shownFailureOf(teacher.save(sittingId, QStringLiteral("publish"),
                                    {{QStringLiteral("reason"), QString()}}, revisionOf(saved))),
        QStringLiteral("Only a school administrator can publish or reopen a mock sitting."));
    // The list is empty, so there is nothing wrong with the numbers themselves: the refusal comes
    // from the role.
    EXPECT_EQ(shownFailureOf(teacher.assignIndexNumbers(sittingId, {})),
              QStringLiteral("Only a school administrator can assign mock index numbers."));

    // The teacher's results hold Mathematics only.
    const QJsonObject results = runTask(teacher.results(sittingId));
    // Three rows for three learners: the two Mathematics papers are combined into one row per
    // learner, and the row is there although Paper 2 has no marks yet.
    const QList<QJsonObject> rows = MockData::rows(results[QStringLiteral("results")]);
    ASSERT_EQ(rows.size(), 3);
    for (const QJsonObject& row : rows)
        EXPECT_EQ(row[QStringLiteral("subject_name")].toString(), QStringLiteral("Mathematics"));
}

// Pairs learners and numbers by position, as marks() does with scores; numbers must be at least as
// long as learners.
QJsonArray indexRows(const QStringList& learners, const QStringList& numbers) {
    QJsonArray rows;
    for (qsizetype i = 0; i < learners.size(); ++i)
        rows.append(QJsonObject{{QStringLiteral("student_id"), learners.at(i)},
                                {QStringLiteral("index_number"), numbers.at(i)}});
    return rows;
}

TEST(MockServiceTest, IndexNumbersAreUniqueInTheSittingIgnoringCase) {
    const MockSchool hill = MockSchool::create(QStringLiteral("Index Mock School"));
    const QString sittingId =
        hill.createSitting(QStringLiteral("Mock 1"), QStringLiteral("2026-11-02"));
    MockService admin(*hill.school.admin.client);
    // The first two numbers differ just in the case of the letter b and still count as the same
    // number.
    EXPECT_EQ(
        shownFailureOf(admin.assignIndexNumbers(
            sittingId, indexRows(hill.learnerIds, {QStringLiteral("b9-01"), QStringLiteral("B9-01"),
                                                   QStringLiteral("B9-03")}))),
        QStringLiteral("Index numbers must be unique in this sitting."));
    // Read after the refused call, so the comparison at the end measures the accepted assignment
    // alone.
    const int before = revisionOf(hill.record(sittingId));
    runTask(admin.assignIndexNumbers(
        sittingId, indexRows(hill.learnerIds, {QStringLiteral("B9-01"), QStringLiteral("B9-02"),
                                               QStringLiteral("b9-03")})));
    const QJsonObject record = runTask(admin.sittingRegister(sittingId));
    // The third number comes back as b9-03: case is ignored when numbers are compared but kept
    // when they are stored.
    EXPECT_EQ(
        field(MockData::rows(record[QStringLiteral("learners")]), QStringLiteral("index_number")),
        (QStringList{QStringLiteral("B9-01"), QStringLiteral("B9-02"), QStringLiteral("b9-03")}));
    // Assigning index numbers moves the revision too, so a window opened before it can no longer
    // save marks with the old one. The test asks for a rise, not for a certain step.
    EXPECT_GT(revisionOf(record), before);
}

TEST(MockServiceTest, PublishedSittingsAreComparedInProgressUntilReopened) {
    const MockSchool hill = MockSchool::create(QStringLiteral("Progress Mock School"));
    const QString first =
        hill.createSitting(QStringLiteral("Mock 1"), QStringLiteral("2026-10-05"));
    const QString second =
        hill.createSitting(QStringLiteral("Mock 2"), QStringLiteral("2026-11-02"));
    // The two sittings differ in the first learner's Mathematics marks alone, 25 and 25 against 50
    // and 50, so the movement checked below comes from those marks.
    for (const QString& sitting : {first, second}) {
        const QString extra = sitting == first ? QStringLiteral("25") : QStringLiteral("50");
        hill.saveMarks(sitting, QStringLiteral("Paper 1"),
                       {extra, QStringLiteral("50"), QStringLiteral("0")});
        hill.saveMarks(sitting, QStringLiteral("Paper 2"),
                       {extra, QStringLiteral("100"), QStringLiteral("0")});
        hill.saveMarks(sitting, QStringLiteral("Combined"),
                       {QStringLiteral("60"), QStringLiteral("70"), QStringLiteral("80")});
    }
    MockService admin(*hill.school.admin.client);
    // Read after the marks are saved, because saving moves the revision and the calls below must
    // carry the latest one.
    const QJsonObject draft = runTask(admin.sittingRegister(first));
    EXPECT_EQ(shownFailureOf(admin.save(first, QStringLiteral("reopen"),
                                        {{QStringLiteral("reason"), QStringLiteral("Typo fix")}},
                                        revisionOf(draft))),
              QStringLiteral("Only a published sitting can be reopened."));
    // The refused reopen changed nothing, so the draft's revision is still good here. Publishing
    // accepts an empty reason, unlike reopening.
    const QJsonObject published =
        runTask(admin.save(first, QStringLiteral("publish"),
                           {{QStringLiteral("reason"), QString()}}, revisionOf(draft)));
    EXPECT_EQ(published[QStringLiteral("status")].toString(), QStringLiteral("published"));
    hill.publish(second);

    // Both sittings are published by now, and the one with the earlier exam date comes first.
    const QJsonArray entries = runTask(admin.progress(hill.basic9, hill.yearId));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0)[QStringLiteral("sitting")][QStringLiteral("title")].toString(),
              QStringLiteral("Mock 1"));
    // Looks for the row that matches both the first learner and Mathematics. Without such a row it
    // returns a null value, which would fail the comparisons with 35 and 70.
    const auto mathematicsOfAbena = [&](const QJsonValue& entry) {
        for (const QJsonObject& row : MockData::rows(entry[QStringLiteral("results")])) {
            if (row[QStringLiteral("student_id")].toString() == hill.learnerIds.first() &&
                row[QStringLiteral("subject_name")].toString() == QStringLiteral("Mathematics"))
                return row[QStringLiteral("percentage")];
        }
        return QJsonValue();
    };
    // Paper 1 of 50 weighs 40%, Paper 2 of 100 weighs 60%: 25/50 and 25/100 give 35.
    EXPECT_EQ(MockData::display(mathematicsOfAbena(entries.at(0))), QStringLiteral("35"));
    // 50 of 50 on Paper 1 gives 40 and 50 of 100 on Paper 2 gives 30, together 70.
    EXPECT_EQ(MockData::display(mathematicsOfAbena(entries.at(1))), QStringLiteral("70"));
    // The movement is the later percentage minus the earlier, 70 - 35, given in percentage points
    // with its sign.
    EXPECT_EQ(
        MockData::movement(mathematicsOfAbena(entries.at(0)), mathematicsOfAbena(entries.at(1))),
        QStringLiteral("+35 percentage points"));

    // Publication came after the last read of the register, so the revision is fetched again
    // before reopening.
    const QJsonObject current = runTask(admin.sittingRegister(first));
    // Two spaces do not count as a reason: with white space left out, the text falls short of 5
    // characters.
    EXPECT_EQ(shownFailureOf(admin.save(first, QStringLiteral("reopen"),
                                        {{QStringLiteral("reason"), QStringLiteral("  ")}},
                                        revisionOf(current))),
              QStringLiteral("Give a reason of 5 to 500 characters."));
    // The same revision as in the refused call is still accepted, since a refusal does not move
    // it.
    const QJsonObject reopened = runTask(admin.save(
        first, QStringLiteral("reopen"),
        {{QStringLiteral("reason"), QStringLiteral("Paper 2 remarked")}}, revisionOf(current)));
    EXPECT_EQ(reopened[QStringLiteral("status")].toString(), QStringLiteral("draft"));
    // The reopened sitting is a draft again and drops out of progress; the second one, still
    // published, is the entry that remains.
    EXPECT_EQ(runTask(admin.progress(hill.basic9, hill.yearId)).size(), 1);
}

} // namespace
} // namespace velmora::test
