#pragma once

#include "app/widgets/dialog_base.h"

#include <QJsonObject>
#include <QList>
#include <optional>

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
    CreateElectionDialog(QWidget* parent, const QList<QJsonObject>& years);

    // None when cancelled or closed by a click outside.
    static QCoro::Task<std::optional<NewElection>> ask(QWidget* parent, QList<QJsonObject> years);

private:
    void createDraft();
    NewElection answer() const;

    QLineEdit* m_title;
    QLabel* m_counter;
    QComboBox* m_year;
};

} // namespace velmora::app
