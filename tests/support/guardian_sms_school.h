#pragma once

#include "tests/support/school_fixture.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora::test {

// A school with a current year and one Basic 7 class whose learners each have a guardian and a
// guardian's number, for the guardian SMS pages.
struct GuardianSmsSchool {
    struct Learner {
        QString name;
        QString guardian;
        QString phone;
    };

    TestSchool school;
    QString year;
    QString basic7;

    static GuardianSmsSchool create(const QString& name, const QList<Learner>& learners);
    // Ama and Kofi Boateng on their guardian's number 0244000001, Esi Owusu on 0244000002.
    static QList<Learner> siblingsOnOneNumber();
    // The guardian withdraws SMS permission through this learner's contact.
    void withdrawThrough(const QString& learner) const;
    // The guardian's written permission is recorded through this learner's contact.
    void recordThrough(const QString& learner) const;
    void changeNumber(const QString& learner, const QString& phone) const;
    // Each learner's Guardian Contacts permission as stored, by name: "Ama Boateng: withdrawn",
    // "... : recorded (written)", "... : not recorded".
    QStringList contactsShown() const;
    // An active guardian portal account on phone (none when empty), agreeing to SMS or not,
    // linked to the learner; its e-mail address.
    QString addAccount(const QString& learner, const QString& phone, bool agreesToSms) const;
};

} // namespace velmora::test
