#pragma once

#include <QObject>

class QApplication;
class QWidget;

namespace velmora::app {

// A window closed over typed work asks first, in every window of the application: where a layer
// drawn in it (a dialog, the sign-in offered over one) holds what the person typed or chose and has
// not saved, the close waits for the answer to "Close Velmora?". Its safe answer, "Keep editing",
// keeps the window and everything in it as it was; "Close Velmora" closes it. A layer holds typed
// work from the first text typed, choice made or box ticked in it by the person (never a password,
// nor anything in a layer marked with holdsNoTypedWork) until it closes.
class WindowCloseQuestion : public QObject {
    Q_OBJECT
public:
    // Installs the rule for the whole application; installing it again changes nothing.
    static void install(QApplication& application);

    // Whether a layer shown in window holds typed work.
    static bool holdsTypedWork(const QWidget* window);

    // A layer whose fields are no one's work (the sign-in offered again) carries this property as
    // true.
    static constexpr char holdsNoTypedWork[] = "holdsNoTypedWork";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;

    // Follows what the person does in a field as it is polished.
    void follow(QWidget* field);
};

} // namespace velmora::app
