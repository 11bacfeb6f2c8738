#include "app/features/marks/marks_page.h"

namespace velmora::app {

MarksPage::MarksPage(std::optional<QString> periodId, QWidget* parent)
    : TitledPage(parent)
    , m_periodId(std::move(periodId)) {}

} // namespace velmora::app
