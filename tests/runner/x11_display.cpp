#include "tests/runner/x11_display.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QThread>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace velmora::test {

XvfbDisplay::XvfbDisplay() {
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
        if (!m_server.waitForStarted(5000))
            return;
        QDeadlineTimer ready(5000);
        while (!ready.hasExpired() && m_server.state() == QProcess::Running) {
            if (Display* display = XOpenDisplay(name.toLatin1().constData())) {
                XCloseDisplay(display);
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
