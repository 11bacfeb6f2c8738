/*
 * Turns the loaded learner and enrolment arrays into lists that are quick to search, and answers
 * every later question from those. Learners and enrolments may arrive in either order, because
 * both setters finish by recounting how many learners have an enrolment. The enrolments carry the
 * year they were read for, and each use compares it with the selected year. Changing the year
 * therefore hides the held enrolments at once, until those of the new year are set.
 */
#include "app/core/learners/learner_register.h"

namespace velmora::app::learners {

namespace {

// A missing key, or a value that is not a string, reads as empty text, so a numeric id would come
// out empty.
QString text(const QJsonObject& row, const char* key) {
    return row.value(QLatin1String(key)).toString();
}

} // namespace

QString chooseYear(const QJsonArray& years, const QString& selected) {
    for (const QJsonValue& year : years)
        if (!selected.isEmpty() && text(year.toObject(), "id") == selected)
            return selected;
    for (const QJsonValue& year : years)
        if (year.toObject().value(QLatin1String("is_current")).toBool())
            return text(year.toObject(), "id");
    return years.isEmpty() ? QString() : text(years.first().toObject(), "id");
}

std::optional<QString> nameOfRow(const QJsonArray& rows, const QString& id) {
    // The empty id is refused before comparing, because a row without an id also reads as empty
    // text and would otherwise match.
    for (const QJsonValue& row : rows)
        if (!id.isEmpty() && text(row.toObject(), "id") == id)
            return text(row.toObject(), "name");
    return std::nullopt;
}

QString LearnerRegister::statusOf(const QJsonObject& learner) {
    const QJsonValue status = learner.value(QLatin1String("status"));
    return status.isString() ? status.toString() : QStringLiteral("active");
}

void LearnerRegister::setLearners(const QJsonArray& learners) {
    m_learners = learners;
    m_rows.clear();
    m_rows.reserve(learners.size());
    m_searched.clear();
    m_searched.reserve(learners.size());
    m_activeCount = 0;
    for (const QJsonValue& value : learners) {
        const QJsonObject learner = value.toObject();
        const QString status = statusOf(learner);
        m_rows.append(learner);
        // Appended in step with m_rows, since visibleStudents uses one index for both lists.
        m_searched.append({text(learner, "id"), text(learner, "full_name").toLower(),
                           text(learner, "student_code").toLower(), status.toLower()});
        m_activeCount += status == QLatin1String("active") ? 1 : 0;
    }
    countAssigned();
}

void LearnerRegister::countAssigned() {
    m_assignedCount = 0;
    // std::as_const keeps the loop from detaching the implicitly shared list.
    for (const Searched& learner : std::as_const(m_searched))
        m_assignedCount += m_enrolmentOf.contains(learner.id) ? 1 : 0;
}

void LearnerRegister::setEnrolments(const QJsonArray& enrolments, const QString& year) {
    m_enrolments = enrolments;
    m_enrolmentsYear = year;
    m_enrolmentOf.clear();
    for (const QJsonValue& value : enrolments) {
        const QJsonObject row = value.toObject();
        const QString learner = text(row, "student_id");
        // The first row of a learner wins. With rows ordered newest first, as classesOfLearners
        // asks for them, that is the latest enrolment.
        if (!m_enrolmentOf.contains(learner))
            m_enrolmentOf.insert(learner, row);
    }
    countAssigned();
}

QJsonArray LearnerRegister::currentEnrolments() const {
    return enrolmentsHeld() ? m_enrolments : QJsonArray();
}

std::optional<QJsonObject> LearnerRegister::enrolmentFor(const QString& learnerId) const {
    const auto found = m_enrolmentOf.constFind(learnerId);
    if (!enrolmentsHeld() || found == m_enrolmentOf.constEnd())
        return std::nullopt;
    return *found;
}

// A learner must pass all the filters in use. The class test comes last because it needs a hash
// lookup and a copied row, which learners already ruled out by text or status are spared.
QList<QJsonObject> LearnerRegister::visibleStudents() const {
    const QString search = searchText.trimmed().toLower();
    const bool anyStatus = statusFilter == QLatin1String("all");
    QList<QJsonObject> visible;
    for (qsizetype index = 0; index < m_searched.size(); ++index) {
        const Searched& learner = m_searched.at(index);
        if (!search.isEmpty() && !learner.name.contains(search) && !learner.code.contains(search))
            continue;
        if (!anyStatus && learner.status != statusFilter)
            continue;
        // While another year's enrolments are held, enrolmentFor finds nothing, so a class filter
        // leaves the list empty.
        if (!classFilter.isEmpty()) {
            const std::optional<QJsonObject> enrolment = enrolmentFor(learner.id);
            if (!enrolment || text(*enrolment, "class_id") != classFilter)
                continue;
        }
        visible.append(m_rows.at(index));
    }
    return visible;
}

int LearnerRegister::activeCount() const {
    return m_activeCount;
}

int LearnerRegister::enrolledCount() const {
    return int(currentEnrolments().size());
}

// Of 30 learners with 25 enrolled this gives 5; while the selected year's enrolments are not held
// it gives 30.
int LearnerRegister::unassignedCount() const {
    return int(m_searched.size()) - (enrolmentsHeld() ? m_assignedCount : 0);
}

bool LearnerRegister::filtersInUse() const {
    return !searchText.isEmpty() || !classFilter.isEmpty() || statusFilter != QLatin1String("all");
}

QString LearnerRegister::className(const QString& classId) const {
    if (classId.isEmpty())
        return QStringLiteral("Not enrolled");
    // The fallback covers an id that is not in the list; a row found without a name gives empty
    // text instead.
    return nameOfRow(classes, classId).value_or(QStringLiteral("Class unavailable"));
}

QString LearnerRegister::yearName(const QString& yearId) const {
    return nameOfRow(years, yearId).value_or(QStringLiteral("this academic year"));
}

} // namespace velmora::app::learners
