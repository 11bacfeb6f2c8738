#pragma once

#include "app/core/common/latest_request.h"
#include "app/widgets/dialog_base.h"

#include <QJsonArray>
#include <functional>
#include <optional>

class QComboBox;

namespace velmora::app {

// What the create dialog gives back: the chosen teaching assignment, term and scheme.
struct PeriodChoice {
    QString assignmentId;
    QString termId;
    QString schemeId;
};

// "Create assessment period": a teaching assignment, a term of its academic year and a scheme.
// Choosing another assignment reads its year's terms. It creates the period with save once all
// three are chosen, and stays open until that ends.
class CreatePeriodDialog : public DialogBase {
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<void>(PeriodChoice)>;

    CreatePeriodDialog(QWidget* parent, const QJsonArray& assignments, const QJsonArray& schemes,
                       const QJsonArray& terms, const std::optional<QString>& scheme, Save save);

    PeriodChoice choice() const;

private:
    QCoro::Task<void> readTerms(int assignmentIndex);

    QJsonArray m_assignments;
    QComboBox* m_assignment;
    QComboBox* m_term;
    QComboBox* m_scheme;
    LatestRequest m_termReads;
};

} // namespace velmora::app
