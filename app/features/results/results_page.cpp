#include "app/features/results/results_page.h"

namespace velmora::app {

ResultsPage::ResultsPage(std::optional<QString> periodId, QWidget* parent)
    : TitledPage(parent)
    , m_periodId(std::move(periodId)) {}

} // namespace velmora::app
