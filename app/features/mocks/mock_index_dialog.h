#pragma once

#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace velmora::app {

// "Basic 9 mock index numbers": one field per learner of the sitting, filled with the number they
// hold. Saves the rows only when every learner has a number of 1 to 32 characters and no two are
// equal ignoring case, and stays open until that ends; only its buttons close it.
class MockIndexDialog : public DialogBase {
    Q_OBJECT
public:
    // Saves one {student_id, index_number} per learner in register order, numbers trimmed.
    using Save = std::function<QCoro::Task<void>(QJsonArray)>;

    MockIndexDialog(QWidget* parent, const QList<QJsonObject>& learners, Save save);

    // True once saved.
    static QCoro::Task<bool> ask(QWidget* parent, QList<QJsonObject> learners, Save save);

private:
    // The rows to save, none when the numbers are refused (the dialog says why).
    std::optional<QJsonArray> chosenRows() const;

    QList<QJsonObject> m_learners;
    QList<QLineEdit*> m_fields;
    QLabel* m_message;
};

} // namespace velmora::app
