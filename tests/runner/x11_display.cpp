#include "tests/runner/x11_display.h"

#include <QDeadlineTimer>
#include <QThread>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <functional>
#include <unistd.h>

namespace velmora::test {

XvfbDisplay::XvfbDisplay() {
    int fds[2];
    if (pipe(fds) != 0)
        return;
    m_server.setProgram(QStringLiteral("Xvfb"));
    m_server.setArguments({QStringLiteral("-displayfd"), QString::number(fds[1]),
                           QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                           QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("1600x900x24")});
    m_server.setChildProcessModifier([fd = fds[0]] { close(fd); });
    m_server.start();
    ::close(fds[1]);
    if (!m_server.waitForStarted(5000)) {
        ::close(fds[0]);
        return;
    }
    char buffer[32] = {};
    const ssize_t got = read(fds[0], buffer, sizeof buffer - 1);
    ::close(fds[0]);
    if (got > 0)
        m_name = QLatin1Char(':') + QString::fromLatin1(buffer, int(got)).trimmed();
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
    Display* display = XOpenDisplay(m_name.toLatin1().constData());
    if (!display)
        return 0;
    const unsigned long found = searchByName(display, DefaultRootWindow(display), title.toUtf8());
    XCloseDisplay(display);
    return found;
}

bool XvfbDisplay::requestClose(unsigned long window) const {
    Display* display = XOpenDisplay(m_name.toLatin1().constData());
    if (!display)
        return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return sent != 0;
}

} // namespace velmora::test
