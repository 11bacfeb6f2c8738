#pragma once

#include "tests/support/school_fixture.h"

#include <QString>

namespace velmora::test {

// A school whose parent holds portal access, made directly in the database: Basic 4 in the
// current year 2026/2027 with Mathematics, a term around today, the learners Ama Mensah
// (approved total 74, published report) and Kofi Mensah (approved total 58, no report), and a
// parent account with an active guardian access linked to both.
struct PortalSchool {
    TestSchool school;
    QString term;
    QString ama;
    QString kofi;
    StaffAccount parent; // e-mail and password; not signed in
    QString access;

    static PortalSchool create(const QString& name);
    void link(const QString& learner) const;
    void unlink(const QString& learner) const;
};

} // namespace velmora::test
