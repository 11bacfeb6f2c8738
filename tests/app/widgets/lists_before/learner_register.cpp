// The page as it was before its list drew only the rows in sight, for tools/bench-lists to
// measure beside the page of today. Not built into the application.
#include "tests/app/widgets/lists_before/learner_register.h"

#include <QHash>
#include <QSet>

namespace velmora::app::before {

namespace {

// A missing key, or a value that is not a string, reads as an empty string, so the code below can
// treat empty as "no id" without a separate test.
QString text(const QJsonObject& row, const char* key) {
    return row.value(QLatin1String(key)).toString();
}

} // namespace

QString chooseYear(const QJsonArray& years, const QString& selected) {
    // The empty test keeps a row without an id, which also reads as empty, from matching when
    // nothing was chosen before.
    for (const QJsonValue& year : years)
        if (!selected.isEmpty() && text(year.toObject(), "id") == selected)
            return selected;
    // Where several years are flagged as current, the first in list order wins.
    for (const QJsonValue& year : years)
        if (year.toObject().value(QLatin1String("is_current")).toBool())
            return text(year.toObject(), "id");
    return years.isEmpty() ? QString() : text(years.first().toObject(), "id");
}

// An empty id gives none even if some row lacks an id. A row that matches but has no name gives an
// empty string, not none, so the fallbacks in className and yearName do not replace it.
std::optional<QString> nameOfRow(const QJsonArray& rows, const QString& id) {
    for (const QJsonValue& row : rows)
        if (!id.isEmpty() && text(row.toObject(), "id") == id)
            return text(row.toObject(), "name");
    return std::nullopt;
}

// A null or a number counts as missing too. An empty string is still a string and is returned as
// it stands.
QString LearnerRegister::statusOf(const QJsonObject& learner) {
    const QJsonValue status = learner.value(QLatin1String("status"));
    return status.isString() ? status.toString() : QStringLiteral("active");
}

// The year is compared on each call, so the counts, filters and lookups built on this never mix
// one year's enrolments with another year's selection.
QJsonArray LearnerRegister::currentEnrolments() const {
    return enrolmentsYear == selectedYear ? enrolments : QJsonArray();
}

std::optional<QJsonObject> LearnerRegister::enrolmentFor(const QString& learnerId) const {
    for (const QJsonValue& row : currentEnrolments())
        if (text(row.toObject(), "student_id") == learnerId)
            return row.toObject();
    return std::nullopt;
}

// The filters combine: a learner must pass the search, the status and the class. The order of
// learners is kept.
QList<QJsonObject> LearnerRegister::visibleStudents() const {
    const QString search = searchText.trimmed().toLower();
    // Mapping learners to classes once makes the class filter a lookup per learner instead of a
    // scan of the enrolments.
    QHash<QString, QString> classOfLearner;
    for (const QJsonValue& row : currentEnrolments()) {
        const QString learner = text(row.toObject(), "student_id");
        // The first enrolment of a learner wins, as in enrolmentFor, so both give the same class
        // where a learner has two rows.
        if (!learner.isEmpty() && !classOfLearner.contains(learner))
            classOfLearner.insert(learner, text(row.toObject(), "class_id"));
    }
    QList<QJsonObject> visible;
    for (const QJsonValue& value : learners) {
        const QJsonObject learner = value.toObject();
        // The search matches anywhere in the name or the code: " Ann " becomes "ann" and finds
        // "Joanna".
        if (!search.isEmpty() && !text(learner, "full_name").toLower().contains(search) &&
            !text(learner, "student_code").toLower().contains(search))
            continue;
        if (statusFilter != QLatin1String("all") && statusOf(learner).toLower() != statusFilter)
            continue;
        // With a class chosen, a learner with no enrolment in the selected year is left out. An
        // empty filter lets such learners through.
        if (!classFilter.isEmpty()) {
            const auto found = classOfLearner.constFind(text(learner, "id"));
            if (found == classOfLearner.constEnd() || *found != classFilter)
                continue;
        }
        visible.append(learner);
    }
    return visible;
}

int LearnerRegister::activeCount() const {
    int count = 0;
    for (const QJsonValue& learner : learners)
        count += statusOf(learner.toObject()) == QLatin1String("active") ? 1 : 0;
    return count;
}

// This counts enrolment rows, not distinct learners.
int LearnerRegister::enrolledCount() const {
    return int(currentEnrolments().size());
}

// Works from the learners, not by subtracting counts, so enrolments of learners missing from the
// list do not lower it. With learners a, b, c and enrolments for a and x, the result is 2. While
// another year's enrolments are held, every learner counts.
int LearnerRegister::unassignedCount() const {
    QSet<QString> enrolled;
    for (const QJsonValue& row : currentEnrolments())
        enrolled.insert(text(row.toObject(), "student_id"));
    int count = 0;
    for (const QJsonValue& learner : learners)
        count += enrolled.contains(text(learner.toObject(), "id")) ? 0 : 1;
    return count;
}

bool LearnerRegister::filtersInUse() const {
    return !searchText.isEmpty() || !classFilter.isEmpty() || statusFilter != QLatin1String("all");
}

// An empty id means no enrolment, while an id that is not in the list of classes means the class
// cannot be named, so the two get different texts.
QString LearnerRegister::className(const QString& classId) const {
    if (classId.isEmpty())
        return QStringLiteral("Not enrolled");
    return nameOfRow(classes, classId).value_or(QStringLiteral("Class unavailable"));
}

QString LearnerRegister::yearName(const QString& yearId) const {
    return nameOfRow(years, yearId).value_or(QStringLiteral("this academic year"));
}

} // namespace velmora::app::before
