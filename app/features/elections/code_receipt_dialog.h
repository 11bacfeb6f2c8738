#pragma once

#include "app/widgets/dialog_base.h"

#include <QJsonObject>
#include <QList>

class QLabel;
class QProgressBar;
class QPushButton;

namespace velmora::app {

// Shows freshly issued voting codes once. While it is the only copy it closes only through
// "Done - I have saved the codes": a click outside and Escape do nothing. The codes can be saved
// as a private CSV file and printed as slips, in turn and as often as needed.
class CodeReceiptDialog : public DialogBase {
    Q_OBJECT
public:
    CodeReceiptDialog(QWidget* parent, const QJsonObject& detail, const QList<QJsonObject>& codes);

    // Waits until the administrator has closed it.
    static QCoro::Task<void> show(QWidget* parent, QJsonObject detail, QList<QJsonObject> codes);

private:
    QCoro::Task<void> action(bool print);
    void setBusy(bool busy);

    QJsonObject m_detail;
    QList<QJsonObject> m_codes;
    QLabel* m_error;
    QProgressBar* m_progress;
    QList<QPushButton*> m_buttons;
};

} // namespace velmora::app
