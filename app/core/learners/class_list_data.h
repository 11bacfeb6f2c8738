#pragma once

#include <QDate>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <utility>

namespace velmora::app::learners {

// What the class learners page read for one export of its class list.
struct ClassListSnapshot {
    QJsonArray learners; // rows as the class-learner procedure returns them
    QString schoolName;
    QString className; // "Class" when the class has none
    QString academicYearName;
    QString classTeacherName;
};

// One learner as the export prints it.
struct ClassListRow {
    QString id;
    QString studentCode;
    QString fullName;    // the recorded name, trimmed
    QString displayName; // the name printed
    QString gender;      // "Male", "Female" or "Unspecified"
    QJsonValue dateOfBirth;
};

// Labelled groups of rows, in print order.
using ClassListGroups = QList<std::pair<QString, QList<ClassListRow>>>;

// Checking, filtering, naming, sorting and grouping the learners of a class list. Every refusal
// is a FormatError carrying the sentence the user reads.
class ClassListData {
public:
    ClassListData() = delete;

    // genderFilter: "all", "Male", "Female" or "Unspecified". displayNames: names the user chose
    // for this export, by learner id. Sorted by display name ignoring case, then student code.
    static QList<ClassListRow> prepare(const QJsonArray& learners, const QString& genderFilter,
                                       bool surnameFirst,
                                       const QMap<QString, QString>& displayNames = {});
    // "Kofi Mensah Boateng" gives "Boateng Kofi Mensah"; fewer than two words stay as they are.
    static QString surnameFirst(const QString& name);
    // One "Learners" group, or "Girls", "Boys" and "Unspecified" (only those with rows).
    static ClassListGroups groups(const QList<ClassListRow>& rows, bool separate);
    // The calendar day of a "yyyy-MM-dd" text or of a timestamp's date part; none when blank.
    static std::optional<QDate> birthDate(const QJsonValue& value);
};

} // namespace velmora::app::learners
