#pragma once

#include "tests/support/school_fixture.h"

#include <QString>

namespace velmora::test {

// A school set up for examination papers, made directly in the database: the year "2026/2027"
// with "Term 1", the classes Basic 7 and Basic 8, the subject Mathematics, an assessment period
// of each class's Mathematics in Term 1, and a teacher who teaches Basic 7 Mathematics only.
struct ExamSchool {
    TestSchool school;
    StaffAccount teacher;
    QString yearId;
    QString termId;
    QString basic7;
    QString basic8;
    QString mathematics;
    QString basic7Period; // within the teacher's scope
    QString basic8Period; // outside it

    static ExamSchool create(const QString& name = QStringLiteral("Exam School"));

    // A Basic 7 Mathematics bank question; later ones are newer. optionsJson is a JSON list or
    // "null". Returns its id.
    QString addBankQuestion(const QString& text, bool approved = true,
                            const QString& type = QStringLiteral("short_answer"),
                            const QString& marks = QStringLiteral("2"),
                            const QString& optionsJson = QStringLiteral("null")) const;
};

} // namespace velmora::test
