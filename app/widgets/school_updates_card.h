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
// (the latest press wins); until the first answer it shows a busy bar, and during a refresh it
// keeps what it showed (the list, the empty text or the failure) until the new answer replaces
// it. It marks nothing read and leaves the desktop alerts' cursor alone.
class SchoolUpdatesCard : public QWidget {
    Q_OBJECT
public:
    explicit SchoolUpdatesCard(QWidget* parent = nullptr);

    QCoro::Task<void> load();

private:
    void render();

    LatestRequest m_loads;
    bool m_answered = false;
    bool m_failed = false;
    QJsonArray m_notices;
    QVBoxLayout* m_content = nullptr;
};

} // namespace velmora::app
