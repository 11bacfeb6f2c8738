#pragma once

#include "app/core/import/tabular_parser.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace velmora::app::assessment {

// One learner's score from an imported file, ready to send.
struct SbaScoreRow {
    QJsonValue studentId; // as the register gives it
    QString studentCode;  // trimmed, as in the file
    QString fullName;     // the register learner's
    double score = 0;

    bool operator==(const SbaScoreRow&) const = default;
};

// Checks an imported score file against one SBA activity and the class's learners: all or
// nothing, stopping at the first fault with its sentence (a FormatError). Blank scores are left
// out, so those learners keep their marks.
class SbaScoreImport {
public:
    SbaScoreImport() = delete;

    // rows: a row set from TabularImport::pick; learners: the register's learner maps. The
    // validated rows in file order.
    static QList<SbaScoreRow> validate(const TabularRows& rows, const QJsonArray& learners,
                                       const QString& title, double maximum);
};

} // namespace velmora::app::assessment
