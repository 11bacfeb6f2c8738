#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>

namespace velmora::app::assessment {

// The XLSX workbook a teacher downloads for one SBA activity, fills in and imports again: one
// sheet "Activity scores" with a row per learner (sorted by name, then code), a yellow score
// column to fill, and the activity's title and maximum on every row so that a file is checked
// against the activity it was made for.
class SbaScoreTemplate {
public:
    SbaScoreTemplate() = delete;

    static inline const QString sheetName = QStringLiteral("Activity scores");

    // learners: the register's learner maps (student_id, student_code, full_name). Refusals are
    // FormatErrors.
    static QByteArray create(const QString& title, const QJsonArray& learners, double maximum);
};

} // namespace velmora::app::assessment
