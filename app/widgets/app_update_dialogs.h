#pragma once

#include "app/core/app/app_release.h"
#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroTask>

class QLabel;
class QPushButton;

namespace velmora::app {

// Offers a newer installer: "Download update" opens it in the browser and closes; "Later"
// closes. Only the buttons close it.
class AppUpdateDialog : public DialogBase {
    Q_OBJECT
public:
    AppUpdateDialog(QWidget* parent, app::AppRelease release);

    // Shows the dialog over parent's window and waits until it closes.
    static QCoro::Task<void> offer(QWidget* parent, app::AppRelease release);

    static QString openFailedText();

private:
    void download();

    app::AppRelease m_release;
    QLabel* m_error;
    QPushButton* m_later;
    QPushButton* m_download;
};

// Offers the signed-in user desktop alerts. Closed by "Later" or after alerts were turned on it
// ends as offered; closed because another user is signed in meanwhile it ends without a result.
// Only the buttons close it.
class AlertsOfferDialog : public DialogBase {
    Q_OBJECT
public:
    AlertsOfferDialog(QWidget* parent, QString userId);

    // Shows the dialog and waits; true when the offer was made to that user.
    static QCoro::Task<bool> offer(QWidget* parent, QString userId);

    static QString enableFailedText();

private:
    QCoro::Task<void> allow();
    void setBusy(bool busy);

    QString m_userId;
    QLabel* m_message;
    QPushButton* m_later;
    QPushButton* m_allow;
};

} // namespace velmora::app
