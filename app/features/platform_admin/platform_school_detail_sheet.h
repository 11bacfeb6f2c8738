#pragma once

#include "app/core/common/latest_request.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace velmora::app {

// One school's details for the platform operator, read-only: profile and platform access, counts,
// contact staff and the recent history. Refresh shows the answer of the request made last.
class PlatformSchoolDetailSheet : public QWidget {
    Q_OBJECT
public:
    explicit PlatformSchoolDetailSheet(QString schoolId, QWidget* parent = nullptr);

    const QString& schoolId() const { return m_schoolId; }
    bool isLoading() const { return m_loading; }

    QCoro::Task<void> refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showLoading();
    void showFailure(const QString& sentence);
    void showDetails(const QJsonObject& details);

    QString m_schoolId;
    bool m_loading = true;
    LatestRequest m_loads;
    QVBoxLayout* m_column;
};

} // namespace velmora::app
