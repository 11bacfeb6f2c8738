#pragma once

#include "app/widgets/dialog_base.h"

#include <QJsonObject>

class QPlainTextEdit;

namespace velmora::app {

// Asks before a school's platform access changes: restoring a suspended school, or suspending any
// other with a reason of at least five characters (refused in the dialog, which stays open).
class SchoolStatusDialog : public DialogBase {
    Q_OBJECT
public:
    SchoolStatusDialog(QWidget* parent, const QJsonObject& school);

    bool isRestoring() const { return m_restoring; }
    // The reason as typed, trimmed; empty when restoring.
    QString reason() const;

private:
    void confirm();

    bool m_restoring;
    QPlainTextEdit* m_reason = nullptr;
};

} // namespace velmora::app
