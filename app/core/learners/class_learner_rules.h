#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// What the class learners page, its learner editor and its export show and check.
namespace velmora::app::learners::class_learners {

inline constexpr int maxImportRows = 500;
inline constexpr int maxExportRows = 1000;
inline constexpr int maxCommentLength = 1000;

// Whether the teacher may register and edit learners of the assignment's class: learner
// management switched on and the year current, both exactly true.
bool canEditLearners(const QJsonObject& assignment);
// "B5 Gold — 2026/2027".
QString assignmentLabel(const QJsonObject& assignment);
// "BAS-0001 • Female", or "… • Gender not specified" without a gender.
QString learnerSubtitle(const QJsonObject& learner);

// An empty text, or a real "YYYY-MM-DD" day from 1900 up to now.
bool isValidPastDate(const QString& text, const QDateTime& now);
// The editor's failure line: the saved-details sentence first when the details were saved.
QString editorFailure(bool detailsSaved, const QString& message);

// "Velmora_Basic_7_A_Learners.xlsx" for "Basic 7/A" and "xlsx".
QString exportFileName(const QString& className, const QString& format);

} // namespace velmora::app::learners::class_learners
