#pragma once

#include "app/core/common/latest_request.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>
#include <functional>
#include <optional>

namespace velmora::app {

class LoadingScroll;

// "School Communications": the administrators' announcements to portal accounts (drafted,
// published, archived, deleted while drafts) and the bulk SMS to guardians.
class CommunicationsPage : public QWidget {
    Q_OBJECT
public:
    explicit CommunicationsPage(QWidget* parent = nullptr);

    QCoro::Task<void> load();

private:
    using Action = std::function<QCoro::Task<void>()>;
    QCoro::Task<void> act(Action action);
    QCoro::Task<void> compose();
    QCoro::Task<void> composeSms();
    void render();
    QWidget* announcementCard(const QJsonObject& announcement);

    LoadingScroll* m_body;
    LatestRequest m_loads;
    bool m_loading = true;
    std::optional<QString> m_error;
    QJsonArray m_announcements;
    QJsonArray m_classes;
    QJsonArray m_learners;
    QJsonArray m_years;
};

} // namespace velmora::app
