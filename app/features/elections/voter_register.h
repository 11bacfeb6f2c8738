#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

namespace velmora::app {

class LongList;

// The voter register of the selected election: every registered learner with whether they voted
// or hold a code, and for a learner whose code is unused the replacement of a lost code. Made
// once by the elections page and kept across its redraws: only the rows in sight are built, a
// voter shown again the same keeps its row, and the page's work starting or ending only turns the
// replacement buttons off or on.
class VoterRegister : public QWidget {
    Q_OBJECT
public:
    using Replace = std::function<void(QString studentId)>;

    explicit VoterRegister(QWidget* parent = nullptr);

    // Shows voters in the order given, for an election of status; replace runs for the learner
    // whose code is to be replaced.
    void showVoters(const QList<QJsonObject>& voters, const QString& status, Replace replace);
    // Whether the replacement of a code may be asked for now (not busy, and allowed to write).
    void setChangesAllowed(bool allowed);

private:
    QWidget* voterRow(const QJsonObject& voter, bool replaceable);

    LongList* m_rows;
    Replace m_replace;
    bool m_changesAllowed = false;
};

} // namespace velmora::app
