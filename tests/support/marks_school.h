#pragma once

#include "tests/support/school_fixture.h"

#include <QString>
#include <QStringList>

namespace velmora::test {

// A school ready for mark entry, made directly in the database: a year with two terms, a class of
// level 7 with Mathematics active, a teacher assigned to that class and subject, and the learners
// enrolled in the class. Its standard scheme marks a class score out of 30 (weight 30) and an
// examination out of 70 (weight 70).
struct MarksSchool {
    TestSchool school;
    StaffAccount teacher;
    QString yearId;
    QString termId;
    QString secondTermId;
    QString classId;
    QString subjectId;
    QString assignmentId;
    QString schemeId;
    QString classScoreId;
    QString examId;
    QStringList learnerIds; // in the order of the names given

    static MarksSchool create(const QStringList& learners = {QStringLiteral("Ama Mensah"),
                                                             QStringLiteral("Kofi Boateng")},
                              const QString& name = QStringLiteral("Marks School"));

    // An open period of the term for the class's Mathematics on the standard scheme.
    QString addPeriod(const QString& termId) const;
    // A stored mark, as if saved earlier.
    void storeMark(const QString& periodId, const QString& learnerId, const QString& componentId,
                   const QString& rawScore) const;
    // The stored raw marks of the period as "learner id::component id" -> mark text.
    QMap<QString, QString> storedMarks(const QString& periodId) const;
    QString periodStatus(const QString& periodId) const;
};

} // namespace velmora::test
