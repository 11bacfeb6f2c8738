#pragma once

#include "tests/support/page_session.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace velmora::test {

// A school with seven Basic 8 learners of the current year and an election of their own; each
// position has one candidate, the learner of the same number (position 1 has Learner 1 and
// Learner 7).
struct ElectionSchool {
    SchoolWithStaff staff;
    QString year;
    QStringList learners; // ids
    QStringList names;
    QString election;

    // With an election of that title, or none when the title is empty; the learners are named
    // names, in order, where given (seven of them).
    static ElectionSchool create(const QString& title, const QStringList& names = {});
    // Candidates for every position but the first (the learner of the same number), through the
    // service.
    void addCandidatesFromSecondPosition() const;
    // Adds the candidates to positions without any, opens voting and issues every code; answers
    // the issued codes.
    QList<QJsonObject> openWithCodes() const;
    QString prepareStation() const;
    // Closes voting.
    void close() const;
};

} // namespace velmora::test
