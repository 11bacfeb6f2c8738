#pragma once

#include "app/core/learners/admission_list.h"
#include "app/core/learners/admissions_service.h"
#include "app/core/learners/learner_register.h"
#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <optional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

class LongList;

// The admission applications of one academic year: counts by status, search and a status
// filter, and per application edit, accept (the backend makes the learner; the applicant photo
// follows) and a status menu. Administrators only; anyone else is sent home.
class AdmissionsPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit AdmissionsPage(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* content();
    QWidget* metrics();
    QWidget* filterCard();
    QCoro::Task<void> load();
    QCoro::Task<void> onYear(QString yearId);
    QCoro::Task<void> changeStatus(QJsonObject application, QString status);
    QCoro::Task<void> accept(QJsonObject application);
    QCoro::Task<void> openForm(std::optional<QJsonObject> application);
    // The applications, or the sentence that access is refused after a failed first load.
    void showDenied(bool denied);
    void showMessage(const QString& message);
    void showNextMessage();
    void fillYears();
    void arrange();
    void showList();
    void showStats();
    QWidget* applicationRow(const QJsonObject& application);

    learners::AdmissionList m_list;
    QJsonArray m_years;
    QJsonArray m_classes;
    QString m_selectedYear;
    bool m_admin = false;
    QStringList m_messages; // snack bars waiting for the one shown to go

    QPushButton* m_add;
    QWidget* m_content = nullptr;
    QLabel* m_denied = nullptr;
    QGridLayout* m_metricsGrid = nullptr;
    QList<QWidget*> m_metricTiles;
    QList<QLabel*> m_metricValues;
    QGridLayout* m_filterGrid = nullptr;
    QList<QWidget*> m_filterBlocks;
    QLineEdit* m_search = nullptr;
    QComboBox* m_year = nullptr;
    QComboBox* m_status = nullptr;
    LongList* m_rows = nullptr;
};

} // namespace velmora::app
