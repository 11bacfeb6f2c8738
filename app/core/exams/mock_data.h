#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace velmora::app::exams {

// How the mock examination screens read, show and check numbers: backend rows and numbers as
// the server sends them (integers, decimals or numeric text), marks and amounts of at most two
// decimals, the nine school grade minima and a sitting's paper set. A rule that fails throws a
// FormatError carrying the sentence for the user.
class MockData {
public:
    MockData() = delete;

    // The objects of a list, in order; anything that is not a list gives none. A list element
    // that is not an object is a malformed reply and throws.
    static QList<QJsonObject> rows(const QJsonValue& value);
    // A JSON number, or text holding one (blanks around it allowed); none for anything else.
    static std::optional<double> number(const QJsonValue& value);
    // What a mark field starts with for a stored mark: the mark as display() shows it, or empty
    // when there is no number, so that saving it again keeps the mark missing.
    static QString fieldText(const QJsonValue& rawScore);
    // Two decimals with a trailing ".00" removed (12, 12.50, -3); "Missing" when not a number.
    static QString display(const QJsonValue& value);
    // A typed mark or amount from 0 to maximum with at most two decimals; none when blank.
    static std::optional<double> score(const QString& text, double maximum);
    // Nine comma-separated percentages, strictly decreasing from Grade 1 and 0 for Grade 9.
    static QList<double> minima(const QString& text);
    // Between 1 and 50 papers, each with a subject, a title of 1 to 100 characters unique in its
    // subject ignoring case, a maximum and a weight; the weights of each subject total 100.
    static void validatePapers(const QJsonArray& papers);
    // The change from the first to the latest percentage: "+12.50 percentage points",
    // "-5 percentage points", or "Not comparable" when either is not a number.
    static QString movement(const QJsonValue& first, const QJsonValue& latest);

    // The sentence every refused amount fails with.
    static QString amountRule(double maximum);

    static inline const QString missing = QStringLiteral("Missing");
};

} // namespace velmora::app::exams
