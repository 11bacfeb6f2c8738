#pragma once

#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QSet>

class QCheckBox;

namespace velmora::app {

// The school's active subjects with a tick for each one taught in the class. Every tick and
// untick is written at once (a link is never deleted, only set inactive); a box changes only when
// its write has finished, and a failed write leaves it as it was.
class ClassSubjectsDialog : public DialogBase {
    Q_OBJECT
public:
    ClassSubjectsDialog(QWidget* parent, const QString& classId, const QString& className,
                        const QJsonArray& subjects, const QJsonArray& links);

private:
    QCoro::Task<void> tick(QString subjectId);
    QCoro::Task<void> untick(QString subjectId);
    void refresh();

    QString m_classId;
    QHash<QString, QString> m_linkIds; // subject id → link id
    QSet<QString> m_ticked;
    QHash<QString, QCheckBox*> m_boxes;
};

} // namespace velmora::app
