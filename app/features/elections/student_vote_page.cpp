#include "app/features/elections/student_vote_page.h"

namespace velmora::app {

StudentVotePage::StudentVotePage(QString electionId, QString stationKey, QWidget* parent)
    : TitledPage(parent, Style::Account)
    , m_electionId(std::move(electionId))
    , m_stationKey(std::move(stationKey)) {}

} // namespace velmora::app
