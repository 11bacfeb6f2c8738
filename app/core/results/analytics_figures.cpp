/*
 * Reduces the rows of a year and term to one JSON object of averages, counts and rankings.
 * snapshot() first indexes the term's periods, then tallies the scored results by subject, learner
 * and grade band in a single pass, and later turns those tallies into sorted rows. The year's
 * results feed the trend alone, through their own period lookups. Completeness is worked out last,
 * because it compares the learner tallies with the number of periods in each learner's class. No
 * state outlives a call, apart from a compiled pattern in gradeBand().
 */
#include "app/core/results/analytics_figures.h"

#include "app/core/common/row_values.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <utility>

namespace velmora::app::results::analytics_figures {

namespace {

// A sum and how many values went into it.
struct Tally {
    double total = 0;
    int count = 0;

    void add(double value) {
        total += value;
        ++count;
    }
    // An empty tally averages 0 rather than dividing by zero; the trend relies on this for terms
    // without results.
    double average() const { return count == 0 ? 0 : total / count; }
};

// Values by key, in the order the keys were first met.
template <typename Value> class FirstSeen {
public:
    // Looks a key up and adds it with a zero value when it is new, so even a plain read can grow
    // the list. The keys A, B, A give positions 0, 1, 0. The returned reference holds only until
    // the next new key, since appending may move the values.
    Value& operator[](const QString& key) {
        const auto found = m_index.constFind(key);
        if (found != m_index.cend())
            return m_values[*found];
        m_index.insert(key, int(m_keys.size()));
        m_keys.append(key);
        m_values.append(Value{});
        return m_values.last();
    }
    const QStringList& keys() const { return m_keys; }
    const Value& at(int position) const { return m_values.at(position); }

private:
    // The position of a key in both lists below, which must grow together so that keys() and at()
    // line up.
    QHash<QString, int> m_index;
    QStringList m_keys;
    QList<Value> m_values;
};

// Text only: a number or null gives an empty string.
QString text(const QJsonObject& row, const QString& key) {
    return row.value(key).isString() ? row.value(key).toString() : QString();
}

// A missing key and an explicit null count as the same thing.
bool hasValue(const QJsonObject& row, const QString& key) {
    const QJsonValue value = row.value(key);
    return !value.isUndefined() && !value.isNull();
}

// The value as a whole number, any fraction dropped; 0 when it is not a number.
qint64 wholeNumber(const QJsonValue& value) {
    return static_cast<qint64>(numberOf(value));
}

// Highest average first. The sort is stable, so rows with equal averages stay in the order in
// which their keys were first met, and the same input gives the same ranking.
void sortByAverage(QJsonArray& rows) {
    QList<QJsonObject> sorted;
    sorted.reserve(rows.size());
    for (const QJsonValue& row : std::as_const(rows))
        sorted.append(row.toObject());
    std::stable_sort(sorted.begin(), sorted.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value(QStringLiteral("average")).toDouble() >
               b.value(QStringLiteral("average")).toDouble();
    });
    rows = QJsonArray();
    for (const QJsonObject& row : sorted)
        rows.append(row);
}

struct LearnerName {
    QString name;
    QString code;
};

} // namespace

// The result is also the key that snapshot() counts by, and its digits must stay plain text "1" to
// "9" to match the fixed rows built there.
QString gradeBand(const QJsonValue& grade) {
    static const QRegularExpression digit(QStringLiteral("([1-9])"));
    const QString trimmed = textOf(grade).trimmed();
    const QRegularExpressionMatch match = digit.match(trimmed);
    if (match.hasMatch())
        return match.captured(1);
    return trimmed.isEmpty() ? QStringLiteral("N/A") : trimmed;
}

QStringList learnerIds(const QJsonArray& enrolments) {
    QStringList ids;
    for (const QJsonValue& row : enrolments) {
        const QJsonValue id = row.toObject().value(QStringLiteral("student_id"));
        if (id.isString())
            ids.append(id.toString());
    }
    return ids;
}

QJsonObject snapshot(const SnapshotRows& rows) {
    const QString subjectKey = QStringLiteral("subject_id");
    const QString studentKey = QStringLiteral("student_id");
    const QString periodKey = QStringLiteral("assessment_period_id");
    const QString totalKey = QStringLiteral("total_score");
    const QString classKey = QStringLiteral("class_id");

    // The term's periods: the subject names and each period's subject.
    QHash<QString, QString> subjectNames;
    // Maps a period id to its subject id, because a result row is matched to its subject through
    // its period.
    QHash<QString, QString> periodSubjects;
    for (const QJsonValue& value : rows.termPeriods) {
        const QJsonObject period = value.toObject();
        // A period without a subject is left out here, but it still counts towards the periods of
        // its class further down.
        if (!hasValue(period, subjectKey))
            continue;
        const QString subject = textOf(period.value(subjectKey));
        const QJsonValue name =
            period.value(QStringLiteral("subjects")).toObject().value(QStringLiteral("name"));
        subjectNames.insert(subject, name.isString() ? name.toString() : QStringLiteral("Subject"));
        periodSubjects.insert(textOf(period.value(QStringLiteral("id"))), subject);
    }

    // The term's scored results by subject, by learner and by grade band.
    FirstSeen<Tally> subjects;
    FirstSeen<Tally> learners;
    FirstSeen<int> bands;
    for (const QJsonValue& value : rows.termResults) {
        const QJsonObject result = value.toObject();
        // Only a JSON number counts as a score; a result without one, or without a learner or
        // period, stays out of these three tallies.
        if (!result.value(totalKey).isDouble() || !hasValue(result, studentKey) ||
            !hasValue(result, periodKey))
            continue;
        const double score = result.value(totalKey).toDouble();
        const auto subject = periodSubjects.constFind(textOf(result.value(periodKey)));
        // A result whose period has no known subject is missing from the subject figures only; it
        // still counts for its learner and its grade band.
        if (subject != periodSubjects.cend())
            subjects[*subject].add(score);
        learners[textOf(result.value(studentKey))].add(score);
        ++bands[gradeBand(result.value(QStringLiteral("grade")))];
    }

    // A learner enrolled twice keeps the name and code of the later row, as insert() replaces the
    // earlier one.
    QHash<QString, LearnerName> names;
    for (const QJsonValue& value : rows.enrolments) {
        const QJsonObject enrolment = value.toObject();
        if (!enrolment.value(studentKey).isString())
            continue;
        const QJsonObject student = enrolment.value(QStringLiteral("students")).toObject();
        const QJsonValue name = student.value(QStringLiteral("full_name"));
        const QJsonValue code = student.value(QStringLiteral("student_code"));
        names.insert(enrolment.value(studentKey).toString(),
                     {name.isString() ? name.toString() : QStringLiteral("Learner"),
                      code.isString() ? code.toString() : QString()});
    }
    QJsonArray learnerRows;
    // One row for each learner with a scored result. Scores of 80 and 70 give an average of 75 and
    // a subjects count of 2; that count is compared with the class's periods below.
    for (int i = 0; i < learners.keys().size(); ++i) {
        const QString& id = learners.keys().at(i);
        const auto name = names.constFind(id);
        learnerRows.append(QJsonObject{
            {studentKey, id},
            {QStringLiteral("name"), name != names.cend() ? name->name : QStringLiteral("Learner")},
            {QStringLiteral("student_code"), name != names.cend() ? name->code : QString()},
            {QStringLiteral("average"), learners.at(i).average()},
            {QStringLiteral("subjects"), learners.at(i).count},
        });
    }
    sortByAverage(learnerRows);

    // The trend over the year's terms, narrowed to the class's periods when one is given.
    QHash<QString, QString> periodTerms;
    QHash<QString, QString> periodClasses;
    for (const QJsonValue& value : rows.yearPeriods) {
        const QJsonObject period = value.toObject();
        const QString id = textOf(period.value(QStringLiteral("id")));
        if (hasValue(period, QStringLiteral("term_id")))
            periodTerms.insert(id, textOf(period.value(QStringLiteral("term_id"))));
        // The first row of a period id settles its class. Each id gets an entry, even when it has
        // no term.
        if (!periodClasses.contains(id))
            periodClasses.insert(id, textOf(period.value(classKey)));
    }
    QHash<QString, Tally> terms;
    for (const QJsonValue& value : rows.yearResults) {
        const QJsonObject result = value.toObject();
        const QString period = textOf(result.value(periodKey));
        // A period missing from periodClasses passes this test, but it has no entry in periodTerms
        // either, so the next check drops it.
        if (rows.classId) {
            const auto periodClass = periodClasses.constFind(period);
            if (periodClass != periodClasses.cend() && *periodClass != *rows.classId)
                continue;
        }
        const auto term = periodTerms.constFind(period);
        if (term == periodTerms.cend() || !result.value(totalKey).isDouble())
            continue;
        terms[*term].add(result.value(totalKey).toDouble());
    }
    QJsonArray trend;
    // Walks the terms rather than the tallies, so the trend keeps the order of yearTerms and shows
    // a term without results as 0.
    for (const QJsonValue& value : rows.yearTerms) {
        const QJsonObject term = value.toObject();
        const QJsonValue id = term.value(QStringLiteral("id"));
        trend.append(QJsonObject{{QStringLiteral("term_id"), id},
                                 {QStringLiteral("term"), term.value(QStringLiteral("name"))},
                                 {QStringLiteral("average"), terms.value(textOf(id)).average()}});
    }

    qint64 present = 0;
    qint64 days = 0;
    qint64 recordedDays = 0;
    for (const QJsonValue& value : rows.attendance) {
        const QJsonObject record = value.toObject();
        const qint64 recordDays = wholeNumber(record.value(QStringLiteral("school_days")));
        present += wholeNumber(record.value(QStringLiteral("present_days")));
        days += recordDays;
        // The largest single record, not a sum. Records of 54 out of 60 and 45 out of 60 days give
        // 99 of 120, a rate of 82.5, and 60 recorded days.
        recordedDays = std::max(recordedDays, recordDays);
    }

    // A set, so a teacher with several assignments counts once.
    QSet<QString> teachers;
    for (const QJsonValue& value : rows.assignments) {
        const QJsonValue teacher = value.toObject().value(QStringLiteral("teacher_user_id"));
        if (teacher.isString())
            teachers.insert(teacher.toString());
    }

    QJsonArray subjectRows;
    for (int i = 0; i < subjects.keys().size(); ++i) {
        const QString& id = subjects.keys().at(i);
        subjectRows.append(QJsonObject{
            {subjectKey, id},
            {QStringLiteral("subject"), subjectNames.value(id, QStringLiteral("Subject"))},
            {QStringLiteral("average"), subjects.at(i).average()},
            {QStringLiteral("entries"), subjects.at(i).count},
        });
    }
    sortByAverage(subjectRows);

    QJsonArray gradeRows;
    QStringList fixedBands;
    for (int band = 1; band <= 9; ++band)
        fixedBands.append(QString::number(band));
    // Bands 1 to 9 appear even when nobody has them. Reading bands[band] adds a missing one with
    // 0, which is why the next loop has to skip the fixed bands.
    for (const QString& band : fixedBands)
        gradeRows.append(
            QJsonObject{{QStringLiteral("grade"), band}, {QStringLiteral("count"), bands[band]}});
    // The other bands follow in the order first met. Grades 3, N/A, 3 give nine rows, with 2
    // against band 3 and 0 against the rest, then N/A with 1.
    for (int i = 0; i < bands.keys().size(); ++i) {
        if (!fixedBands.contains(bands.keys().at(i)))
            gradeRows.append(QJsonObject{{QStringLiteral("grade"), bands.keys().at(i)},
                                         {QStringLiteral("count"), bands.at(i)}});
    }

    // Every approved result counts here, one without a total as 0.
    Tally overall;
    // This can differ from the averages above: a result of 80 and one without a total give 40
    // here, while the subject average stays 80.
    for (const QJsonValue& value : rows.termResults)
        overall.add(numberOf(value.toObject().value(totalKey)));

    // Complete: a result for every period of the learner's first enrolled class in the term.
    QHash<QString, QString> enrolledClass;
    for (const QJsonValue& value : rows.enrolments) {
        const QJsonObject enrolment = value.toObject();
        const QString id = textOf(enrolment.value(studentKey));
        // Unlike the names above, the first enrolment wins here.
        if (!enrolledClass.contains(id))
            enrolledClass.insert(id, text(enrolment, classKey));
    }
    QHash<QString, int> classPeriods;
    for (const QJsonValue& value : rows.termPeriods)
        ++classPeriods[textOf(value.toObject().value(classKey))];
    int complete = 0;
    // Has to go over the full list, before it is cut to ten, or complete learners ranked lower
    // would be missed.
    for (const QJsonValue& value : std::as_const(learnerRows)) {
        const QJsonObject learner = value.toObject();
        const QString classId = enrolledClass.value(learner.value(studentKey).toString());
        const int periods = classId.isEmpty() ? 0 : classPeriods.value(classId);
        // With 8 periods in the class, 8 scored results make a learner complete and 7 do not.
        if (periods >= 1 && learner.value(QStringLiteral("subjects")).toInt() == periods)
            ++complete;
    }

    QJsonArray topLearners;
    // The rows are already sorted, so these are the ten highest averages, or fewer when there are
    // not that many learners.
    for (qsizetype i = 0; i < std::min<qsizetype>(10, learnerRows.size()); ++i)
        topLearners.append(learnerRows.at(i));

    // The students figure counts enrolment rows with a text learner id, so it can be lower than
    // enrolments, which counts the rows themselves. Without any school days the attendance rate is
    // 0 instead of a division by zero.
    return QJsonObject{
        {QStringLiteral("students"), int(learnerIds(rows.enrolments).size())},
        {QStringLiteral("teachers"), int(teachers.size())},
        {QStringLiteral("classes"), rows.classId ? 1 : rows.activeClasses},
        {QStringLiteral("approved_results"), int(rows.termResults.size())},
        {QStringLiteral("average"), overall.average()},
        {QStringLiteral("attendance_rate"), days == 0 ? 0.0 : double(present) / double(days) * 100},
        {QStringLiteral("recorded_days"), recordedDays},
        {QStringLiteral("subject_performance"), subjectRows},
        {QStringLiteral("grade_distribution"), gradeRows},
        {QStringLiteral("learners"), topLearners},
        {QStringLiteral("trend"), trend},
        {QStringLiteral("enrolments"), int(rows.enrolments.size())},
        {QStringLiteral("complete_learners"), complete},
    };
}

} // namespace velmora::app::results::analytics_figures
