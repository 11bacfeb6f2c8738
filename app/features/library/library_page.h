#pragma once

#include "app/core/common/search_texts.h"
#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

class QBoxLayout;
class QButtonGroup;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace velmora::app {

class KeptScrollArea;
class LongList;

// The administrator's school library: four metrics, the catalogue of titles with their copies,
// and the circulation of copies to learners and teachers with the overdue ones marked.
class LibraryPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit LibraryPage(QWidget* parent = nullptr);

    // Reads the titles (active ones, or all for the archived view), every loan, the learners and
    // the teachers again; a caller who is not an administrator is sent home.
    QCoro::Task<void> load();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Loaded {
        bool admin = false;
        QJsonArray titles;
        QJsonArray loans;
        QJsonArray learners;
        QJsonArray teachers;
    };

    QWidget* metrics();
    QWidget* tabsCard();
    QWidget* catalogueView();
    QWidget* circulationView();
    QButtonGroup* segments(QBoxLayout* row, const QList<QPair<QString, QString>>& choices,
                           const QString& chosen);

    void apply(Loaded loaded);
    void applyFit();
    void redraw();
    void redrawTitles();
    void redrawLoans();

    QCoro::Task<void> editTitle(QJsonObject row);
    QCoro::Task<void> issue();
    QCoro::Task<void> toggleActive(QJsonObject row);
    QCoro::Task<void> giveBack(QJsonObject loan);

    QString m_titleFilter = QStringLiteral("active");
    QString m_loanFilter = QStringLiteral("active");
    QJsonArray m_titles;
    SearchTexts m_titleTexts; // what the search finds each title by, found once per load
    QJsonArray m_loans;
    QJsonArray m_learners;
    QJsonArray m_teachers;
    int m_width = 0;

    QGridLayout* m_metricsGrid = nullptr;
    QList<QWidget*> m_metricCards;
    QLabel* m_titleCount = nullptr;
    QLabel* m_copyCount = nullptr;
    QLabel* m_availableCount = nullptr;
    QLabel* m_overdueCount = nullptr;
    QTabBar* m_tabBar = nullptr;
    QStackedWidget* m_tabs = nullptr;
    QBoxLayout* m_toolbarLayout = nullptr;
    QLineEdit* m_search = nullptr;
    KeptScrollArea* m_titleList = nullptr;
    KeptScrollArea* m_loanList = nullptr;
    LongList* m_titleRows = nullptr;
    LongList* m_loanRows = nullptr;
};

} // namespace velmora::app
