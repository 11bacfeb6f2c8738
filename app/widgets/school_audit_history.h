#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QWidget>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace velmora::app {

class ExpandableSection;

// The school's latest recorded actions, as a closed section "School activity history": who did
// what to which kind of record, and when. It reads nothing until it is first opened, reads again
// on "Refresh activity", and keeps the rows it had under the sentence of a failed read.
class SchoolAuditHistory : public QWidget {
    Q_OBJECT
public:
    explicit SchoolAuditHistory(QWidget* parent = nullptr);

    QCoro::Task<void> load();

    // The time of an entry as "yyyy-MM-dd HH:mm:ss.zzz" in local time (microseconds added when
    // the text has some), or the text itself when it is not a time.
    static QString shownTime(const QString& createdAt);

private:
    void rebuild();

    std::optional<QList<QJsonObject>> m_rows;
    QString m_error;
    bool m_loading = false;
    ExpandableSection* m_section;
    QVBoxLayout* m_content;
    QPushButton* m_refresh;
};

} // namespace velmora::app
