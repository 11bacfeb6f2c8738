#pragma once

#include <QDate>
#include <QList>
#include <QString>

// The teacher workspace's eight teaching tools and the Marking Assistant's fixed rule.
namespace velmora::app::teacher_workspace {

struct TeachingTool {
    QString title;
    QString typeCode;
    QString description;
    QString hint; // empty: the dialog shows no hint line
};
// In the order of the grid.
const QList<TeachingTool>& teachingTools();
const QString& markingTypeCode();

// What the Marking Assistant prepares from what the teacher typed.
struct MarkingFeedback {
    double percentage = 0;
    QString sentence;
    QString title;
    QString content;
};
// A score that does not read as a number counts as 0, a maximum as 100; a maximum of 0 or less
// gives 0 %. Nothing else is checked: a score above the maximum gives more than 100 %.
MarkingFeedback markingFeedback(const QString& score, const QString& maximum,
                                const QString& observation, const QDate& today);

} // namespace velmora::app::teacher_workspace
