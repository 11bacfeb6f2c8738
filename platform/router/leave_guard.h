#pragma once

#include <QCoro/QCoroTask>

namespace velmora::router {

// A widget that may hold work a move elsewhere would lose. Before leaving the current location
// for another, the router asks the visible guard inside its view, which may ask the user.
class LeaveGuard {
public:
    virtual ~LeaveGuard();

    // Whether the move may go on.
    virtual QCoro::Task<bool> mayLeave() = 0;
};

} // namespace velmora::router
