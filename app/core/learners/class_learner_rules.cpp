/*
 * Decides what a class teacher may edit and builds the short texts shown for a class, a learner, a
 * failed save and an exported file. Each function works from its arguments alone and keeps no
 * state, so the calls can come in any order.
 */
#include "app/core/learners/class_learner_rules.h"

#include <QDate>
#include <QJsonValue>

namespace velmora::app::learners::class_learners {

namespace {

QString embedded(const QJsonObject& row, const char* table, const char* field) {
    return row.value(QLatin1String(table)).toObject().value(QLatin1String(field)).toString();
}

} // namespace

bool canEditLearners(const QJsonObject& assignment) {
    const QJsonValue mayRegister = assignment.value(QLatin1String("can_register_learners"));
    const QJsonValue current = assignment.value(QLatin1String("academic_years"))
                                   .toObject()
                                   .value(QLatin1String("is_current"));
    // A missing key gives an undefined value, and neither that nor 1 or "true" passes isBool, so
    // only two real JSON trues allow editing.
    return mayRegister.isBool() && mayRegister.toBool() && current.isBool() && current.toBool();
}

QString assignmentLabel(const QJsonObject& assignment) {
    return embedded(assignment, "classes", "name") + QStringLiteral(" — ") +
           embedded(assignment, "academic_years", "name");
}

QString learnerSubtitle(const QJsonObject& learner) {
    const QJsonValue gender = learner.value(QLatin1String("gender"));
    const QString shown =
        gender.isString() ? gender.toString() : QStringLiteral("Gender not specified");
    return learner.value(QLatin1String("student_code")).toString() + QStringLiteral(" • ") + shown;
}

bool isValidPastDate(const QString& text, const QDateTime& now) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return true;
    const QDate day = QDate::fromString(trimmed, Qt::ISODate);
    // Writing the day back must give the same text, so a date followed by a time fails even where
    // the parser reads its first part. "2023-02-29" is no real day and fails; the day of `now`
    // itself passes.
    return day.isValid() && day.toString(Qt::ISODate) == trimmed && day.year() >= 1900 &&
           day <= now.date();
}

QString editorFailure(bool detailsSaved, const QString& message) {
    const QString saved =
        detailsSaved
            ? QStringLiteral("Learner details saved. You can retry the photo without creating "
                             "another learner. ")
            : QString();
    return (saved + QLatin1Char(' ') + message).trimmed();
}

QString exportFileName(const QString& className, const QString& format) {
    QString safe = className;
    for (QChar& c : safe) {
        const ushort u = c.unicode();
        const bool kept = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                          (u >= '0' && u <= '9') || u == '_' || u == '-';
        // Replaced one UTF-16 unit at a time, so the length stays the same: "Form 1/é" becomes
        // "Form_1__".
        if (!kept)
            c = QLatin1Char('_');
    }
    return QStringLiteral("Velmora_") + safe + QStringLiteral("_Learners.") + format;
}

} // namespace velmora::app::learners::class_learners
