#include "widgets/velmora_assistant_sheet.h"

namespace velmora::app {

VelmoraAssistantSheet::VelmoraAssistantSheet(QString role, QString route, QString schoolName,
                                             QWidget* parent)
    : TitledPage(QStringLiteral("Ask Velmora"), parent)
    , m_role(std::move(role))
    , m_route(std::move(route))
    , m_schoolName(std::move(schoolName)) {}

} // namespace velmora::app
