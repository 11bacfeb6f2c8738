#include "app/features/auth/teacher_invitation_page.h"

namespace velmora::app {

TeacherInvitationPage::TeacherInvitationPage(QString invitationId, QString token, QWidget* parent)
    : TitledPage(parent, Style::Account)
    , m_invitationId(std::move(invitationId))
    , m_token(std::move(token)) {}

} // namespace velmora::app
