#pragma once

#include "app/core/common/list_pager.h"
#include "app/core/houses/house_records.h"
#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

class LongList;

// School houses: the houses with their member counts, the learner list filtered by house, class
// and a search, one learner's house or that of up to 500 selected learners at once, and the
// filtered list saved as a CSV file. Assignments are offered only when the server's write
// permission is exactly true; filtering, refreshing and export stay available without it.
class SchoolHousesPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit SchoolHousesPage(QWidget* parent = nullptr);

    static constexpr int maxSelection = 500;

private:
    QCoro::Task<void> load();
    void accept(QJsonObject snapshot);
    QCoro::Task<void> assign(QStringList ids, std::optional<QString> houseId);
    // Reads the houses again after count learners were assigned and says so.
    QCoro::Task<void> showAssigned(qsizetype count);
    QCoro::Task<void> assignSelected();
    QCoro::Task<void> exportCsv();
    const QList<QJsonObject>& shown() const { return m_shown; }
    bool canWrite() const;
    bool busy() const;
    void setBusy(bool busy);
    void filtersChanged();
    // The house chips and the drop-downs' choices, once per snapshot.
    void renderSnapshot();
    void renderFilters();
    void renderList();
    QWidget* learnerCard(const QJsonObject& learner);

    std::optional<QJsonObject> m_snapshot;
    // The snapshot's rows, read once per snapshot: the learners sorted and searchable.
    houses::HouseLearners m_learners;
    QList<QJsonObject> m_houses;
    QList<QJsonObject> m_classes;
    QList<QJsonObject> m_shown; // the learners the filters keep, found again when they change
    QString m_houseFilter = QStringLiteral("all");
    QString m_classFilter = QStringLiteral("all");
    QString m_search;
    QSet<QString> m_selection;
    bool m_busy = false;
    ListPager m_pager{50};

    QPushButton* m_refresh;
    QWidget* m_header;
    QLabel* m_schoolLine;
    QWidget* m_chips;
    QLabel* m_readOnly;
    QProgressBar* m_progress;
    QLineEdit* m_searchField;
    QComboBox* m_houseBox;
    QComboBox* m_classBox;
    QPushButton* m_export;
    QPushButton* m_selectShown;
    QPushButton* m_assignSelected;
    QPushButton* m_clearSelection;
    QLabel* m_count;
    QLabel* m_noMatch;
    QVBoxLayout* m_list; // the pager under the cards
    LongList* m_cards;
    QWidget* m_unavailable;
};

} // namespace velmora::app
