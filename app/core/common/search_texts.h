#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace velmora::app {

// What a list's search looks in, for each of its rows, found once when the rows arrive and kept in
// lower case: a key typed into the search then costs one pass over these texts, not reading and
// lowering every row again. A row's text is its fields as its search reads them: joined with a
// space where a search may run from one field into the next, or each on a line of its own where it
// finds a row by any one field (a search is typed on one line).
class SearchTexts {
public:
    using Text = std::function<QString(const QJsonObject& row)>;

    SearchTexts() = default;
    SearchTexts(const QJsonArray& rows, const Text& text);
    SearchTexts(const QList<QJsonObject>& rows, const Text& text);

    // What is typed, as the texts are compared with it: trimmed, in lower case.
    static QString wanted(const QString& typed) { return typed.trimmed().toLower(); }
    // Whether row index holds wanted (as wanted() gives it); an empty wanted is held by every row.
    bool holds(qsizetype index, const QString& wanted) const {
        return wanted.isEmpty() || m_texts.at(index).contains(wanted);
    }
    qsizetype size() const { return m_texts.size(); }

private:
    QStringList m_texts;
};

} // namespace velmora::app
