/*
 * Holds the logic behind the teacher assignment list and the bulk assignment dialog, as functions
 * over JSON rows that keep no state. One group counts, filters and words the rows for display. The
 * other picks a starting teacher and year, maps that teacher's existing class and subject pairs to
 * assignment ids, and compares them with the ticked pairs to find what to remove and what to add.
 * Both sides of that comparison must build their keys with pairKey().
 */
#include "app/core/assignments/assignment_rules.h"

#include "app/core/common/row_values.h"

#include <QSet>

namespace velmora::app::assignments::assignment_rules {

namespace {

QString idOf(const QJsonObject& row, const QString& key = QStringLiteral("id")) {
    return textOf(row.value(key));
}

// Rows without an id under the key are left out, so they do not count as one more distinct value.
int distinctIds(const QJsonArray& rows, const QString& key) {
    QSet<QString> ids;
    for (const QJsonValue& value : rows) {
        const QString id = idOf(value.toObject(), key);
        if (!id.isEmpty())
            ids.insert(id);
    }
    return static_cast<int>(ids.size());
}

// Only a count of 1 drops the "s": "1 assignment", but "0 assignments".
QString plural(int count, const QString& noun) {
    return QStringLiteral("%1 %2%3").arg(count).arg(noun,
                                                    count == 1 ? QString() : QStringLiteral("s"));
}

// Returns the first match's text, which may itself be empty. The dialog texts therefore ask
// idListed() first, and use their fallback word only for an id that is not in the list.
QString nameById(const QString& id, const QJsonArray& rows, const QString& key) {
    for (const QJsonValue& value : rows) {
        if (idOf(value.toObject()) == id)
            return textOf(value.toObject().value(key));
    }
    return {};
}

bool idListed(const QString& id, const QJsonArray& rows) {
    for (const QJsonValue& value : rows) {
        if (idOf(value.toObject()) == id)
            return true;
    }
    return false;
}

} // namespace

// The first figure counts rows, the others distinct ids: three rows for one teacher in two classes
// and one subject give 3, 1, 2, 1.
Statistics statistics(const QJsonArray& rows) {
    return {static_cast<int>(rows.size()), distinctIds(rows, QStringLiteral("teacher_user_id")),
            distinctIds(rows, QStringLiteral("class_id")),
            distinctIds(rows, QStringLiteral("subject_id"))};
}

QString teacherName(const QJsonObject& row) {
    return displayNameOf(row.value(QStringLiteral("school_users")));
}
QString className(const QJsonObject& row) {
    return displayNameOf(row.value(QStringLiteral("classes")));
}
QString subjectName(const QJsonObject& row) {
    return displayNameOf(row.value(QStringLiteral("subjects")));
}
QString yearName(const QJsonObject& row) {
    return displayNameOf(row.value(QStringLiteral("academic_years")));
}

// An empty filter field sets no limit, and a row must meet all the fields that are set.
bool passes(const QJsonObject& row, const Filter& filter) {
    if (!filter.teacherId.isEmpty() &&
        idOf(row, QStringLiteral("teacher_user_id")) != filter.teacherId)
        return false;
    if (!filter.classId.isEmpty() && idOf(row, QStringLiteral("class_id")) != filter.classId)
        return false;
    if (!filter.yearId.isEmpty() && idOf(row, QStringLiteral("academic_year_id")) != filter.yearId)
        return false;
    const QString search = filter.search.trimmed().toLower();
    if (search.isEmpty())
        return true;
    // The four names are searched as one line, so a search can run across neighbours: "lee 5b"
    // finds teacher Ann Lee with class 5B.
    const QString haystack =
        QStringList{teacherName(row), className(row), subjectName(row), yearName(row)}
            .join(QLatin1Char(' '))
            .toLower();
    return haystack.contains(search);
}

QList<QJsonObject> filtered(const QJsonArray& rows, const Filter& filter) {
    QList<QJsonObject> result;
    for (const QJsonValue& value : rows) {
        if (passes(value.toObject(), filter))
            result.append(value.toObject());
    }
    return result;
}

QString countText(int count) {
    return plural(count, QStringLiteral("assignment"));
}

QString avatarLetter(const QString& name) {
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper();
}

QString removalText(const QJsonObject& row) {
    return teacherName(row) + QStringLiteral(" will no longer be assigned ") + subjectName(row) +
           QStringLiteral(" for ") + className(row) + QStringLiteral(" in ") + yearName(row) +
           QStringLiteral(".");
}

// Keeps a selection only while its id is still among the rows. An empty result means it must be
// chosen anew, which is how the two functions below use it.
QString keptId(const QString& id, const QJsonArray& rows) {
    return !id.isEmpty() && idListed(id, rows) ? id : QString();
}

// Falls back to the first teacher when the current one is gone, and to an empty id when there are
// none.
QString bulkTeacher(const QString& current, const QJsonArray& teachers) {
    if (!keptId(current, teachers).isEmpty())
        return current;
    return teachers.isEmpty() ? QString() : idOf(teachers.first().toObject());
}

// Prefers the year already chosen, then the first one flagged is_current, then the first in the
// list; with no years the id is empty.
QString bulkYear(const QString& current, const QJsonArray& years) {
    if (!keptId(current, years).isEmpty())
        return current;
    for (const QJsonValue& value : years) {
        if (value.toObject().value(QStringLiteral("is_current")).toBool())
            return idOf(value.toObject());
    }
    return years.isEmpty() ? QString() : idOf(years.first().toObject());
}

// changes() splits the key at "::" again, so the separator must stay the same in both places and
// must not occur inside an id.
QString pairKey(const QString& classId, const QString& subjectId) {
    return classId + QStringLiteral("::") + subjectId;
}

// The value is the assignment's own id, which changes() needs to name a row for removal.
QMap<QString, QString> existingPairs(const QJsonArray& rows, const QString& teacherId,
                                     const QString& yearId) {
    QMap<QString, QString> pairs;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        if (idOf(row, QStringLiteral("teacher_user_id")) == teacherId &&
            idOf(row, QStringLiteral("academic_year_id")) == yearId)
            pairs.insert(pairKey(idOf(row, QStringLiteral("class_id")),
                                 idOf(row, QStringLiteral("subject_id"))),
                         idOf(row));
    }
    return pairs;
}

QList<QJsonObject> activeClasses(const QJsonArray& classes) {
    QList<QJsonObject> active;
    for (const QJsonValue& value : classes) {
        // Only an explicit false hides a class; one whose flag is missing or null stays.
        if (value.toObject().value(QStringLiteral("active")) != QJsonValue(false))
            active.append(value.toObject());
    }
    return active;
}

QList<QJsonObject> offeredSubjects(const QJsonArray& classSubjects) {
    QList<QJsonObject> subjects;
    for (const QJsonValue& value : classSubjects) {
        const QJsonObject link = value.toObject();
        // The link's flag is read as for classes. A link without an embedded subject object is
        // skipped, since there would be nothing to show.
        if (link.value(QStringLiteral("active")) != QJsonValue(false) &&
            link.value(QStringLiteral("subjects")).isObject())
            subjects.append(link.value(QStringLiteral("subjects")).toObject());
    }
    return subjects;
}

// With c1::s1 stored as a1 and c1::s2 as a2, selecting c1::s2 and c2::s1 removes a1, adds c2 with
// s1 and leaves a2 alone. Each selected key should occur once, because a repeated new key would be
// added twice.
Changes changes(const QMap<QString, QString>& existing, const QStringList& selected) {
    Changes result;
    for (auto it = existing.cbegin(); it != existing.cend(); ++it) {
        if (!selected.contains(it.key()))
            result.removedIds.append(it.value());
    }
    for (const QString& key : selected) {
        if (existing.contains(key))
            continue;
        const QStringList parts = key.split(QStringLiteral("::"));
        // A key that does not split into exactly a class and a subject is passed over.
        if (parts.size() == 2)
            result.added.append({parts.at(0), parts.at(1)});
    }
    return result;
}

QString dialogTitle(const QString& teacherId, const QJsonArray& teachers) {
    const QString name = idListed(teacherId, teachers)
                             ? nameById(teacherId, teachers, QStringLiteral("full_name"))
                             : QStringLiteral("Teacher");
    return QStringLiteral("Assignments · ") + name;
}

QString dialogYearLine(const QString& yearId, const QJsonArray& years) {
    const QString name = idListed(yearId, years) ? nameById(yearId, years, QStringLiteral("name"))
                                                 : QStringLiteral("Academic year");
    return QStringLiteral("Academic year: ") + name;
}

QString selectionText(int count) {
    return countText(count) + QStringLiteral(" selected");
}

// Recognises a duplicate by wording, matching case, and gives one fixed sentence for it. For any
// other error it returns nothing, leaving the caller to decide what to show.
std::optional<QString> duplicateSentence(const QString& errorText) {
    QString text = errorText.trimmed();
    if (text.startsWith(QStringLiteral("Exception:")))
        text = text.mid(10).trimmed();
    if (text.contains(QStringLiteral("already exists")) ||
        text.contains(QStringLiteral("duplicate")) ||
        text.contains(QStringLiteral("unique constraint")))
        return QStringLiteral("That teacher assignment already exists.");
    return std::nullopt;
}

} // namespace velmora::app::assignments::assignment_rules
