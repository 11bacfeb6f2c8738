#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The help assistant's sheet.
class VelmoraAssistantSheet : public TitledPage {
    Q_OBJECT
public:
    VelmoraAssistantSheet(QString role, QString route, QString schoolName,
                          QWidget* parent = nullptr);
    const QString& role() const { return m_role; }
    const QString& route() const { return m_route; }
    const QString& schoolName() const { return m_schoolName; }

private:
    QString m_role;
    QString m_route;
    QString m_schoolName;
};

} // namespace velmora::app
