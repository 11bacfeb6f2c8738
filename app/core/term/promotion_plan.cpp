/*
 * Builds a promotion plan in memory from JSON rows and turns it into the decision rows to be sent.
 * Each class has a default decision and destination, and a learner follows the class until an
 * override is recorded in m_overridden; the effective lookups choose between the two. Years,
 * classes and enrolments have to be in place before initializeMappings fills the defaults and
 * chooseInitialClass settles the scope. The scope limits the counts and the decision rows, while
 * the defaults cover classes outside it too.
 */
#include "app/core/term/promotion_plan.h"

#include "app/core/term/promotion_years.h"

#include <algorithm>

namespace velmora::app::term {

namespace {

const QString idKey = QStringLiteral("id");
const QString nameKey = QStringLiteral("name");
const QString studentKey = QStringLiteral("student_id");
const QString classKey = QStringLiteral("class_id");
const QString promote = QStringLiteral("promote");
const QString repeat = QStringLiteral("repeat");
const QString complete = QStringLiteral("complete");

// Keeps a missing, null or non-text value apart from an empty string, so callers can skip rows
// that lack the key.
std::optional<QString> textOf(const QJsonObject& row, const QString& key) {
    const QJsonValue value = row.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// Only an explicit false archives a class; a row without the flag, or with a non-boolean one,
// counts as active.
bool isActive(const QJsonObject& schoolClass) {
    const QJsonValue active = schoolClass.value(QStringLiteral("active"));
    return !(active.isBool() && !active.toBool());
}

// The destination a class's learners get under a decision.
std::optional<QString> targetFor(const QString& decision, const QString& classId,
                                 const std::optional<QString>& promoted) {
    if (decision == complete)
        return std::nullopt;
    if (decision == repeat)
        return classId;
    // Every decision other than complete and repeat ends here and takes the promoted class, which
    // may itself be none.
    return promoted;
}

} // namespace

int classLevel(const QJsonObject& schoolClass) {
    // toInt also gives 0 for a level stored as text or as a fraction, so "3" and 3.5 both count as
    // 0.
    return schoolClass.value(QStringLiteral("level")).toInt();
}

// The years, the classes and both chosen year ids stay. The decisions must go together with the
// enrolments, because initializeMappings keeps any entry it finds and would carry old choices over
// to the same learners in another year.
void PromotionPlan::clearPlan() {
    enrolments = QJsonArray();
    sourceClassId.reset();
    m_classDecisions.clear();
    m_classTargets.clear();
    m_learnerDecisions.clear();
    m_learnerTargets.clear();
    m_overridden.clear();
}

QJsonArray PromotionPlan::targetYears() const {
    return promotion_years::later(years, sourceYearId);
}

// An unset id and an id that is not in the list both show as a dash.
QString PromotionPlan::yearName(const std::optional<QString>& yearId) const {
    if (!yearId)
        return QStringLiteral("—");
    for (const QJsonValue& year : years) {
        if (year.toObject().value(idKey).toString() == *yearId)
            return year.toObject().value(nameKey).toVariant().toString();
    }
    return QStringLiteral("—");
}

std::optional<QJsonObject> PromotionPlan::classById(const QString& classId) const {
    for (const QJsonValue& row : schoolClasses) {
        if (row.toObject().value(idKey).toString() == classId)
            return row.toObject();
    }
    return std::nullopt;
}

std::optional<QString> PromotionPlan::defaultTargetClass(int level) const {
    for (const QJsonValue& value : schoolClasses) {
        const QJsonObject row = value.toObject();
        // classLevel turns a missing level into 0, so the number check keeps a class without a
        // level from matching a request for level 0.
        if (isActive(row) && row.value(QStringLiteral("level")).isDouble() &&
            classLevel(row) == level)
            return row.value(idKey).toString();
    }
    return std::nullopt;
}

// Counts enrolments per class in one pass: a group is added when its class is first met, and
// indexOf remembers its position in the list. Classes without enrolments therefore get no group.
QList<SourceGroup> PromotionPlan::allSourceGroups() const {
    QList<SourceGroup> groups;
    QHash<QString, qsizetype> indexOf;
    for (const QJsonValue& value : enrolments) {
        const std::optional<QString> classId = textOf(value.toObject(), classKey);
        if (!classId)
            continue;
        if (!indexOf.contains(*classId)) {
            // A group needs the class row for its name and level, so enrolments whose class is not
            // in schoolClasses are left out of the groups.
            const std::optional<QJsonObject> row = classById(*classId);
            if (!row)
                continue;
            indexOf.insert(*classId, groups.size());
            groups.append(
                SourceGroup{*classId, row->value(nameKey).toString(), classLevel(*row), 0});
        }
        ++groups[indexOf.value(*classId)].count;
    }
    // Sorting has to wait until the counting is done, since it moves groups away from the
    // positions held in indexOf. The result runs from the lowest level up, then by name.
    std::stable_sort(groups.begin(), groups.end(), [](const SourceGroup& a, const SourceGroup& b) {
        if (a.level != b.level)
            return a.level < b.level;
        return a.name < b.name;
    });
    return groups;
}

QList<SourceGroup> PromotionPlan::sourceGroups() const {
    QList<SourceGroup> groups = allSourceGroups();
    if (sourceClassId == allClasses)
        return groups;
    // With no scope chosen every class id differs from the empty optional, so the list comes back
    // empty.
    groups.removeIf([this](const SourceGroup& group) { return group.classId != sourceClassId; });
    return groups;
}

QList<QJsonObject> PromotionPlan::selectedEnrolments() const {
    if (!sourceClassId)
        return {};
    QList<QJsonObject> selected;
    for (const QJsonValue& value : enrolments) {
        const QJsonObject enrolment = value.toObject();
        // Under allClasses an enrolment without a class id is selected as well; under a single
        // class it never matches.
        if (*sourceClassId == allClasses || textOf(enrolment, classKey) == sourceClassId)
            selected.append(enrolment);
    }
    return selected;
}

QList<QJsonObject> PromotionPlan::enrolmentsOf(const QString& classId) const {
    QList<QJsonObject> rows;
    for (const QJsonValue& value : enrolments) {
        if (textOf(value.toObject(), classKey) == classId)
            rows.append(value.toObject());
    }
    return rows;
}

QString PromotionPlan::scopeName() const {
    // allClasses is a marker and not a class id, so it is tested before the lookup, which would
    // otherwise end in the prompt to choose.
    if (sourceClassId == allClasses)
        return QStringLiteral("All source classes");
    const std::optional<QJsonObject> row = classById(sourceClassId.value_or(QString()));
    return row ? row->value(nameKey).toString() : QStringLiteral("Choose a source class");
}

// Adds only what is not there yet, so a second call leaves earlier decisions and targets alone and
// fills in newly loaded classes and learners. Both enrolments and schoolClasses must be loaded
// first.
void PromotionPlan::initializeMappings() {
    for (const QJsonValue& value : enrolments) {
        const std::optional<QString> classId = textOf(value.toObject(), classKey);
        if (!classId || m_classDecisions.contains(*classId))
            continue;
        const std::optional<QJsonObject> row = classById(*classId);
        const int level = row ? classLevel(*row) : 0;
        // A class of level 4 gets promote and the first active class of level 5; level 9 gets
        // complete and no target. Other levels, including 0 for an unknown class, store nothing,
        // so classDecision answers promote and classTarget answers none.
        if (level >= 2 && level <= 8) {
            m_classDecisions.insert(*classId, promote);
            m_classTargets.insert(*classId, defaultTargetClass(level + 1));
        } else if (level == 9) {
            m_classDecisions.insert(*classId, complete);
            m_classTargets.insert(*classId, std::nullopt);
        }
    }
    // Learners come in a second pass because they copy the decision and target their class was
    // given above. When a learner has several enrolments, the first one in the list sets the
    // starting values.
    for (const QJsonValue& value : enrolments) {
        const std::optional<QString> studentId = textOf(value.toObject(), studentKey);
        const std::optional<QString> classId = textOf(value.toObject(), classKey);
        if (!studentId || !classId || m_learnerDecisions.contains(*studentId))
            continue;
        const QString decision = classDecision(*classId);
        m_learnerDecisions.insert(*studentId, decision);
        m_learnerTargets.insert(*studentId, targetFor(decision, *classId, classTarget(*classId)));
    }
}

// Works from the enrolments through allSourceGroups, so it has to run after they are loaded.
void PromotionPlan::chooseInitialClass() {
    if (sourceClassId == allClasses)
        return;
    const QList<SourceGroup> groups = allSourceGroups();
    for (const SourceGroup& group : groups) {
        if (group.classId == sourceClassId)
            return;
    }
    // With one group there is nothing to choose; with none or several the scope is cleared and
    // selectedEnrolments stays empty until a class is picked.
    sourceClassId =
        groups.size() == 1 ? std::optional<QString>(groups.first().classId) : std::nullopt;
}

QString PromotionPlan::classDecision(const QString& classId) const {
    return m_classDecisions.value(classId, promote);
}

// A class with no entry and a class stored with no destination give the same answer.
std::optional<QString> PromotionPlan::classTarget(const QString& classId) const {
    return m_classTargets.value(classId, std::nullopt);
}

QJsonArray PromotionPlan::destinations(const QString& classId, int level,
                                       const QString& decision) const {
    QJsonArray candidates;
    for (const QJsonValue& value : schoolClasses) {
        const QJsonObject row = value.toObject();
        if (!isActive(row))
            continue;
        // For a class of level 4, repeat offers the class itself, provided it is active, and
        // promote offers the active classes of level 5.
        const bool fits = decision == repeat ? row.value(idKey).toString() == classId
                                             : classLevel(row) == level + 1;
        if (fits)
            candidates.append(row);
    }
    return candidates;
}

// Applies to the whole class at once: the class default changes, and the learners' own overrides
// are dropped so that they follow it again. The target is reset too, which discards one set
// earlier with setClassTarget.
void PromotionPlan::setClassDecision(const QString& classId, int level, const QString& decision) {
    m_classDecisions.insert(classId, decision);
    const std::optional<QString> target =
        targetFor(decision, classId, defaultTargetClass(level + 1));
    m_classTargets.insert(classId, target);
    for (const QJsonObject& enrolment : enrolmentsOf(classId)) {
        const std::optional<QString> studentId = textOf(enrolment, studentKey);
        if (!studentId)
            continue;
        m_overridden.remove(*studentId);
        m_learnerDecisions.insert(*studentId, decision);
        m_learnerTargets.insert(*studentId, target);
    }
}

// The learners' stored targets need no update: effectiveTarget reads the class target for a
// promoted learner without an override, and overridden learners keep their own.
void PromotionPlan::setClassTarget(const QString& classId, const QString& targetId) {
    m_classTargets.insert(classId, targetId);
}

QString PromotionPlan::effectiveDecision(const QJsonObject& enrolment) const {
    const QString studentId = enrolment.value(studentKey).toString();
    const QString classId = enrolment.value(classKey).toString();
    // An entry in m_learnerDecisions is not enough, because initializeMappings writes one for
    // ordinary learners too. Only m_overridden tells whether it takes precedence over the class.
    if (m_overridden.contains(studentId) && m_learnerDecisions.contains(studentId))
        return m_learnerDecisions.value(studentId);
    return classDecision(classId);
}

std::optional<QString> PromotionPlan::effectiveTarget(const QJsonObject& enrolment) const {
    const QString decision = effectiveDecision(enrolment);
    // Checked before the stored targets, so a completing learner has no destination even if
    // setLearnerTarget saved one.
    if (decision == complete)
        return std::nullopt;
    const QString studentId = enrolment.value(studentKey).toString();
    if (m_overridden.contains(studentId))
        return m_learnerTargets.value(studentId, std::nullopt);
    // A repeating learner stays in the enrolment's own class, whatever target the class holds.
    if (decision == repeat)
        return textOf(enrolment, classKey);
    return classTarget(enrolment.value(classKey).toString());
}

// Marks the learner as overridden even when the decision equals that of the class. From then on
// the learner ignores changes of the class target, until setClassDecision removes the mark.
void PromotionPlan::setLearnerDecision(const QJsonObject& enrolment, int level,
                                       const QString& decision) {
    const QString studentId = enrolment.value(studentKey).toString();
    m_overridden.insert(studentId);
    m_learnerDecisions.insert(studentId, decision);
    m_learnerTargets.insert(studentId, targetFor(decision, enrolment.value(classKey).toString(),
                                                 defaultTargetClass(level + 1)));
}

// Changes only the destination, but the override also fixes the decision: effectiveDecision now
// reads the learner's last stored one.
void PromotionPlan::setLearnerTarget(const QJsonObject& enrolment, const QString& targetId) {
    const QString studentId = enrolment.value(studentKey).toString();
    m_overridden.insert(studentId);
    m_learnerTargets.insert(studentId, targetId);
}

bool PromotionPlan::isOverridden(const QJsonObject& enrolment) const {
    return m_overridden.contains(enrolment.value(studentKey).toString());
}

// Looks at the given class whatever the scope is; overrideCount covers the scope instead.
int PromotionPlan::overridesIn(const QString& classId) const {
    const QList<QJsonObject> rows = enrolmentsOf(classId);
    return int(std::count_if(rows.begin(), rows.end(),
                             [this](const QJsonObject& row) { return isOverridden(row); }));
}

int PromotionPlan::count(const QString& decision) const {
    const QList<QJsonObject> rows = selectedEnrolments();
    return int(std::count_if(rows.begin(), rows.end(), [&](const QJsonObject& row) {
        // Compares the effective decision, so learners who merely follow their class are counted
        // too.
        return effectiveDecision(row) == decision;
    }));
}

int PromotionPlan::overrideCount() const {
    const QList<QJsonObject> rows = selectedEnrolments();
    return int(std::count_if(rows.begin(), rows.end(),
                             [this](const QJsonObject& row) { return isOverridden(row); }));
}

QJsonArray PromotionPlan::decisionRows() const {
    QJsonArray rows;
    for (const QJsonObject& enrolment : selectedEnrolments()) {
        const std::optional<QString> target = effectiveTarget(enrolment);
        // A learner without a destination still gets the to_class_id key, holding null. That is
        // the case for complete, and for promote when no active class of the next level exists and
        // none was chosen.
        rows.append(QJsonObject{
            {QStringLiteral("student_id"), enrolment.value(studentKey)},
            {QStringLiteral("from_class_id"), enrolment.value(classKey)},
            {QStringLiteral("to_class_id"), target ? QJsonValue(*target) : QJsonValue()},
            {QStringLiteral("decision"), effectiveDecision(enrolment)}});
    }
    return rows;
}

} // namespace velmora::app::term
