#include "features/auth/pending_teacher_invitations_page.h"

namespace velmora::app {

PendingTeacherInvitationsPage::PendingTeacherInvitationsPage(QWidget* parent)
    : TitledPage(QStringLiteral("Teacher invitations"), parent, Style::Account) {}

} // namespace velmora::app
