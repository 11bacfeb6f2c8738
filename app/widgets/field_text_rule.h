#pragma once

#include <QObject>

class QApplication;
class QComboBox;
class QLineEdit;

namespace velmora::app {

// What a field shows of its own texts is read whole, in every window of the application:
// - a text field's hint (its placeholder, "Search application, learner or guardian") is never cut:
//   the field is never narrower than the width at which its hint stands whole beside its icons,
//   however the row it stands in shares its width out; it asks for that width as it is polished and
//   again each time it is shown, whatever hint it was given meanwhile;
// - a drop-down's choice too wide for it (a learner with class and code in a narrow dialog) is cut
//   with an ellipsis, never clipped in the middle of a letter, and shown whole in the list it
//   opens; a drop-down stands as wide as its choices where its row has the room, and where it has
//   not (a phone's width) it gives way down to the width of a short choice rather than pushing its
//   form past the window's edge;
// - a read-only field's text too wide for it (a long name shown, not typed) is cut with an ellipsis
//   at its end rather than scrolled so that its start is lost; while the user selects in it, it
//   scrolls as a field does.
class FieldTextRule : public QObject {
    Q_OBJECT
public:
    // Installs the rule for the whole application; installing it again changes nothing.
    static void install(QApplication& application);

    // The width at which field draws its hint whole: the hint, and around it the field's padding,
    // frame and icons.
    static int hintWidth(const QLineEdit* field);
    // The choice as box draws it at its present width: whole, or cut with an ellipsis.
    static QString shownChoice(const QComboBox* box);
    // The text as a read-only field draws it at its present width: whole, or cut with an ellipsis.
    static QString shownText(const QLineEdit* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace velmora::app
