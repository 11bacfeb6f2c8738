#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The invited teacher's landing page.
class TeacherInvitationPage : public TitledPage {
    Q_OBJECT
public:
    TeacherInvitationPage(QString invitationId, QString token, QWidget* parent = nullptr);
    const QString& invitationId() const { return m_invitationId; }
    const QString& token() const { return m_token; }

private:
    QString m_invitationId;
    QString m_token;
};

} // namespace velmora::app
