#pragma once

#include <QWidget>

namespace velmora::app {

// What staff of a school the platform operator suspended see instead of the workspace.
class SuspendedSchoolPage : public QWidget {
    Q_OBJECT
public:
    SuspendedSchoolPage(const QString& schoolName, const QString& reason,
                        QWidget* parent = nullptr);

signals:
    void signOutRequested();
};

} // namespace velmora::app
