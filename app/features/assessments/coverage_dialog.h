#pragma once

#include "app/widgets/dialog_base.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <optional>

class QComboBox;
class QLineEdit;

namespace velmora::app {

// "Add curriculum coverage" (no row) or "Edit curriculum coverage": the references, cognitive
// demand, item type and marks of one coverage row and the core competences it assesses. It closes
// with a row only when its marks are above zero.
class CoverageDialog : public DialogBase {
    Q_OBJECT
public:
    CoverageDialog(QWidget* parent, const QJsonArray& competences,
                   const std::optional<QJsonObject>& existing);

    // The row as typed: exactly the nine keys of a coverage row.
    QJsonObject row() const;

private:
    QWidget* competenceChips(const QJsonArray& competences);

    QLineEdit* m_strand;
    QLineEdit* m_subStrand;
    QLineEdit* m_standard;
    QLineEdit* m_indicator;
    QLineEdit* m_marks;
    QComboBox* m_cognitive;
    QComboBox* m_itemType;
    QStringList m_selected; // competence codes in the order chosen
};

} // namespace velmora::app
