#pragma once

#include "app/features/staff_hr/staff_hr_state.h"
#include "app/widgets/page_submit.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>

class QStackedLayout;

namespace velmora::app {

class KeptScrollArea;
class LongList;

// One tab of the staff HR page: a progress indicator while the page loads, else its content,
// drawn again from the page state whenever that changes (at once when shown, else when next
// shown).
class StaffHrTab : public QWidget {
    Q_OBJECT
public:
    explicit StaffHrTab(StaffHrState& state, QWidget* parent = nullptr);

    void refresh();

signals:
    // A write succeeded: the page loads its lists again.
    void reloadRequested();

protected:
    // Builds the content for the state; called only while the page is not loading.
    virtual void draw() = 0;

    StaffHrState& state() const { return m_state; }
    // The tab's scrolling list, under the bar at its top: its rows go in with setContent, which
    // keeps the place the user scrolled to.
    KeptScrollArea* list() const { return m_list; }
    // Shows count entries in the list, entry index built by entryAt when it comes into sight,
    // parted by lines on a wide page and as cards on a narrow one; empty says there are none.
    void showEntries(int count, std::function<QWidget*(int index)> entryAt, const QString& empty);
    // Scrolls the list to entry index, building it, so that the entry stands whole in the part of
    // the list the window shows (an entry just written); the page does not move.
    void bringEntryIntoView(int index);
    // Puts bar at the top of the tab in place of the previous one, which is deleted.
    void setTopBar(QWidget* bar);
    // Runs a write; on success shows done in a snack bar and asks for a reload, on failure shows
    // the failure's sentence. It goes on by itself after the caller returns: callers do not await
    // it, which keeps the coroutines of a dialog and of its write apart.
    void write(PageAction action, const QString& done);
    // A dialog saved: shows done in a snack bar and asks for a reload.
    void written(const QString& done);

    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> runWrite(PageAction action, QString done);

    StaffHrState& m_state;
    QStackedLayout* m_stack;
    QWidget* m_content;
    KeptScrollArea* m_list;
    LongList* m_rows = nullptr;
    QWidget* m_topBar = nullptr;
    bool m_stale = true;
};

} // namespace velmora::app
