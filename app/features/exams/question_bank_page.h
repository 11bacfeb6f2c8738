#pragma once

#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>

namespace velmora::app {

class LongList;

// The review of AI drafts: the school's questions saved from the generator that nobody has
// approved yet, newest first, each to correct in a dialog or approve into the usable bank. Open
// to every school role; the backend decides who may change or approve a draft.
class QuestionBankPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit QuestionBankPage(QWidget* parent = nullptr);

private:
    QCoro::Task<void> load();
    QCoro::Task<void> edit(QJsonObject draft);
    QCoro::Task<void> approve(QString draftId);
    void showDrafts();
    void say(const QString& message);

    LongList* m_cards;
    QJsonArray m_drafts;
};

} // namespace velmora::app
