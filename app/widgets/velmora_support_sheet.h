#pragma once

#include "app/core/common/latest_request.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace velmora::app {

class LongList;
class ResponsiveRow;

// The support desk from the help button. A school user raises a ticket (with diagnostics of where
// and who, never a secret) and follows their own tickets; the platform operator works the queue of
// every school with status and priority filters. A ticket opens in its detail sheet, and the list
// is read again when that closes.
class VelmoraSupportSheet : public QWidget {
    Q_OBJECT
public:
    VelmoraSupportSheet(QString role, QString route, QString schoolName, QWidget* parent = nullptr);

    const QString& role() const { return m_role; }
    const QString& route() const { return m_route; }
    const QString& schoolName() const { return m_schoolName; }
    bool isPlatformMode() const { return m_platformMode; }
    bool isLoading() const { return m_loading; }
    bool isSubmitting() const { return m_submitting; }
    const QJsonArray& tickets() const { return m_tickets; }

    // Reads the list again; a reply to a load that a newer one replaced is dropped.
    QCoro::Task<void> load();
    QCoro::Task<void> submit();
    // Shows the ticket's detail sheet; the list is read again when it closes.
    void openTicket(const QJsonObject& ticket);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildForm();
    QWidget* buildFilters();
    void showList();
    void setSubmitting(bool submitting);

    QString m_role;
    QString m_route;
    QString m_schoolName;
    bool m_platformMode;
    QJsonArray m_tickets;
    bool m_loading = true;
    bool m_submitting = false;
    QString m_category = QStringLiteral("other");
    QString m_priority = QStringLiteral("normal");
    QString m_statusFilter = QStringLiteral("all");
    QString m_priorityFilter = QStringLiteral("all");
    LatestRequest m_loads;

    QComboBox* m_categoryField = nullptr;
    QComboBox* m_priorityField = nullptr;
    QLineEdit* m_subject = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QLabel* m_descriptionCount = nullptr;
    QPushButton* m_submit = nullptr;
    ResponsiveRow* m_choices = nullptr;
    QLabel* m_count = nullptr;
    QProgressBar* m_progress = nullptr;
    LongList* m_list = nullptr;
};

} // namespace velmora::app
