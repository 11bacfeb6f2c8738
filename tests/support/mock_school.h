#pragma once

#include "tests/support/school_fixture.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace velmora::test {

// A school set up for Basic 9 mocks, made directly in the database: the current year
// "2026/2027", the class Basic 9 offering Mathematics and English Language, the learners
// "Abena Mɛnsah", "Ŋkansa Yaw" and "Ɔsei Kwame" enrolled in it (the register's order), and a
// teacher who teaches Basic 9 Mathematics only.
struct MockSchool {
    TestSchool school;
    StaffAccount teacher;
    QString yearId;
    QString basic9;
    QString mathematics;
    QString english;
    QStringList learnerIds; // in register order

    static MockSchool create(const QString& name = QStringLiteral("Mock School"));

    // A sitting created by the administrator through the backend, with Mathematics "Paper 1"
    // (out of 50, 40%) and "Paper 2" (out of 100, 60%) and English Language "Combined" (out of
    // 100, 100%); returns its id.
    QString createSitting(const QString& title, const QString& examDate) const;
    // The sitting record as the administrator reads it.
    QJsonObject record(const QString& sittingId) const;
    // Saves one paper's marks as the administrator: scores in register order, "" for none.
    void saveMarks(const QString& sittingId, const QString& paperTitle,
                   const QStringList& scores) const;
    void publish(const QString& sittingId) const;
};

} // namespace velmora::test
