#pragma once

#include "tests/support/school_fixture.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace velmora::test {

// A school ready for results, made directly in the database: the year 2026/2027 with Term 1,
// the class Basic 7 with Mathematics and Science, the learners given enrolled in it, a teacher of
// Basic 7 Mathematics, and an open period of each subject on the school's standard scheme
// (class score out of 30, examination out of 70).
struct ResultsSchool {
    TestSchool school;
    StaffAccount teacher;
    QString year;
    QString term;
    QString classId;
    QString mathematics;
    QString science;
    QString mathematicsPeriod;
    QString sciencePeriod;
    QStringList learners; // ids, in the order of the names given

    static ResultsSchool create(const QString& name, const QStringList& learnerNames);

    // Stores a learner's marks in a period; a missing mark is left out.
    void mark(const QString& period, int learner, std::optional<double> classScore,
              std::optional<double> exam) const;
    // Has the backend calculate the period's results, as its administrator.
    void calculate(const QString& period) const;
    // Sets a period's status as the mark entry would have left it ("submitted", ...).
    void setStatus(const QString& period, const QString& status) const;
    QString status(const QString& period) const;
    // An active guardian portal account that takes SMS at phone, linked to the learner.
    void addGuardian(int learner, const QString& phone) const;
    // Messages of the school in the SMS outbox, or of one request key.
    int outboxMessages(const QString& requestKey = {}) const;
};

} // namespace velmora::test
