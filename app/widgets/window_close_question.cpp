/*
 * Watches the whole application through one event filter. As each widget is polished its field
 * signals are connected, and the person's input then marks the layer around the field with a
 * property. When a window is to close, a visible marked layer makes the filter stop the close and
 * ask. The answer to close sets a permission on the window and closes it again, and the filter
 * lets that second close through.
 */
#include "app/widgets/window_close_question.h"

#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/modal_overlay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <algorithm>

namespace velmora::app {

namespace {

// Set on a layer once the person typed in it.
constexpr char typedWorkProperty[] = "holdsTypedWork";
// Set on a window once the person said it may close.
constexpr char mayCloseProperty[] = "mayCloseOverTypedWork";

// Only the nearest layer counts. One that opts out ends the search too, so typing in it does not
// mark a layer further out; a field outside any layer marks nothing.
void markTyped(QObject* field) {
    for (QObject* at = field; at; at = at->parent()) {
        auto* layer = qobject_cast<ModalOverlay*>(at);
        if (!layer)
            continue;
        if (!layer->property(WindowCloseQuestion::holdsNoTypedWork).toBool())
            layer->setProperty(typedWorkProperty, true);
        return;
    }
}

constexpr char questionName[] = "windowCloseQuestion";

// Whether window asks now.
bool asking(const QWidget* window) {
    // An answered question lives on until its deferred deletion, so being found is not enough: it
    // must also be visible.
    const auto* shown = window->findChild<DialogBase*>(QLatin1String(questionName));
    return shown && shown->isVisible();
}

// Asks over window; it closes once the person says so.
void ask(QWidget* window) {
    auto* question = new DialogBase(window, QStringLiteral("Close Velmora?"));
    question->setObjectName(QLatin1String(questionName));
    question->setContent(
        theme::label(QStringLiteral("What you typed in the open window has not been saved. "
                                    "Closing Velmora loses it.")));
    question->addSafeAnswer(QStringLiteral("Keep editing"));
    question->addAction(QStringLiteral("Close Velmora"), true);
    QObject::connect(question, &QDialog::finished, window, [question, window](int result) {
        question->deleteLater();
        if (result != QDialog::Accepted)
            return;
        // Must come before close(), which sends the close event through the filter at once and
        // would otherwise ask again.
        window->setProperty(mayCloseProperty, true);
        window->close();
    });
    question->open();
}

} // namespace

void WindowCloseQuestion::install(QApplication& application) {
    if (application.findChild<WindowCloseQuestion*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application.installEventFilter(new WindowCloseQuestion(&application));
}

bool WindowCloseQuestion::holdsTypedWork(const QWidget* window) {
    const QList<ModalOverlay*> layers = window->findChildren<ModalOverlay*>();
    return std::any_of(layers.begin(), layers.end(), [](const ModalOverlay* layer) {
        // The mark is not removed when a layer is hidden, so visibility decides whether it still
        // counts.
        return layer->isVisible() && layer->property(typedWorkProperty).toBool();
    });
}

// The signals for line edits, boxes and buttons come from the person's actions, not from values
// the program sets. Typing in an editable combo box is caught through its inner line edit, a
// widget polished on its own.
void WindowCloseQuestion::follow(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        connect(line, &QLineEdit::textEdited, this, [line] {
            if (line->echoMode() == QLineEdit::Normal)
                markTyped(line);
        });
    } else if (auto* box = qobject_cast<QComboBox*>(field)) {
        connect(box, &QComboBox::activated, this, [box] { markTyped(box); });
    } else if (qobject_cast<QCheckBox*>(field) || qobject_cast<QRadioButton*>(field)) {
        auto* button = static_cast<QAbstractButton*>(field);
        connect(button, &QAbstractButton::clicked, this, [button] { markTyped(button); });
    } else if (auto* note = qobject_cast<QPlainTextEdit*>(field)) {
        // Text set by the program arrives without the focus on the field.
        connect(note, &QPlainTextEdit::textChanged, this, [note] {
            if (note->hasFocus() && !note->isReadOnly())
                markTyped(note);
        });
    } else if (auto* text = qobject_cast<QTextEdit*>(field)) {
        connect(text, &QTextEdit::textChanged, this, [text] {
            if (text->hasFocus() && !text->isReadOnly())
                markTyped(text);
        });
    }
}

bool WindowCloseQuestion::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Polish) {
        if (auto* widget = qobject_cast<QWidget*>(watched))
            follow(widget);
        return false;
    }
    if (event->type() != QEvent::Close)
        return false;
    auto* window = qobject_cast<QWidget*>(watched);
    // Child widgets and dialogs, the question's own among them, close without being asked about.
    if (!window || !window->isWindow() || qobject_cast<QDialog*>(window))
        return false;
    if (window->property(mayCloseProperty).toBool()) {
        // The permission is good for one close; a window that stays or is shown again asks anew.
        window->setProperty(mayCloseProperty, false);
        return false;
    }
    if (!holdsTypedWork(window))
        return false;
    // Ignoring the event keeps the window open, and returning true below keeps it from the
    // window's own handler.
    event->ignore();
    // Closing again while the question is shown must not stack a second one.
    if (!asking(window))
        ask(window);
    return true;
}

} // namespace velmora::app
