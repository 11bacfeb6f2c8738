#pragma once

#include "app/core/fees/fees_service.h"
#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::app {

// "Create fee item": the name, an amount of zero or more, the class (all classes unless one is
// chosen), whether it is mandatory, and an optional due date. "Create" saves the item only when
// the name and amount are valid, and closes it once the item is saved; a refusal stays shown in
// the dialog with the input kept.
class FeeItemDialog : public DialogBase {
    Q_OBJECT
public:
    // Creates an item of the year; true when one was saved, false when the dialog was cancelled.
    static QCoro::Task<bool> create(QWidget* parent, QString yearId, QJsonArray classes);

private:
    FeeItemDialog(QWidget* parent, QString yearId, const QJsonArray& classes);
    QCoro::Task<void> chooseDueDate();
    QCoro::Task<void> save();

    QString m_yearId;
    QLineEdit* m_name;
    QLabel* m_nameError;
    QLineEdit* m_amount;
    QLabel* m_amountError;
    QComboBox* m_class;
    QCheckBox* m_mandatory;
    QPushButton* m_due;
    std::optional<QDate> m_dueDate;
    QLabel* m_saveError;
    QPushButton* m_create;
};

} // namespace velmora::app
