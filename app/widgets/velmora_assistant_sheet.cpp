#include "app/widgets/velmora_assistant_sheet.h"

namespace velmora::app {

VelmoraAssistantSheet::VelmoraAssistantSheet(QString role, QString route, QString schoolName,
                                             QWidget* parent)
    : TitledPage(parent)
    , m_role(std::move(role))
    , m_route(std::move(route))
    , m_schoolName(std::move(schoolName)) {
    setWindowTitle(QStringLiteral("Ask Velmora"));
}

} // namespace velmora::app
