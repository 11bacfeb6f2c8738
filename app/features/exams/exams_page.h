#pragma once

#include "app/core/common/latest_request.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <optional>

class QBoxLayout;

namespace velmora::app {

class GlassCard;

// The examination papers: the library of papers the user may see, one selected paper with its
// figures, sections, questions and approved bank questions, its workflow (submit, publish,
// reopen, archive, delete) and its printing. Every change goes to the backend and is followed by
// a fresh read; one change runs at a time, and the action buttons wait while it does.
class ExamsPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit ExamsPage(QWidget* parent = nullptr);

    // The library stands beside the detail from this width of the page's content on.
    static constexpr int sideBySideWidth = breakpoint::row(960);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Workflow { Submit, Publish, Reopen, Archive };

    QCoro::Task<void> load();
    QCoro::Task<void> select(QJsonObject paper);
    QCoro::Task<void> createPaper();
    QCoro::Task<void> moveSelected(Workflow step);
    QCoro::Task<void> deleteSelected();
    QCoro::Task<void> printSelected();
    QCoro::Task<void> addSection();
    QCoro::Task<void> addManualQuestion();
    QCoro::Task<void> addFromBank(QJsonObject bankRow);
    QCoro::Task<void> removeQuestion(QJsonObject question);

    // Holds every action button disabled from the start of a change until the reads after it
    // have ended, so a second click never works from rows read before the first change.
    class ChangeLock;
    friend class ChangeLock;
    // Reads the selected paper again after a change of its content.
    QCoro::Task<void> reselect();
    void clearSelection();
    void say(const QString& message);
    void showCards();
    void placeCards();
    QString selectedId() const;

    QBoxLayout* m_cards;
    GlassCard* m_libraryCard;
    GlassCard* m_detailCard;
    QWidget* m_library;
    QWidget* m_detail;

    bool m_admin = false;
    bool m_changing = false;
    QJsonArray m_periods;
    QJsonArray m_papers;
    std::optional<QJsonObject> m_selected;
    // The paper the library drawn last showed selected: a new selection's tint moves from it.
    QString m_shownSelectedId;
    QJsonArray m_sections;
    QJsonArray m_questions;
    QJsonArray m_bank;
    LatestRequest m_selects;
};

} // namespace velmora::app
