#pragma once

// Every dialog a button of the workspace opens, as a person meets it on each route: where its
// focus stands as it opens and what Return does there, stated by what the person reads (a field's
// caption, a button's text), not worked out from the dialog's own rule. The walks of the keys
// (return_submits_test.cpp) hold each dialog they meet to its row, and fail for a row of the route
// they never met.
#include <QList>
#include <QString>
#include <optional>

namespace velmora::test {

// What Return does where a dialog opens.
enum class OnReturn {
    // Presses the action named: the form's main action.
    Presses,
    // The focus is on a date field: Return opens its picker and stores nothing.
    Picks,
    // A question whose answer destroys, cannot be undone or reaches others at once: Return gives
    // the safe answer named.
    Answers,
    // The control takes Return itself: a new line in a note, a day chosen in a calendar.
    Own,
};

struct SeenDialog {
    // The role and the route the dialog is met on: "admin /classes".
    const char* visit;
    // Its title, the first text drawn in it.
    const char* title;
    // The control the focus stands on as it opens: a field by its caption, a button by its text.
    const char* opensOn;
    OnReturn onReturn;
    // The button of its row Return presses: the main action, which Tab reaches first, or a
    // question's safe answer; empty where it has none.
    const char* action;
};

// The dialogs of role on path.
QList<SeenDialog> seenDialogsOf(const QString& role, const QString& path);
// The dialog titled title of role on path; none when the table does not name it.
std::optional<SeenDialog> seenDialog(const QString& role, const QString& path,
                                     const QString& title);

} // namespace velmora::test
