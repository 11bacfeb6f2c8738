/*
 * Decides what the teacher workspace selects, filters and writes on its labels, working only on
 * rows that are passed in. The selection rules build on one another: a settled year narrows the
 * assignments, one of those becomes the settled assignment, and that one narrows the resources.
 * Input rows are never changed, and filtered lists keep the order they came in.
 */
#include "app/core/teacher_workspace/workspace_rules.h"

#include "app/core/common/row_values.h"

#include <QStringList>

namespace velmora::app::teacher_workspace::workspace_rules {

namespace {

// A join arrives as a nested object under the table's name. When it is null or absent the name is
// empty, which callers use to choose their own substitute.
QString nameOf(const QJsonObject& row, const QString& key) {
    const QJsonValue joined = row.value(key);
    return joined.isObject() ? textOf(joined.toObject().value(QStringLiteral("name"))) : QString();
}

// The two ids match unless either is missing.
bool sameOrOpen(const QJsonValue& selected, const QJsonValue& resource) {
    if (selected.isNull() || selected.isUndefined() || resource.isNull() || resource.isUndefined())
        return true;
    return textOf(selected) == textOf(resource);
}

} // namespace

// Only a missing name becomes "Teacher"; a name that is present is trimmed and used even when
// nothing is left of it.
QString greeting(const std::optional<QString>& fullName) {
    return QStringLiteral("Good morning, ") +
           (fullName ? fullName->trimmed() : QStringLiteral("Teacher"));
}

QList<QJsonObject> visibleAssignments(const QJsonArray& assignments, const QString& yearId) {
    QList<QJsonObject> visible;
    for (const QJsonValue& value : assignments) {
        const QJsonObject row = value.toObject();
        // An empty year id means no year is chosen, and then each assignment stays.
        if (yearId.isEmpty() || textOf(row.value(QStringLiteral("academic_year_id"))) == yearId)
            visible.append(row);
    }
    return visible;
}

// The three parts keep their places: a missing subject leaves an empty part between two separators
// instead of moving the year forward.
QString assignmentLabel(const QJsonObject& assignment) {
    return QStringList{nameOf(assignment, QStringLiteral("classes")),
                       nameOf(assignment, QStringLiteral("subjects")),
                       nameOf(assignment, QStringLiteral("academic_years"))}
        .join(QStringLiteral(" · "));
}

QString assignmentCount(int count) {
    // The second arg() is needed for a count of 1 as well, since it removes the marker: 1 gives "1
    // assignment", 0 gives "0 assignments".
    return QStringLiteral("%1 assignment%2")
        .arg(count)
        .arg(count == 1 ? QString() : QStringLiteral("s"));
}

QString settledYear(const QString& current, const QJsonArray& years) {
    // A year already chosen is kept without checking that it is still in the list. With no years
    // to choose from, an empty choice stays empty.
    if (!current.isEmpty() || years.isEmpty())
        return current;
    for (const QJsonValue& value : years) {
        if (value.toObject().value(QStringLiteral("is_current")).toBool())
            return textOf(value.toObject().value(QStringLiteral("id")));
    }
    // No row is marked current, so the first one stands in; the list is known not to be empty
    // here.
    return textOf(years.first().toObject().value(QStringLiteral("id")));
}

std::optional<QJsonObject> settledAssignment(const std::optional<QJsonObject>& current,
                                             const QList<QJsonObject>& visible) {
    // The match is by id, and the row returned is the one from the visible list, so newly loaded
    // values replace those of the old selection. A selection that is no longer visible gives way
    // to the first row.
    if (current) {
        const QString id = textOf(current->value(QStringLiteral("id")));
        for (const QJsonObject& row : visible) {
            if (textOf(row.value(QStringLiteral("id"))) == id)
                return row;
        }
    }
    if (visible.isEmpty())
        return std::nullopt;
    return visible.first();
}

QList<QJsonObject> filteredResources(const QJsonArray& resources,
                                     const std::optional<QJsonObject>& assignment,
                                     const QString& search) {
    const QString needle = search.trimmed().toLower();
    QList<QJsonObject> result;
    for (const QJsonValue& value : resources) {
        const QJsonObject resource = value.toObject();
        // Without an assignment this test is skipped. With class 7 and subject 3 selected, a
        // resource of class 7 and no subject stays, while one of class 8 is dropped whatever its
        // subject.
        if (assignment && (!sameOrOpen(assignment->value(QStringLiteral("class_id")),
                                       resource.value(QStringLiteral("class_id"))) ||
                           !sameOrOpen(assignment->value(QStringLiteral("subject_id")),
                                       resource.value(QStringLiteral("subject_id")))))
            continue;
        // Title and content are searched as one text with a blank between them, so a search may
        // run from the end of the title into the content. Both sides are in lower case, which
        // makes the search ignore case.
        const QString text = (textOf(resource.value(QStringLiteral("title"))) + QLatin1Char(' ') +
                              textOf(resource.value(QStringLiteral("content"))))
                                 .toLower();
        if (needle.isEmpty() || text.contains(needle))
            result.append(resource);
    }
    return result;
}

QString resourceSubtitle(const QJsonObject& resource) {
    const QString className = nameOf(resource, QStringLiteral("classes"));
    const QString subjectName = nameOf(resource, QStringLiteral("subjects"));
    // A resource tied to no class or subject is named by its wider use: a type of "quiz" with
    // neither gives "quiz · General · All subjects".
    return QStringList{textOf(resource.value(QStringLiteral("resource_type"))),
                       className.isEmpty() ? QStringLiteral("General") : className,
                       subjectName.isEmpty() ? QStringLiteral("All subjects") : subjectName}
        .join(QStringLiteral(" · "));
}

} // namespace velmora::app::teacher_workspace::workspace_rules
