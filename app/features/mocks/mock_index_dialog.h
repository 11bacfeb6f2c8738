#pragma once

#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <optional>

class QLabel;
class QLineEdit;

namespace velmora::app {

// "Basic 9 mock index numbers": one field per learner of the sitting, filled with the number they
// hold. Closes with the rows to send only when every learner has a number of 1 to 32 characters
// and no two are equal ignoring case; only its buttons close it.
class MockIndexDialog : public DialogBase {
    Q_OBJECT
public:
    MockIndexDialog(QWidget* parent, const QList<QJsonObject>& learners);

    // One {student_id, index_number} per learner in register order, numbers trimmed; none when
    // cancelled.
    static QCoro::Task<std::optional<QJsonArray>> ask(QWidget* parent, QList<QJsonObject> learners);

private:
    void save();

    QList<QJsonObject> m_learners;
    QList<QLineEdit*> m_fields;
    QLabel* m_message;
    QJsonArray m_rows;
};

} // namespace velmora::app
