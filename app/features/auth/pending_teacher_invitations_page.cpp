#include "app/features/auth/pending_teacher_invitations_page.h"

namespace velmora::app {

PendingTeacherInvitationsPage::PendingTeacherInvitationsPage(QWidget* parent)
    : TitledPage(parent, Style::Account) {}

} // namespace velmora::app
