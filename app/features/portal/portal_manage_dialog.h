#pragma once

#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

// "Manage <name>": the account's status, its four view rights and its linked learners, chosen
// from the school's learners with a search. A learner account keeps only the learner ticked last.
// "Save access" saves everything in one call and closes; a refusal stays shown in the dialog.
class PortalManageDialog : public DialogBase {
    Q_OBJECT
public:
    // True when the account was saved.
    static QCoro::Task<bool> manage(QWidget* parent, QJsonObject account,
                                    QList<QJsonObject> learners);

    QStringList selection() const { return m_selection; }

private:
    PortalManageDialog(QWidget* parent, QJsonObject account, QList<QJsonObject> learners);
    void showLearners();
    void tick(const QString& learnerId, bool ticked);
    QCoro::Task<void> save();

    QJsonObject m_account;
    QList<QJsonObject> m_learners;
    QStringList m_selection;
    QComboBox* m_status;
    QCheckBox* m_profile;
    QCheckBox* m_results;
    QCheckBox* m_reportCards;
    QCheckBox* m_attendance;
    QLineEdit* m_search;
    QVBoxLayout* m_rows;
    QHash<QString, QCheckBox*> m_boxes; // the learners shown, by id
    QLabel* m_error;
    QPushButton* m_save;
};

} // namespace velmora::app
