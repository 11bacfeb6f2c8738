#pragma once

#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>

namespace velmora::app {

class LongList;

// "School Communications": the administrators' announcements to portal accounts (drafted,
// published, archived, deleted while drafts) and the bulk SMS to guardians.
class CommunicationsPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit CommunicationsPage(QWidget* parent = nullptr);

    QCoro::Task<void> load();

private:
    struct Loaded;

    QCoro::Task<void> act(PageAction action);
    QCoro::Task<void> compose();
    QCoro::Task<void> composeSms();
    void render();
    QWidget* announcementCard(const QJsonObject& announcement);

    QJsonArray m_announcements;
    QJsonArray m_classes;
    QJsonArray m_learners;
    QJsonArray m_years;
    // Made once, put into each column drawn anew.
    LongList* m_list;
};

} // namespace velmora::app
