#pragma once

#include "app/widgets/dialog_base.h"

#include <QJsonArray>
#include <functional>
#include <optional>

class QComboBox;

namespace velmora::app {

// "Prepare term assessments": a term of the selected year and a scheme, or the school's default
// scheme. "Review" runs review with the choice, the dialog open until it ends, and closes it once
// it succeeded.
class PrepareTermDialog : public DialogBase {
    Q_OBJECT
public:
    // The term and the scheme (none for the school's default).
    using Review = std::function<QCoro::Task<void>(QString, std::optional<QString>)>;

    PrepareTermDialog(QWidget* parent, const QJsonArray& terms, const QJsonArray& schemes,
                      Review review);

    QString termId() const;
    // None for the school's default scheme.
    std::optional<QString> schemeId() const;

private:
    QComboBox* m_term;
    QComboBox* m_scheme;
};

} // namespace velmora::app
