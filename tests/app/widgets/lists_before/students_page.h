// The page as it was before its list drew only the rows in sight, for tools/bench-lists to
// measure beside the page of today. Not built into the application.
#pragma once

#include "app/core/common/latest_request.h"
#include "app/core/common/list_pager.h"
#include "app/widgets/long_list.h"
#include "app/widgets/page/workspace_page.h"
#include "tests/app/widgets/lists_before/learner_register.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <optional>

class QButtonGroup;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace velmora::app::before {

// The learner register: every learner of the school with their class in one academic year,
// counts, search and filters; administrators add, edit and delete learners and remove a
// learner's enrolment of the year.
class StudentsPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit StudentsPage(QWidget* parent = nullptr);

    // The width from which the page shows its table with columns.
    static constexpr int wideWidth = 900;

protected:
    bool arrangeFor(int width) override;

private:
    void addHeader();
    QWidget* stats();
    QWidget* filters();
    void placeFilters();
    QCoro::Task<void> load();
    QCoro::Task<void> onYearChanged(QString yearId);
    QCoro::Task<void> openStudentEditor(std::optional<QJsonObject> learner);
    QCoro::Task<void> deleteStudent(QJsonObject learner);
    QCoro::Task<void> removeEnrollment(QJsonObject learner);
    void redraw();
    void fillChoices();
    void showList();
    void fillList();
    QWidget* learnerRow(const QJsonObject& learner);
    QWidget* tableHeader();

    LearnerRegister m_register;
    LatestRequest m_yearReads;
    ListPager m_pager{50};
    bool m_yearLoading = false;
    bool m_admin = false;
    bool m_wide = true;

    QLabel* m_yearChip = nullptr;
    QPushButton* m_add = nullptr;
    QGridLayout* m_statsGrid = nullptr;
    QList<QWidget*> m_statTiles;
    QList<QLabel*> m_counts;
    QLineEdit* m_search = nullptr;
    QComboBox* m_year = nullptr;
    QComboBox* m_class = nullptr;
    QButtonGroup* m_statuses = nullptr;
    QPushButton* m_reset = nullptr;
    QGridLayout* m_filtersGrid = nullptr;
    QList<QWidget*> m_filterFields;
    QVBoxLayout* m_list = nullptr; // what stands above the rows: busy bar, empty text, header
    velmora::app::LongList* m_rows = nullptr;
    QVBoxLayout* m_pages = nullptr; // the pager under the rows
};

} // namespace velmora::app::before
