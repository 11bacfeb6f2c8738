/*
 * Turns JSON rows of periods, years, schemes and blueprints into the labels, filtered lists and
 * starting values of the assessment pages, and parses numbers typed there. The functions send no
 * requests and change none of their arguments; what outlives a call is the fixed choice lists,
 * each built on first use. Rows are read tolerantly: a missing or wrongly typed field turns into
 * an empty text, a zero, a placeholder or a default instead of an error. Ids are compared as text,
 * so filtering and year selection first pass them through the same conversion.
 */
#include "app/core/assessment/assessments_rules.h"

#include "app/core/assessment/key_phase.h"
#include "app/core/assessment/mark_rules.h"

#include <QSet>
#include <cmath>

namespace velmora::app::assessment::assessments_rules {

using mark_rules::decimalText;
using mark_rules::numberOf;
using mark_rules::plainNumber;

namespace {

// Gives an empty text for a missing, null or non-string value, so callers cannot tell those cases
// from a stored empty string.
QString text(const QJsonObject& row, const QString& key) {
    const QJsonValue value = row.value(key);
    return value.isString() ? value.toString() : QString();
}

// The separator keeps neighbouring ids from running together: without it, class 1 with subject 12
// and class 11 with subject 2 would both start with "112".
QString scopeKey(const QString& classId, const QString& subjectId, const QString& yearId) {
    return classId + QStringLiteral("::") + subjectId + QStringLiteral("::") + yearId;
}

// An id as text, also when the backend sends a number.
QString idText(const QJsonValue& value) {
    // A null or missing id becomes an empty text, which periodsInScopes relies on to recognise a
    // period without a year.
    return value.isDouble() ? plainNumber(value) : value.toString();
}

// Only a missing or null code gets the placeholder; a stored empty string stays empty.
QString codeOrPlaceholder(const QJsonObject& row, const QString& key, const QString& placeholder) {
    const QJsonValue value = row.value(key);
    return value.isUndefined() || value.isNull() ? placeholder : value.toString();
}

} // namespace

QString nameOf(const QJsonValue& value) {
    if (!value.isObject())
        return {};
    const QJsonObject row = value.toObject();
    const QString name = text(row, QStringLiteral("name"));
    // An empty name counts as missing, so a row with a blank name still shows its full name.
    return name.isEmpty() ? text(row, QStringLiteral("full_name")) : name;
}

int classLevel(const QJsonObject& period) {
    const QJsonValue level =
        period.value(QStringLiteral("classes")).toObject().value(QStringLiteral("level"));
    // The level may arrive as a number or as text; text that is not a number gives 0. "7.9"
    // becomes 7.9 here and 7 below.
    const double number = level.isString() ? level.toString().toDouble() : level.toDouble();
    // Text such as "nan" or "inf" parses to a non-finite number, whose conversion to int is
    // undefined, so it counts as level 0.
    return std::isfinite(number) ? static_cast<int>(std::trunc(number)) : 0;
}

QString keyPhase(int level) {
    switch (keyPhaseOf(level)) {
    case 2:
        return QStringLiteral("Key Phase 2 · B2–B3");
    case 3:
        return QStringLiteral("Key Phase 3 · B4–B6");
    default:
        return QStringLiteral("Key Phase 4 · B7–B9");
    }
}

QString curriculum(int level) {
    return followsCommonCore(level) ? QStringLiteral("Common Core Programme (CCP)")
                                    : QStringLiteral("Standards-Based Curriculum (SBC)");
}

// The match is exact and case-sensitive; an empty or unknown status falls through to the last
// text.
QString statusExplanation(const QString& status) {
    if (status == QLatin1String("open"))
        return QStringLiteral("Marks can be entered");
    if (status == QLatin1String("submitted"))
        return QStringLiteral("Waiting for admin approval");
    if (status == QLatin1String("approved"))
        return QStringLiteral("Ready for reporting");
    return QStringLiteral("Review status");
}

QString periodYear(const QJsonObject& period) {
    return idText(
        period.value(QStringLiteral("terms")).toObject().value(QStringLiteral("academic_year_id")));
}

QJsonArray periodsInScopes(const QJsonArray& periods, const QJsonArray& assignments) {
    // Collecting the scopes first makes each period a single set lookup, and assignments that
    // repeat a scope collapse into one entry.
    QSet<QString> scopes;
    for (const QJsonValue& value : assignments) {
        const QJsonObject row = value.toObject();
        scopes.insert(scopeKey(idText(row.value(QStringLiteral("class_id"))),
                               idText(row.value(QStringLiteral("subject_id"))),
                               idText(row.value(QStringLiteral("academic_year_id")))));
    }
    QJsonArray kept;
    for (const QJsonValue& value : periods) {
        const QJsonObject period = value.toObject();
        // A period whose term has no year belongs to no scope.
        if (!periodYear(period).isEmpty() &&
            scopes.contains(scopeKey(idText(period.value(QStringLiteral("class_id"))),
                                     idText(period.value(QStringLiteral("subject_id"))),
                                     periodYear(period))))
            kept.append(period);
    }
    return kept;
}

// No year and an empty year differ: without a value the whole list comes back, while an empty text
// keeps just the periods that have no year.
QJsonArray periodsOfYear(const QJsonArray& periods, const std::optional<QString>& year) {
    if (!year)
        return periods;
    QJsonArray kept;
    for (const QJsonValue& value : periods) {
        if (periodYear(value.toObject()) == *year)
            kept.append(value);
    }
    return kept;
}

int countWithStatus(const QJsonArray& periods, const QString& status) {
    int count = 0;
    for (const QJsonValue& value : periods)
        count += value.toObject().value(QStringLiteral("status")).toString() == status ? 1 : 0;
    return count;
}

// One pass settles both preferences. With years 1, 2 (current) and 3, a previous year of 3 wins
// although 2 was met first; a previous year of 9 is not found, so 2 is returned.
std::optional<QString> settledYear(const QJsonArray& years,
                                   const std::optional<QString>& previous) {
    std::optional<QString> current;
    for (const QJsonValue& value : years) {
        const QJsonObject year = value.toObject();
        const QString id = idText(year.value(QStringLiteral("id")));
        if (previous && id == *previous)
            return id;
        // The current year is only remembered here, not returned, because the previous one may
        // still follow. If several are marked current, the first counts.
        if (!current && year.value(QStringLiteral("is_current")).toBool())
            current = id;
    }
    if (current)
        return current;
    if (!years.isEmpty())
        return idText(years.first().toObject().value(QStringLiteral("id")));
    return std::nullopt;
}

std::optional<QString> preferredScheme(const QJsonArray& schemes) {
    for (const QJsonValue& value : schemes) {
        const QJsonObject scheme = value.toObject();
        if (text(scheme, QStringLiteral("name")).toLower().contains(QStringLiteral("30/70")))
            return idText(scheme.value(QStringLiteral("id")));
    }
    // Must precede the call to first(), which requires a non-empty array.
    if (schemes.isEmpty())
        return std::nullopt;
    return idText(schemes.first().toObject().value(QStringLiteral("id")));
}

// A missing count, like a null, an object or an array, reads as "null", so a reply without the
// field shows that word in the message rather than a made-up 0.
QString countText(const QJsonValue& value) {
    if (value.isDouble())
        return plainNumber(value);
    if (value.isString())
        return value.toString();
    return value.isBool() ? (value.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                          : QStringLiteral("null");
}

QString previewQuestion(const QJsonObject& preview) {
    return countText(preview.value(QStringLiteral("missing"))) +
           QStringLiteral(" missing periods will be created.\n") +
           countText(preview.value(QStringLiteral("existing"))) +
           QStringLiteral(" existing periods will be preserved.\n\n") +
           countText(preview.value(QStringLiteral("unassigned"))) +
           QStringLiteral(" active class subjects have no active teacher assignment. "
                          "Administrators can enter their marks; assign teachers to give them "
                          "access.");
}

QString preparedMessage(const QJsonObject& run) {
    return countText(run.value(QStringLiteral("created"))) +
           QStringLiteral(" assessment periods created. ") +
           countText(run.value(QStringLiteral("existing"))) +
           QStringLiteral(" existing periods preserved.");
}

// Shown and stored texts differ here: the abbreviation in brackets is display only. The default
// purpose in blueprintStart has to equal one of the stored texts.
const QList<Choice>& purposes() {
    static const QList<Choice> list{
        {QStringLiteral("Assessment for Learning (AfL)"),
         QStringLiteral("Assessment for Learning")},
        {QStringLiteral("Assessment as Learning (AaL)"), QStringLiteral("Assessment as Learning")},
        {QStringLiteral("Assessment of Learning (AoL)"), QStringLiteral("Assessment of Learning")},
    };
    return list;
}

namespace {

// The same text is both shown and stored, so rewording an entry also changes the value that gets
// saved and no longer matches blueprints stored with the old wording.
QList<Choice> plainChoices(std::initializer_list<const char*> texts) {
    QList<Choice> list;
    for (const char* entry : texts)
        list.append({QString::fromUtf8(entry), QString::fromUtf8(entry)});
    return list;
}

} // namespace

const QList<Choice>& modes() {
    static const QList<Choice> list = plainChoices(
        {"Class Assessment Task", "Class Test", "Class Exercise", "End-of-Term Examination"});
    return list;
}

const QList<Choice>& cognitiveDemands() {
    static const QList<Choice> list =
        plainChoices({"Remember", "Understand", "Apply", "Analyse", "Evaluate", "Create"});
    return list;
}

const QList<Choice>& itemTypes() {
    static const QList<Choice> list = plainChoices(
        {"Multiple choice", "True/False", "Short answer", "Essay / theory", "Structured response"});
    return list;
}

BlueprintStart blueprintStart(const std::optional<QJsonObject>& blueprint) {
    // Without a blueprint an empty object stands in, so every lookup below finds nothing and takes
    // its default.
    const QJsonObject stored = blueprint.value_or(QJsonObject());
    const auto storedText = [&stored](const char* key, const QString& fallback) {
        const QJsonValue value = stored.value(QString::fromLatin1(key));
        // A stored empty string is kept; only a missing or non-string value takes the fallback.
        return value.isString() ? value.toString() : fallback;
    };
    const QJsonValue duration = stored.value(QStringLiteral("duration_minutes"));
    const QJsonValue total = stored.value(QStringLiteral("total_marks"));
    // Tests the type, not the value, so a stored total of 0 stays 0 instead of turning into the
    // default 70.
    const auto present = [](const QJsonValue& value) {
        return value.isDouble() || value.isString();
    };
    // The values follow the field order of BlueprintStart. The first six are all strings, so
    // swapping two would still compile and fill the wrong fields. A fraction in the duration is
    // dropped: 45.5 starts as 45.
    return {
        storedText("purpose", QStringLiteral("Assessment of Learning")),
        storedText("mode", QStringLiteral("End-of-Term Examination")),
        present(duration) ? QString::number(static_cast<qint64>(std::trunc(numberOf(duration))))
                          : QStringLiteral("90"),
        decimalText(present(total) ? numberOf(total) : 70.0),
        storedText("curriculum_version", QString()),
        storedText("teacher_notes", QString()),
        stored.value(QStringLiteral("assessment_blueprint_items")).toArray(),
    };
}

QString coverageHeading(const QJsonObject& row) {
    return codeOrPlaceholder(row, QStringLiteral("content_standard_code"),
                             QStringLiteral("No standard code")) +
           QStringLiteral(" · ") +
           codeOrPlaceholder(row, QStringLiteral("indicator_code"),
                             QStringLiteral("No indicator code"));
}

QString coverageLine(const QJsonObject& row) {
    const QJsonValue marks = row.value(QStringLiteral("marks"));
    // Empty parts keep their place between the separators. A row with only the strand "Number"
    // gives that name, three empty parts and "0 mark(s)".
    const QStringList parts{
        text(row, QStringLiteral("strand")),
        text(row, QStringLiteral("sub_strand")),
        text(row, QStringLiteral("item_type")),
        text(row, QStringLiteral("cognitive_level")),
        marks.isDouble() || marks.isString() ? decimalText(numberOf(marks)) : QStringLiteral("0"),
    };
    return parts.join(QStringLiteral(" · ")) + QStringLiteral(" mark(s)");
}

// Entries that are not strings are skipped, and a missing or non-array value gives an empty list.
// The codes B, A, B come out as B, A.
QStringList competenceCodes(const QJsonObject& row) {
    QStringList codes;
    for (const QJsonValue& code : row.value(QStringLiteral("core_competences")).toArray()) {
        if (code.isString() && !codes.contains(code.toString()))
            codes.append(code.toString());
    }
    return codes;
}

std::optional<double> typedNumber(const QString& typed) {
    const std::optional<double> number = mark_rules::parseMark(typed);
    // Infinity and NaN are refused here, so callers can calculate with the result without checking
    // for them.
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

// Surrounding spaces are accepted, but an empty text, "45.5" or a number too large for an int
// gives none. Zero and negative numbers pass, so a caller that needs a positive duration has to
// check that itself.
std::optional<int> typedWholeNumber(const QString& typed) {
    bool ok = false;
    const int number = typed.trimmed().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

} // namespace velmora::app::assessment::assessments_rules
