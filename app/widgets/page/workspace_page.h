#pragma once

#include "app/core/common/latest_request.h"
#include "app/widgets/page_submit.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

class QAbstractButton;
class QStackedLayout;
class QVBoxLayout;

namespace velmora::app {

class ErrorBanner;
class KeptScrollArea;
class PageHeader;

// The frame every workspace page stands in. One scrolling column holds, top to bottom: the
// header (the route's title, which the router sets as the window title; a subtitle; a row of
// actions beside the title where it fits, wrapping under it where it does not), the error banner
// with "Retry", and the body, the page's own sections, for which the loading view stands in
// while the page loads.
//
// The page keeps where the user had scrolled to, in its column and in every list that scrolls
// inside it (each a KeptScrollArea): a reload brings them back there although the page was
// shorter while it loaded, and so does content drawn anew that is shorter for a moment.
//
// A load is one call: the read runs without touching the page; its reply is applied only while
// it is the latest load of a page that still exists; meanwhile the page shows that it loads, and
// a failure is told in the page's words. F5, "Retry" and the page's Refresh action run it again.
//
//   SubjectsPage::SubjectsPage(QWidget* parent) : WorkspacePage(parent) {
//       setSubtitle(QStringLiteral("Maintain the school subject library…"));
//       setReload([this] { load(); });
//       body()->addWidget(m_list);
//       load();
//   }
//
//   QCoro::Task<void> SubjectsPage::load() {
//       Read<QJsonArray> read = [archived = m_showArchived]() -> QCoro::Task<QJsonArray> {
//           co_return co_await school::SubjectsService().subjects(archived);
//       };
//       co_await loadLatest<QJsonArray>(std::move(read), [this](QJsonArray rows) {
//           m_rows = rows;
//           rebuild();
//       });
//   }
class WorkspacePage : public QWidget {
    Q_OBJECT
public:
    // How the page shows that a load runs.
    enum class Busy {
        Body,   // the loading view stands in for the body
        InPage, // the page draws it where it belongs: it reads isLoading() on loadingChanged
    };
    // Where the sentence of a failed load or action goes.
    enum class Failure {
        Banner,   // the error banner, with "Retry" when the page can reload
        SnackBar, // a snack bar
        InPage,   // the page draws it where it belongs: it reads errorShown() on errorChanged
    };
    // The sentence for a failure: FriendlyError::message unless the page words its own.
    using Wording = std::function<QString(const std::exception& error)>;
    template <typename T> using Read = std::function<QCoro::Task<T>()>;
    template <typename T> using Apply = std::function<void(T)>;

    explicit WorkspacePage(QWidget* parent = nullptr);

    // The header.
    PageHeader* header() const { return m_header; }
    void setSubtitle(const QString& text);
    // Adds an action at the end of the header's row.
    void addAction(QWidget* action);
    // From this width the actions may stand beside the title (a breakpoint; the compact width
    // unless set); none keeps them under it.
    void setActionsBesideFrom(std::optional<int> width);
    // Below this width the actions under the title stand one under the other across the full
    // width instead of wrapping.
    void setActionsFullWidthBelow(int width);

    // The body: where the page's sections go, under the header and the error banner.
    QVBoxLayout* body() const { return m_body; }
    // Replaces everything in the body with content (a page that draws its whole column again on
    // each change), keeping where the user had scrolled to. The old content is deleted later: it
    // may hold the button whose click led here. The lists in it that the page keeps across
    // redraws (keepAcrossRedraws) stay, for content to hold them again.
    void showContent(QWidget* content);

    void setBusyLook(Busy busy);
    void setFailureLook(Failure failure, Wording wording = {});
    bool isLoading() const { return m_loading; }

    // Reads with read and, when the reply is the latest and the page still exists, hands it to
    // apply. Meanwhile the page is loading and its Refresh action is disabled. A failure's
    // sentence goes where the failure look says and the page keeps what it showed; a success
    // clears the error banner. Answers true when the reply was applied. read must not touch the
    // page: it may still run when the page is gone.
    template <typename T> QCoro::Task<bool> loadLatest(Read<T> read, Apply<T> apply);
    // Makes every load still running stale, so its reply is dropped (the selection was cleared).
    void dropLoads();

    // Runs reload on F5 anywhere in the page's window, from "Retry" in the error banner and from
    // refresh, the page's own Refresh control; without one the frame puts a Refresh icon button
    // at the end of the title's line. The control is disabled while a load runs.
    void setReload(std::function<void()> reload, QAbstractButton* refresh = nullptr);

    // Shows sentence in the error banner (hands it to the page when it draws its own); an empty
    // one hides the banner.
    void showError(const QString& sentence);
    QString errorShown() const;
    // Tells the failure in the page's words where the failure look says.
    void showFailure(const std::exception& error);

    // What submit() shows for this page: the failure where the failure look says, in the page's
    // words, and busy through setBusy.
    SubmitFeedback feedback(std::function<void(bool busy)> setBusy = {});
    // submit() with that feedback: answers true when the action succeeded and the page still
    // exists.
    QCoro::Task<bool> submitAction(PageAction action, std::function<void(bool busy)> setBusy = {});

    // Shows a page of its own in place of this whole one (a sitting opened from a list), until
    // closeOver is called with it. Not owned: the caller deletes it.
    void showOver(QWidget* page);
    void closeOver(QWidget* page);

signals:
    void loadingChanged(bool loading);
    // The sentence of a page whose failure look is InPage: set, or cleared (empty).
    void errorChanged(const QString& sentence);

protected:
    // Called with the page's width each time it changes, before the page is laid out at that
    // width; answers whether the page arranged its sections anew. A page whose sections change
    // with its width arranges them here, not in resizeEvent, which comes after the layout: so the
    // column is measured and drawn in its new arrangement in the same pass, never one pass late
    // (wider than the window for a moment, its rows in the old arrangement).
    virtual bool arrangeFor(int width);
    // Tab within the page follows the page down as its layouts show it (tab_order.h), however late
    // a part of it was drawn. A control the page disables or hides while it has the focus keeps
    // it: the focus waits on the page, which moves nowhere, and comes back to the control as the
    // control does (keepFocusWaiting).
    bool focusNextPrevChild(bool next) override;

private:
    class Layers;

    // Lets the page arrange itself for width and, when it did, makes every section measure
    // itself again before the column is laid out.
    void beforeLayout(int width);
    LatestRequest::Ticket startLoad();
    // Ends the load of ticket when it is still the latest: loading off and the failure told, or
    // the error banner cleared when there is none.
    void endLoad(const LatestRequest::Ticket& ticket, const std::optional<QString>& failure);
    QString sentenceFor(const std::exception& error) const;
    void setLoading(bool loading);

    PageHeader* m_header;
    ErrorBanner* m_banner;
    QWidget* m_bodyWidget;
    QVBoxLayout* m_body;
    QWidget* m_loadingView;
    QVBoxLayout* m_column;
    KeptScrollArea* m_scroll;
    QStackedLayout* m_layers;
    QAbstractButton* m_refresh = nullptr;
    std::function<void()> m_reload;
    Busy m_busy = Busy::Body;
    Failure m_failure = Failure::Banner;
    Wording m_wording;
    QString m_pageError;
    bool m_loading = false;
    int m_arrangedWidth = -1;
    LatestRequest m_loads;
};

template <typename T> QCoro::Task<bool> WorkspacePage::loadLatest(Read<T> read, Apply<T> apply) {
    const LatestRequest::Ticket ticket = startLoad();
    std::optional<T> reply;
    std::optional<QString> failure;
    try {
        reply = co_await read();
    } catch (const std::exception& error) {
        // Worded now: the page may be gone by the time the ticket is looked at.
        failure = ticket.isLatest() ? sentenceFor(error) : QString();
    }
    if (!ticket.isLatest())
        co_return false;
    if (!failure)
        apply(std::move(*reply));
    endLoad(ticket, failure);
    co_return !failure;
}

} // namespace velmora::app
