#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace velmora::app::term {

// One class of the source year with its number of enrolments.
struct SourceGroup {
    QString classId;
    QString name;
    int level = 0;
    int count = 0;
};

// The promotion plan being built on the promotion page: the school's years and classes, the
// source year's enrolments, the scope, each class's default decision and destination, and the
// learners' own decisions. A decision is "promote", "repeat" or "complete". No widgets, no
// backend: the page loads the rows and draws what this holds.
class PromotionPlan {
public:
    static inline const QString allClasses = QStringLiteral("__all__");

    // Academic years, name descending.
    QJsonArray years;
    // Every class, archived ones included, level descending then name descending.
    QJsonArray schoolClasses;
    // The source year's enrolments, newest first, with the embedded students row.
    QJsonArray enrolments;
    std::optional<QString> sourceYearId;
    std::optional<QString> targetYearId;
    // A class id, allClasses, or none while nothing is chosen.
    std::optional<QString> sourceClassId;

    // Forgets the enrolments, the scope and every decision (a new source year).
    void clearPlan();

    QJsonArray targetYears() const;
    QString yearName(const std::optional<QString>& yearId) const;
    std::optional<QJsonObject> classById(const QString& classId) const;
    // The first active class of the level in the school's order; none when there is none.
    std::optional<QString> defaultTargetClass(int level) const;

    QList<SourceGroup> allSourceGroups() const;
    QList<SourceGroup> sourceGroups() const;
    QList<QJsonObject> selectedEnrolments() const;
    QList<QJsonObject> enrolmentsOf(const QString& classId) const;
    QString scopeName() const;

    // Gives every class of the source year its default and every learner its starting decision.
    void initializeMappings();
    // Keeps the scope when it still names a group; picks the only group; else none.
    void chooseInitialClass();

    QString classDecision(const QString& classId) const;
    std::optional<QString> classTarget(const QString& classId) const;
    // Active classes a class or learner can go to: its own class to repeat, else the next level.
    QJsonArray destinations(const QString& classId, int level, const QString& decision) const;
    void setClassDecision(const QString& classId, int level, const QString& decision);
    void setClassTarget(const QString& classId, const QString& targetId);

    QString effectiveDecision(const QJsonObject& enrolment) const;
    std::optional<QString> effectiveTarget(const QJsonObject& enrolment) const;
    void setLearnerDecision(const QJsonObject& enrolment, int level, const QString& decision);
    void setLearnerTarget(const QJsonObject& enrolment, const QString& targetId);
    bool isOverridden(const QJsonObject& enrolment) const;
    int overridesIn(const QString& classId) const;

    int count(const QString& decision) const;
    int overrideCount() const;
    // The decision rows sent for preview and apply: one per learner in scope, in order.
    QJsonArray decisionRows() const;

private:
    QHash<QString, QString> m_classDecisions;
    QHash<QString, std::optional<QString>> m_classTargets;
    QHash<QString, QString> m_learnerDecisions;
    QHash<QString, std::optional<QString>> m_learnerTargets;
    QSet<QString> m_overridden;
};

// A class row's level as a whole number; missing counts as 0.
int classLevel(const QJsonObject& schoolClass);

} // namespace velmora::app::term
