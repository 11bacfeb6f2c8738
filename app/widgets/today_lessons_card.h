#pragma once

#include "app/core/common/caller.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QTimer>
#include <QWidget>
#include <optional>

class QVBoxLayout;
class QPushButton;

namespace velmora::app {

// "Today’s lessons": the published lessons of today (taken in UTC, which is Ghana time) with
// their status now. It redraws every minute, reads again when the UTC date has changed since its
// last load, when the application comes back to the foreground and on "Refresh".
class TodayLessonsCard : public QWidget {
    Q_OBJECT
public:
    // What the card's host has read already: the caller and the school's current academic years
    // with their terms. The card's first load takes them instead of reading them again.
    struct Known {
        Caller caller;
        QJsonArray currentYears;
    };

    explicit TodayLessonsCard(std::optional<Known> known = std::nullopt, QWidget* parent = nullptr);

    QCoro::Task<void> load();
    // One tick of the minute timer.
    void tick();

private:
    void render();

    std::optional<Known> m_known;
    QJsonArray m_lessons;
    std::optional<QString> m_error;
    std::optional<QString> m_message;
    bool m_busy = false;
    QDateTime m_loadedAt;
    QTimer m_timer;
    QVBoxLayout* m_content = nullptr;
    QPushButton* m_refresh = nullptr;
};

} // namespace velmora::app
