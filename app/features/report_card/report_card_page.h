#pragma once

#include "app/core/common/latest_request.h"
#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

class KeptScrollArea;
class ReportDetailsEditor;

// The school administrator's report cards: choose a term and a learner, see the report with its
// readiness, edit the report details, publish or withdraw the report for the parent portal, print
// the card, and prepare a class's report cards as one PDF. Every action works on the report shown,
// and a reply for an earlier choice never replaces the report of a later one.
class ReportCardPage : public WorkspacePage {
    Q_OBJECT
public:
    static inline const QString printJobName = QStringLiteral("Velmora Report Card");
    static inline const QString classFileName = QStringLiteral("Velmora_Class_Reports.pdf");

    explicit ReportCardPage(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> changeTerm(QString termId);
    QCoro::Task<void> chooseLearner(QString learnerId);
    QCoro::Task<void> buildReport(bool showLoader);
    QCoro::Task<void> saveDetails();
    QCoro::Task<void> togglePublish();
    QCoro::Task<void> printReport();
    QCoro::Task<void> printClassReports();

    void showSelectors();
    // Draws the report shown; fillDetails puts its details into the fields.
    void showReport(bool fillDetails = true);
    void updateActions();
    bool isWide() const;

    QPushButton* m_classPdf;
    QPushButton* m_publish;
    QPushButton* m_print;
    QComboBox* m_termBox;
    QComboBox* m_learnerBox;
    QLabel* m_yearLine;
    QPushButton* m_refresh;
    QWidget* m_placeholder;
    QVBoxLayout* m_workspace;
    QPointer<ReportDetailsEditor> m_editor;
    // Made once: each report's subject rows go into it.
    KeptScrollArea* m_subjects;

    QJsonArray m_terms;
    QJsonArray m_learners;
    QString m_termId;
    QString m_learnerId;
    QJsonObject m_report; // empty until a report has been built
    bool m_reportLoading = false;
    bool m_saving = false;
    bool m_publishing = false;
    bool m_batchRunning = false;
    bool m_canManage = false;
    bool m_shownWide = false;
    QString m_batchProgress;
    LatestRequest m_reportLoads;
    LatestRequest m_learnerLoads;
};

} // namespace velmora::app
