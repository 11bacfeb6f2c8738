#pragma once

#include "app/widgets/dialog_base.h"

#include <QJsonArray>
#include <optional>

class QComboBox;

namespace velmora::app {

// "Prepare term assessments": a term of the selected year and a scheme, or the school's default
// scheme. "Review" closes it with the choice.
class PrepareTermDialog : public DialogBase {
    Q_OBJECT
public:
    PrepareTermDialog(QWidget* parent, const QJsonArray& terms, const QJsonArray& schemes);

    QString termId() const;
    // None for the school's default scheme.
    std::optional<QString> schemeId() const;

private:
    QComboBox* m_term;
    QComboBox* m_scheme;
};

} // namespace velmora::app
