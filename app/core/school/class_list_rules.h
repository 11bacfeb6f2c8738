#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

// What the classes page shows of its rows: the search, the paging lines and the sentences of
// its dialogs.
namespace velmora::app::school::class_list {

inline constexpr int pageSize = 8;

// The level read as a number and cut to an integer; 0 without one.
int levelOf(const QJsonObject& row);

// Rows whose name contains the query, or whose level ("7") or "basic 7" does, ignoring case and
// the query's outer spaces; a blank query keeps every row. The rows keep their order.
QList<QJsonObject> filtered(const QJsonArray& rows, const QString& query);

// 0 for no rows, else the rows divided by pageSize, rounded up.
int pageCount(int rowCount);
// "Showing 9–9 of 9" for the page (zero-based) of total rows.
QString showingLine(int page, int total);
// "1 class", "8 classes".
QString countLine(int total);

// "Basic 7 • 3 subjects configured".
QString detailLine(int level, int subjectCount);

// The confirmation of deleting a class that nothing uses, with its class-subject links.
QString deleteQuestion(const QString& name, int links);
// Why a class in use cannot be deleted, with its usage counts.
QString inUseExplanation(const QString& name, const QMap<QString, int>& usage);
// Whether the usage blocks deletion (class-subject links do not).
bool inUse(const QMap<QString, int>& usage);

// "Academic structure ready: 8 classes, 12 subjects and 64 class-subject links."
QString setupReport(const QJsonObject& reply);

} // namespace velmora::app::school::class_list
