#pragma once

#include "app/core/common/latest_request.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace velmora::app {

// "School updates and lesson reminders": the ten newest notices meant for the signed-in user,
// newest first, each opening to its message. It loads when it is made and on its refresh button
// (the latest press wins); it marks nothing read and leaves the desktop alerts' cursor alone.
class SchoolUpdatesCard : public QWidget {
    Q_OBJECT
public:
    explicit SchoolUpdatesCard(QWidget* parent = nullptr);

    QCoro::Task<void> load();

private:
    void render();

    LatestRequest m_loads;
    bool m_loading = true;
    bool m_failed = false;
    QJsonArray m_notices;
    QVBoxLayout* m_content = nullptr;
};

} // namespace velmora::app
