/*
 * Builds a school with an election in the test backend and moves that election through its stages
 * for the tests. ElectionSchool::create stores the year, the class, the learners and the
 * election's id, and the other methods act on that id through an ElectionService on the
 * administrator's client, waiting for each step with runTask. Learners are matched to positions by
 * index, so their order matters. Candidates a test places itself must come before openWithCodes,
 * which fills the vacant positions and then opens the election.
 */
#include "tests/app/features/elections/election_fixture.h"

#include "app/core/elections/election_records.h"
#include "app/core/elections/election_service.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>

namespace velmora::test {

using app::elections::electionRows;
using app::elections::ElectionService;

// An empty title creates no election and leaves its id empty, so the methods that act on one are
// not for such a school. An empty list of names brings in the seven below.
ElectionSchool ElectionSchool::create(const QString& title, const QStringList& given) {
    ElectionSchool made{
        SchoolWithStaff::create(QStringLiteral("Hill View Basic School")), {}, {}, {}, {}};
    const TestSchool& school = made.staff.school;
    made.year = school.addYear(QStringLiteral("2026/2027"));
    TestBackend::get().sql(
        "UPDATE public.academic_years SET is_current = true WHERE id = $1::uuid RETURNING id",
        {made.year});
    const QString basic8 = school.addClass(QStringLiteral("Basic 8"), 8);
    // Seven, because openWithCodes takes the learner at index 6 as the second candidate of a
    // vacant first position; a shorter list given by a test does not reach that far. Some names
    // hold letters outside ASCII.
    const QStringList names =
        !given.isEmpty()
            ? given
            : QStringList{QStringLiteral("Ɔsei Kwame"),    QStringLiteral("Ŋkansa Ɛfua"),
                          QStringLiteral("Ama Mɛnsah"),    QStringLiteral("Kofi Boateng"),
                          QStringLiteral("Yaa Asantewaa"), QStringLiteral("Kwesi Arthur"),
                          QStringLiteral("Abena Dede")};
    for (const QString& name : names) {
        const QString id = school.addStudent(name);
        TestBackend::get().sql(
            "INSERT INTO public.student_enrolments (school_id, student_id, class_id, "
            "academic_year_id) VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid) RETURNING id",
            {school.id, id, basic8, made.year});
        // Appended in the order of the names, so learners[i] is the id of names[i].
        made.learners.append(id);
    }
    made.names = names;
    if (!title.isEmpty()) {
        ElectionService admin{*school.admin.client};
        made.election = runTask(admin.create(made.year, title));
    }
    return made;
}

QList<QJsonObject> ElectionSchool::openWithCodes() const {
    ElectionService admin{*staff.school.admin.client};
    const QList<QJsonObject> positions =
        electionRows(runTask(admin.detail(election)).value("positions"));
    for (qsizetype i = 0; i < positions.size(); ++i) {
        // Positions that already have a candidate are left as they are, so a test's own choice
        // survives the opening.
        if (!positions[i]["candidates"].toArray().isEmpty())
            continue;
        runTask(admin.saveLinkedCandidate(std::nullopt, election, std::nullopt,
                                          positions[i]["id"].toString(), learners[i]));
        // A vacant first position gets two candidates, learners 0 and 6, and so a contest. Another
        // vacant position i gets learner i alone, which needs at least i + 1 learners.
        if (i == 0)
            runTask(admin.saveLinkedCandidate(std::nullopt, election, std::nullopt,
                                              positions[0]["id"].toString(), learners[6]));
    }
    // The election is opened before the codes are issued, and what issue returns goes to the
    // caller as it is.
    runTask(admin.state(election, QStringLiteral("open")));
    return runTask(admin.issue(election, std::nullopt));
}

void ElectionSchool::addCandidatesFromSecondPosition() const {
    ElectionService admin{*staff.school.admin.client};
    const QList<QJsonObject> positions =
        electionRows(runTask(admin.detail(election)).value("positions"));
    // Starts at 1 and leaves the first position to the test. Unlike openWithCodes it does not look
    // for candidates already there.
    for (qsizetype i = 1; i < positions.size(); ++i)
        runTask(admin.saveLinkedCandidate(std::nullopt, election, std::nullopt,
                                          positions[i]["id"].toString(), learners[i]));
}

QString ElectionSchool::prepareStation() const {
    ElectionService admin{*staff.school.admin.client};
    return runTask(admin.prepareStation(election));
}

void ElectionSchool::close() const {
    ElectionService admin{*staff.school.admin.client};
    runTask(admin.state(election, QStringLiteral("close")));
}

} // namespace velmora::test
