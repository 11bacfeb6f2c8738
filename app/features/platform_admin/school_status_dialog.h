#pragma once

#include "app/widgets/dialog_base.h"

#include <QJsonObject>
#include <functional>
#include <optional>

class QPlainTextEdit;

namespace velmora::app {

// Asks before a school's platform access changes: restoring a suspended school, or suspending any
// other with a reason of at least five characters (refused in the dialog, which stays open). The
// change is made with change, the dialog open until it ends.
class SchoolStatusDialog : public DialogBase {
    Q_OBJECT
public:
    // Restoring or not, and the reason as typed, trimmed (none when restoring).
    using Change = std::function<QCoro::Task<void>(bool restoring, std::optional<QString> reason)>;

    SchoolStatusDialog(QWidget* parent, const QJsonObject& school, Change change);

    bool isRestoring() const { return m_restoring; }

private:
    QString reason() const;

    bool m_restoring;
    QPlainTextEdit* m_reason = nullptr;
};

} // namespace velmora::app
