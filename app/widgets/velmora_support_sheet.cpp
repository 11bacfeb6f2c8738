#include "app/widgets/velmora_support_sheet.h"

namespace velmora::app {

VelmoraSupportSheet::VelmoraSupportSheet(QString role, QString route, QString schoolName,
                                         QWidget* parent)
    : TitledPage(parent)
    , m_role(std::move(role))
    , m_route(std::move(route))
    , m_schoolName(std::move(schoolName)) {
    setWindowTitle(QStringLiteral("Contact support"));
}

} // namespace velmora::app
