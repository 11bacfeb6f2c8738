#pragma once

#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <optional>

class QPushButton;

namespace velmora::app {

class VoterRegister;

// Student elections: create and choose an election, link learners as candidates, keep the voter
// register, issue and replace voting codes, open and close voting, prepare the voting phone and
// print the final results. One operation runs at a time; every success reloads the catalogue and
// the selected election together, so the controls follow the server's status and write
// permission (changing controls need `can_write` exactly true; reading and printing do not).
class ElectionsPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit ElectionsPage(QWidget* parent = nullptr);

private:
    struct Loaded {
        QJsonObject catalogue;
        std::optional<QJsonObject> detail;
    };

    QCoro::Task<void> load();
    QCoro::Task<void> perform(PageAction action);
    QCoro::Task<bool> confirm(QString title, QString message);
    QCoro::Task<void> create();
    QCoro::Task<void> codes(std::optional<QString> student);
    QCoro::Task<void> editCandidate(QJsonObject position, std::optional<QJsonObject> candidate);
    QCoro::Task<void> removeCandidate(QJsonObject position, QJsonObject candidate);
    QCoro::Task<void> setStateOfElection(QString action);
    QCoro::Task<void> preparePhone();
    QCoro::Task<void> showPhoneLink(QString link);
    void choose(const QString& electionId);
    bool busy() const;
    bool canWrite() const;
    void setBusy(bool busy);
    void render();
    void showVoters();

    std::optional<QJsonObject> m_catalogue;
    std::optional<QJsonObject> m_detail;
    std::optional<QString> m_selected;
    bool m_busy = false;
    QPushButton* m_create;
    QPushButton* m_refresh;
    // Made once and kept across the page's redraws: it is drawn again only when a load brings
    // the register, not at every action.
    VoterRegister* m_voters;
};

} // namespace velmora::app
