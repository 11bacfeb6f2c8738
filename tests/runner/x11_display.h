#pragma once

#include <QProcess>
#include <QString>

namespace velmora::test {

// A private Xvfb server for one test, with the few window-manager requests a user's close needs.
// The server ends with the object, or with the test process however that ends.
class XvfbDisplay {
public:
    XvfbDisplay();
    ~XvfbDisplay();

    bool isRunning() const { return !m_name.isEmpty(); }
    QString name() const { return m_name; } // like ":42"
    qint64 serverProcessId() const { return m_server.processId(); }

    // The mapped window whose WM_NAME is title, or 0.
    unsigned long findWindow(const QString& title) const;
    // Asks the window to close the way a window manager's close button does (WM_DELETE_WINDOW).
    // False when the window was not there to ask: it has gone, or the server has.
    bool requestClose(unsigned long window) const;

private:
    QProcess m_server;
    QString m_name;
};

} // namespace velmora::test
