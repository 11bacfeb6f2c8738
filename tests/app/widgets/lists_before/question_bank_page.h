// The page as it was before its list drew only the rows in sight, for tools/bench-lists to
// measure beside the page of today. Not built into the application.
#pragma once

#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>

class QVBoxLayout;

namespace velmora::app::before {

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

    QVBoxLayout* m_cards;
    QJsonArray m_drafts;
};

} // namespace velmora::app::before
