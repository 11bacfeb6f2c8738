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
// chosen), whether it is mandatory, and an optional due date. "Create" closes it only when the
// name and amount are valid.
class FeeItemDialog : public DialogBase {
    Q_OBJECT
public:
    // The item to create for the year, or none when the dialog was cancelled.
    static QCoro::Task<std::optional<fees::NewFeeItem>> ask(QWidget* parent, QString yearId,
                                                            QJsonArray classes);

private:
    FeeItemDialog(QWidget* parent, const QJsonArray& classes);
    QCoro::Task<void> chooseDueDate();
    void create();

    QLineEdit* m_name;
    QLabel* m_nameError;
    QLineEdit* m_amount;
    QLabel* m_amountError;
    QComboBox* m_class;
    QCheckBox* m_mandatory;
    QPushButton* m_due;
    std::optional<QDate> m_dueDate;
};

} // namespace velmora::app
