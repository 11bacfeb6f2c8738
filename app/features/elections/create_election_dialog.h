#pragma once

#include "app/widgets/dialog_base.h"

#include <QJsonObject>
#include <QList>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace velmora::app {

struct NewElection {
    QString yearId;
    QString title; // trimmed
};

// Asks for the title and academic year of a new election; the current year is chosen first.
class CreateElectionDialog : public DialogBase {
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<void>(NewElection)>;

    CreateElectionDialog(QWidget* parent, const QList<QJsonObject>& years, Save save);

    // Creates the election with save from "Create draft", the dialog open until it ends; true once
    // created.
    static QCoro::Task<bool> ask(QWidget* parent, QList<QJsonObject> years, Save save);

private:
    NewElection answer() const;

    QLineEdit* m_title;
    QLabel* m_counter;
    QComboBox* m_year;
};

} // namespace velmora::app
