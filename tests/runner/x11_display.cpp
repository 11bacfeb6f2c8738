#include "tests/runner/x11_display.h"

#include "tests/runner/end_with_this_process.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QThread>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <memory>

namespace velmora::test {

namespace {

// A connection of its own for one question to the server.
using Connection = std::unique_ptr<Display, decltype(&XCloseDisplay)>;

Connection connectTo(const QString& name) {
    return {XOpenDisplay(name.toLatin1().constData()), &XCloseDisplay};
}

// Xlib's own handler ends the whole process on an error, and a window may go between being found
// and being looked at or asked (the program is closing it): while this lives, errors on display
// are counted instead.
class CaughtErrors {
public:
    explicit CaughtErrors(Display* display)
        : m_display(display)
        , m_previous(XSetErrorHandler(&count)) {
        s_count = 0;
    }
    ~CaughtErrors() {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    CaughtErrors(const CaughtErrors&) = delete;
    CaughtErrors& operator=(const CaughtErrors&) = delete;

    // Whether a request sent so far failed; waits for the server's answer to all of them.
    bool any() const {
        XSync(m_display, False);
        return s_count > 0;
    }

private:
    static int count(Display*, XErrorEvent*) {
        ++s_count;
        return 0;
    }

    static inline int s_count = 0;
    Display* m_display;
    XErrorHandler m_previous;
};

} // namespace

XvfbDisplay::XvfbDisplay() {
    endWithThisProcess(m_server);
    // A random high display number rather than -displayfd: test runs of other checkouts on the
    // same machine start their own servers at the same time, and the low numbers race.
    // -noreset: the readiness probe below is the first client, and a server that resets when it
    // disconnects refuses the program's connection for a moment.
    for (int attempt = 0; attempt < 10 && m_name.isEmpty(); ++attempt) {
        const QString name =
            QStringLiteral(":%1").arg(300 + QRandomGenerator::global()->bounded(6000));
        m_server.start(QStringLiteral("Xvfb"),
                       {name, QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                        QStringLiteral("-noreset"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1600x900x24")});
        if (!m_server.waitForStarted(-1))
            return;
        // A server answers once it is ready or ends when the number is taken; the bound is only
        // for one that does neither.
        QDeadlineTimer stuck(std::chrono::minutes(1));
        while (!stuck.hasExpired() && m_server.state() == QProcess::Running) {
            if (connectTo(name)) {
                m_name = name;
                break;
            }
            QThread::msleep(20);
        }
        if (m_name.isEmpty()) {
            m_server.kill();
            m_server.waitForFinished(2000);
        }
    }
}

XvfbDisplay::~XvfbDisplay() {
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        m_server.waitForFinished(3000);
    }
}

static unsigned long searchByName(Display* display, Window window, const QByteArray& title) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        const bool matches = title == name;
        XFree(name);
        XWindowAttributes attributes = {};
        if (matches && XGetWindowAttributes(display, window, &attributes) &&
            attributes.map_state == IsViewable)
            return window;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    unsigned long found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i)
            found = searchByName(display, children[i], title);
        if (children)
            XFree(children);
    }
    return found;
}

unsigned long XvfbDisplay::findWindow(const QString& title) const {
    const Connection display = connectTo(m_name);
    if (!display)
        return 0;
    const CaughtErrors errors(display.get());
    return searchByName(display.get(), DefaultRootWindow(display.get()), title.toUtf8());
}

bool XvfbDisplay::requestClose(unsigned long window) const {
    const Connection display = connectTo(m_name);
    if (!display)
        return false;
    const CaughtErrors errors(display.get());
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display.get(), window, False, NoEventMask, &event);
    return !errors.any();
}

} // namespace velmora::test
