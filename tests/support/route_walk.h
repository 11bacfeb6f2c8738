#pragma once

#include "platform/ui/file_dialogs.h"
#include "platform/ui/image_picker.h"
#include "tests/support/dashboard_school.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/page_session.h"
#include "tests/support/saved_files.h"

#include <QList>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

class QAbstractButton;

namespace velmora::app {
class DialogBase;
}

namespace velmora::test {

// One workspace route opened by one staff role ("admin" or "teacher").
struct RouteVisit {
    QString role;
    QString path;
};

void PrintTo(const RouteVisit& visit, std::ostream* out);
// Every route of the workspace as each staff role that may open it: a walk over them walks a new
// route without a new test.
std::vector<RouteVisit> everyStaffRouteVisit();
// The visit as a test's name: "admin_classes".
std::string routeVisitName(const ::testing::TestParamInfo<RouteVisit>& info);

// Rows for the pages the dashboard school leaves empty: a guardian's portal access, a draft and a
// published announcement, a fee item, a library title with a copy out on loan, and subjects with
// long names.
void furnishEveryPage(const DashboardSchool& made);

// The page of one visit open in a window as its role sees it, in a school with something on every
// page (its lists longer than the window when asked), with the network in between, so a walk can
// refuse every write and count what was sent. A walk clicks what a user reaches: the buttons of
// the page brought into view, and the dialogs they open.
class RouteWalk {
public:
    // Pictures, files to import and documents are answered by stand-ins while the walk lives:
    // no system dialog opens over the page.
    RouteWalk(RouteVisit visit, bool longLists, int width = 1280, int height = 900);
    ~RouteWalk();
    RouteWalk(const RouteWalk&) = delete;
    RouteWalk& operator=(const RouteWalk&) = delete;

    // Opens the visit's page and waits until it has loaded.
    void openPage();
    // Waits until nothing more goes to the backend and nothing shows that it still reads.
    void settle();
    // From now on every write (not a read, a sign-in or a session's renewal) is refused with a
    // sentence of ours, so that nothing changes while buttons are walked.
    void refuseWrites();
    void resize(int width, int height);

    // The buttons of the page a user can reach now (none while a dialog is open): visible,
    // enabled, named, not opening a menu, not a part of a tab or scroll bar.
    QList<QAbstractButton*> reachableButtons();
    // Walks the buttons of the page as they stand now, of the buttons of one name (the same action
    // on each row of a list) the first and the last: each is found again on the page opened
    // afresh, brought into view and, when the user reaches it under the mouse, handed to step.
    void walkButtons(const std::function<void(QAbstractButton*)>& step);
    // The dialog shown on top, if any.
    app::DialogBase* openDialog() const;
    // Closes whatever is open and opens the page again when a step left it.
    void backToThePage();

    const RouteVisit& visit() const { return m_visit; }
    const DashboardSchool& school() const { return *m_school; }

    ForwardingProxy network;
    AppWindow window;

private:
    ui::ScriptedImagePicker m_pictures;
    ui::ScriptedFileDialogs m_files;
    SavedFiles m_saved;
    RouteVisit m_visit;
    std::unique_ptr<DashboardSchool> m_school;
};

// Scrolls every scroll area that holds widget until it shows, as a user would before reaching
// for it.
void bringIntoView(QWidget* widget);
// Whether a user reaches widget under the mouse at the point they would click it.
bool reachableUnderMouse(QWidget* widget);
// The name a user knows a button by: its text, else its tooltip or accessible name.
QString nameOfButton(const QAbstractButton* button);

} // namespace velmora::test
