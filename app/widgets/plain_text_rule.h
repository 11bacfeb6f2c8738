#pragma once

#include <QObject>

class QApplication;

namespace velmora::app {

// Text is shown as it is written, in every window of the application. A label guesses by default
// whether its text is markup (Qt::AutoText) and would draw a learner named "<b>Ama</b> &amp; Yaw"
// as a bold "Ama & Yaw", or a name holding "<img …>" as a broken picture; and a tooltip is such a
// label. So every label, the tooltip's among them, takes its text as plain text before it is
// first measured or drawn, however it was made and whatever text it is given later: a name,
// title or note is drawn character for character.
//
// A label whose own code chose a format (Qt::RichText for fixed markup of our own) keeps it; such a
// label escapes every piece of data it shows with QString::toHtmlEscaped().
class PlainTextRule : public QObject {
    Q_OBJECT
public:
    // Installs the rule for the whole application; installing it again changes nothing.
    static void install(QApplication& application);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace velmora::app
