#pragma once

#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QWidget;

namespace velmora::app {

// The field under its caption, so the label stays readable while the user types; the field is
// known by the caption (its accessible name).
QWidget* captioned(const QString& label, QWidget* field);

// A one-line text field holding text, known by label.
QLineEdit* textField(const QString& label, const QString& text = {});
// A text field of several lines holding text, known by label.
QPlainTextEdit* notesField(const QString& label, int lines, const QString& text = {});

// A check box labelled label, shown exactly as given (an "&" is not a shortcut), the label
// wrapping to the width the form gives it.
QCheckBox* checkBox(const QString& label);

// Two fields side by side when width is at least minPairWidth, else one above the other.
QWidget* fieldPair(QWidget* first, QWidget* second, int width, int minPairWidth = 540);

// A hidden error line in the error tone, for the sentence a check shows under its field.
QLabel* fieldError();
// The field with its error line under it; the line names the field (see namesField).
QWidget* withError(QWidget* field, QLabel* error);
// Marks field (or the first field a user can type into inside it) as the one an error line
// speaks of: a dialog that shows the line gives that field the focus, and the line clears as soon
// as the user changes the field, since what it said of the field's value no longer holds. A null
// field: the line speaks of none.
void namesField(QLabel* error, QWidget* field);
// The same rule for a refusal drawn in a box of its own (an icon beside its sentence): it hides as
// soon as the user changes field, until it is told to watch another; none when field is null.
void hideWhenChanged(QWidget* refusal, QWidget* field);
// Shows sentence in a dialog's error line (an empty one hides the line), naming field, the one the
// sentence speaks of, or none when it is null: as the dialog brings the line into view, that field
// takes the focus.
void showRefusal(QLabel* line, const QString& sentence, QWidget* field = nullptr);
// The field an error line speaks of, if any.
QWidget* namedField(const QLabel* error);
// A dialog's content in a frameless scroll area at least minWidth wide where the window leaves
// room for it (on a narrow one the dialog gives it the width there is), as tall as the content at
// that width up to maxHeight. It scrolls only up and down: the content takes the width there is.
QScrollArea* scrollingForm(QWidget* content, int minWidth, int maxHeight = 520);

} // namespace velmora::app
