#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The pending teacher invitations page.
class PendingTeacherInvitationsPage : public TitledPage {
    Q_OBJECT
public:
    explicit PendingTeacherInvitationsPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
