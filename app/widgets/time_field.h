#pragma once

#include <QCoro/QCoroTask>
#include <QTime>
#include <QWidget>
#include <optional>

class QPushButton;

namespace velmora::app {

// The clock a time of day is chosen on, drawn inside the window: hours and minutes, opening at
// initial; answers the chosen time, or none when it is dismissed.
class TimePicker {
public:
    TimePicker() = delete;
    static QCoro::Task<std::optional<QTime>> pick(QWidget* parent, QTime initial);
};

// A form field holding a time of day: its caption and a clock button showing the time in the
// interface's clock format. A click opens the picker at the time; a chosen time replaces it and
// is announced through changed.
class TimeField : public QWidget {
    Q_OBJECT
public:
    explicit TimeField(const QString& label, QTime time, QWidget* parent = nullptr);

    QTime time() const { return m_time; }
    void setTime(QTime time);

    // A time as the interface's clock shows it (8:00 AM, or 08:00).
    static QString shown(const QTime& time);

signals:
    void changed(QTime time);

private:
    QCoro::Task<void> choose();

    QPushButton* m_button;
    QTime m_time;
};

} // namespace velmora::app
