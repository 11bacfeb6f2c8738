#include "features/marks/marks_page.h"

namespace velmora::app {

MarksPage::MarksPage(std::optional<QString> periodId, QWidget* parent)
    : TitledPage(QStringLiteral("Marks entry"), parent)
    , m_periodId(std::move(periodId)) {}

} // namespace velmora::app
