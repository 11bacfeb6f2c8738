#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The learner voting page.
class StudentVotePage : public TitledPage {
    Q_OBJECT
public:
    StudentVotePage(QString electionId, QString stationKey, QWidget* parent = nullptr);
    const QString& electionId() const { return m_electionId; }
    const QString& stationKey() const { return m_stationKey; }

private:
    QString m_electionId;
    QString m_stationKey;
};

} // namespace velmora::app
