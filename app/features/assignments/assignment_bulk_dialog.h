#pragma once

#include "app/widgets/dialog_base.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QLabel;

namespace velmora::app {

// One active class of the bulk dialog with the subjects it offers.
struct AssignmentClassSection {
    QJsonObject schoolClass;
    QList<QJsonObject> subjects;
};

// Every class and subject one teacher handles in one academic year, ticked as chips. Pairs that
// are not shown (an archived class, a subject no longer offered) stay in the selection untouched.
// "Save assignments" saves the selection with save, the dialog open until that ends; "Cancel" or
// a click outside rejects.
class AssignmentBulkDialog : public DialogBase {
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<void>(QStringList)>;

    AssignmentBulkDialog(QWidget* parent, const QString& title, const QString& yearLine,
                         QList<AssignmentClassSection> sections, QStringList selection, Save save);

private:
    void toggle(const QString& key, bool on);

    QStringList m_selection;
    QLabel* m_count;
};

} // namespace velmora::app
