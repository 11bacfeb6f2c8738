#include "app/widgets/dialog_base.h"

#include "app/core/common/friendly_error.h"
#include "app/core/routing/session_return.h"
#include "app/theme/styles.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/focus_reveal.h"
#include "app/widgets/focus_waiting.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/layers.h"
#include "app/widgets/snack_bar.h"
#include "platform/base/errors.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoro/QCoroSignal>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace velmora::app {

namespace {

bool isRefusalLine(const QObject* object) {
    const auto* line = qobject_cast<const QLabel*>(object);
    return line && theme::hasTone(line, theme::Tone::Error);
}

// The label that names field above it, where it has one.
QLabel* captionOf(const QWidget* field) {
    if (!field->parentWidget())
        return nullptr;
    for (QLabel* label : field->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->buddy() == field && label->isVisible())
            return label;
    }
    return nullptr;
}

// Scrolls every scrolled part of the dialog that holds widget until widget shows, the innermost
// first. A field comes with its caption, so the user sees what it asks for.
void bringIntoView(QWidget* widget, const QWidget* dialog) {
    QLabel* caption = captionOf(widget);
    for (QWidget* up = widget->parentWidget(); up && up != dialog; up = up->parentWidget()) {
        auto* scroll = qobject_cast<QScrollArea*>(up);
        if (!scroll)
            continue;
        if (caption)
            scroll->ensureWidgetVisible(caption, 0, 12);
        scroll->ensureWidgetVisible(widget, 0, 12);
    }
}

// Whether widget is a control a dialog may open with the focus on: a field a user types into or
// chooses in (a calendar's days included), or a check box. A read-only field, a drop-down's or
// spin box's own line (the box stands for it) and a button are not.
bool isFirstControl(const QWidget* widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly() && !qobject_cast<const QComboBox*>(line->parentWidget()) &&
               !qobject_cast<const QAbstractSpinBox*>(line->parentWidget());
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return qobject_cast<const QCheckBox*>(button) ||
               qobject_cast<const QRadioButton*>(button) ||
               button->property("variant").toString() == QLatin1String("field");
    return qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QCalendarWidget*>(widget);
}

// Whether a control at one place comes before another at other as a reader goes: on a line above
// it, or on the same line (the two overlapping in height, however their captions or the line's
// alignment shift them) to its left.
bool readsBefore(const QRect& one, const QRect& other) {
    if (one.bottom() < other.top() || other.bottom() < one.top())
        return one.top() < other.top();
    return one.left() != other.left() ? one.left() < other.left() : one.top() < other.top();
}

// Whether widget is drawn whole in every scrolled part of the dialog that holds it.
bool inSight(const QWidget* widget, const QWidget* dialog) {
    for (QWidget* up = widget->parentWidget(); up && up != dialog; up = up->parentWidget()) {
        const auto* scroll = qobject_cast<const QScrollArea*>(up);
        if (!scroll)
            continue;
        const QRect drawn(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
        if (!scroll->viewport()->rect().contains(drawn))
            return false;
    }
    return true;
}

// Whether object is a text of several lines a user types into.
bool isNote(const QObject* object) {
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(object))
        return !text->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(object))
        return !text->isReadOnly();
    return false;
}

// The widget that takes the focus for widget.
QWidget* focusTaker(QWidget* widget) {
    while (widget->focusProxy())
        widget = widget->focusProxy();
    return widget;
}

} // namespace

DialogBase::DialogBase(QWidget* parent, const QString& title)
    : ModalOverlay(parent, Placement::Centre)
    , m_title(theme::label(title, theme::TextRole::Title))
    , m_error(theme::label(QString(), theme::TextRole::BodySmall, theme::Tone::Error))
    , m_echo(theme::label(QString(), theme::TextRole::BodySmall, theme::Tone::Error))
    , m_actions(new FlowLayout) {
    m_title->setVisible(!title.isEmpty());
    m_error->hide();
    m_echo->hide();
    panelLayout()->setSpacing(16);
    panelLayout()->addWidget(m_title);
    panelLayout()->addWidget(m_echo);
    panelLayout()->addWidget(m_error);
    // The actions stand at the end of their row and wrap onto another where the window is too
    // narrow for them all, each keeping the width its text needs.
    m_actions->setTrailing(true);
    panelLayout()->addLayout(m_actions);
    submitOnReturn(
        this, [this]() -> QAbstractButton* { return mainAction(); }, ReturnFrom::AnyControl);
}

void DialogBase::setContent(QWidget* content) {
    // Above the error lines and the actions.
    panelLayout()->insertWidget(panelLayout()->count() - 3, content);
}

QPushButton* DialogBase::addButton(const QString& text, const QString& variant) {
    QPushButton* button = theme::button(text);
    if (!variant.isEmpty())
        button->setProperty("variant", variant);
    m_actions->addWidget(button);
    // A press the dialog refuses at once may leave a refusal shown earlier standing where the
    // user has scrolled away from it.
    connect(button, &QPushButton::clicked, this, [this] { revealRefusalSoon(); });
    return button;
}

QPushButton* DialogBase::addAction(const QString& text, bool accepts, const QString& variant) {
    QPushButton* button = addButton(text, variant);
    connect(button, &QPushButton::clicked, this, accepts ? &QDialog::accept : &QDialog::reject);
    return button;
}

void DialogBase::setSafeAnswer(QPushButton* button) {
    m_safeAnswer = button;
    for (QPushButton* other : findChildren<QPushButton*>())
        other->setDefault(other == button);
}

void DialogBase::setMainAction(QPushButton* button) {
    m_mainAction = button;
}

QPushButton* DialogBase::mainAction() const {
    if (m_safeAnswer)
        return nullptr;
    if (m_mainAction)
        return m_mainAction;
    QPushButton* main = nullptr;
    for (int index = 0; index < m_actions->count(); ++index) {
        auto* button = qobject_cast<QPushButton*>(m_actions->itemAt(index)->widget());
        if (!button || !button->isVisibleTo(this))
            continue;
        const QString variant = button->property("variant").toString();
        if (!variant.isEmpty() && variant != QLatin1String("bright"))
            continue;
        if (main)
            return nullptr; // several: none of them is the form's one main action
        main = button;
    }
    return main;
}

QPushButton* DialogBase::addSafeAnswer(const QString& text) {
    QPushButton* button = addAction(text, false, QStringLiteral("text"));
    setSafeAnswer(button);
    return button;
}

QPushButton* DialogBase::addSaveAction(const QString& text, std::function<PageAction()> save,
                                       std::function<QWidget*(const QString&)> fieldOf) {
    QPushButton* button = addButton(text);
    connect(button, &QPushButton::clicked, this,
            [this, button, save = std::move(save),
             fieldOf = std::move(fieldOf)]() -> QCoro::Task<void> {
                PageAction write = save();
                if (!write)
                    co_return;
                QPointer<DialogBase> self(this);
                QPointer<QPushButton> shown(button);
                SubmitFeedback feedback{
                    [shown](bool busy) {
                        if (shown)
                            shown->setEnabled(!busy);
                    },
                    [self, fieldOf](const QString& sentence) {
                        if (self)
                            self->showError(sentence, fieldOf ? fieldOf(sentence) : nullptr);
                    }};
                co_await saveThenClose(std::move(write), std::move(feedback));
            });
    return button;
}

void DialogBase::showError(const QString& sentence, QWidget* field) {
    showRefusal(m_error, sentence, field);
    // No longer true once the account is back.
    const QString ended = FriendlyError::message(AuthError::sessionMissing());
    if (sentence == ended && SessionReturn::instance().awaited()) {
        SessionReturn::instance().whenBack(this, [this, ended] {
            if (m_error->text() == ended)
                showRefusal(m_error, QString(), nullptr);
        });
    }
}

void DialogBase::refuseInSnackBar(const QString& sentence, QWidget* field) {
    SnackBar::show(this, sentence);
    focusField(field);
}

void DialogBase::showEvent(QShowEvent* event) {
    ModalOverlay::showEvent(event);
    if (m_safeAnswer) {
        m_safeAnswer->setDefault(true);
        m_safeAnswer->setFocus(Qt::PopupFocusReason);
    } else {
        focusFirstControl();
    }
    // Error lines shown with the dialog are part of what it opens with; only those shown from now
    // on are refusals. A line may be made at any time, so the showing of every widget is watched.
    qApp->installEventFilter(this);
}

void DialogBase::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    ModalOverlay::hideEvent(event);
}

bool DialogBase::eventFilter(QObject* watched, QEvent* event) {
    // A Return while the dialog opens is no answer, in a note neither.
    if (ModalOverlay::eventFilter(watched, event))
        return true;
    if (keyInNote(watched, event))
        return true;
    // Content shown once it has been read (a form in place of its busy bar) takes the focus the
    // dialog kept for it.
    if (event->type() == QEvent::Show && !m_safeAnswer && focusWidget() == this &&
        !isCovered(this) && !focusWaitingFor(this) && watched->isWidgetType() &&
        isAncestorOf(static_cast<QWidget*>(watched)))
        focusFirstControlSoon();
    if (watched != m_echo && isRefusalLine(watched) &&
        isAncestorOf(static_cast<QWidget*>(watched))) {
        if (event->type() == QEvent::Show)
            revealRefusalSoon();
        // A refusal that goes (its field changed, or the next check passed) is no longer told.
        if (event->type() == QEvent::Hide && watched == m_echoed)
            echo(nullptr);
        // A refusal shown that says more than before, in more lines (its sentence replaced as
        // an answer comes back, or set after the press was handled), comes into view whole again;
        // the focus stays where the user has it.
        if (event->type() == QEvent::Resize && static_cast<QWidget*>(watched)->isVisible()) {
            const auto* resize = static_cast<QResizeEvent*>(event);
            if (resize->oldSize().isValid() && resize->size().height() > resize->oldSize().height())
                revealRefusalSoon(false);
        }
    }
    return false;
}

bool DialogBase::keyInNote(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !isNote(watched) ||
        !isAncestorOf(static_cast<QWidget*>(watched)))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
        !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
        key->accept();
        focusNextPrevChild(key->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
        return true;
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    QPushButton* main = enter && modifiers == Qt::ControlModifier ? mainAction() : nullptr;
    if (!main)
        return false;
    key->accept();
    if (!key->isAutoRepeat() && main->isVisible() && main->isEnabled())
        main->click();
    return true;
}

QList<QWidget*> DialogBase::tabStops() const {
    QList<QWidget*> content;
    QList<QWidget*> actions;
    QList<QWidget*> takers;
    for (QWidget* widget = nextInFocusChain(); widget && widget != this;
         widget = widget->nextInFocusChain()) {
        if (!isAncestorOf(widget) || !widget->isVisible() || !widget->isEnabled() ||
            !(widget->focusPolicy() & Qt::TabFocus) || takers.contains(focusTaker(widget)))
            continue;
        takers.append(focusTaker(widget));
        (m_actions->indexOf(widget) >= 0 ? actions : content).append(widget);
    }
    if (QPushButton* main = mainAction(); main && actions.removeOne(main))
        content.append(main);
    return content + actions;
}

bool DialogBase::focusNextPrevChild(bool next) {
    if (!parentWidget())
        return ModalOverlay::focusNextPrevChild(next);
    // Qt hands the focus of a control it disables (a button while its press runs) on by the rule
    // of Tab, to the first field with its text selected: no key was pressed, and the focus waits
    // on the dialog for the control.
    if (QWidget* focus = focusWidget(); focus && focus != this && isAncestorOf(focus) &&
                                        (!focus->isEnabled() || !focus->isVisible())) {
        keepFocusWaiting(focus, this);
        return true;
    }
    const QList<QWidget*> stops = tabStops();
    if (stops.isEmpty())
        return true;
    // The dialog's own focus, also while its window is not the active one.
    QWidget* focused = focusWidget();
    qsizetype at = -1;
    for (qsizetype i = 0; i < stops.size() && focused; ++i) {
        if (stops.at(i) == focused || focusTaker(stops.at(i)) == focused)
            at = i;
    }
    QWidget* to = nullptr;
    if (at >= 0) {
        to = stops.at((at + (next ? 1 : stops.size() - 1)) % stops.size());
    } else if (focused && isAncestorOf(focused)) {
        // Focus on a control Tab does not stop on: the stop that follows it in the chain.
        for (QWidget* widget = focused; !to;) {
            widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain();
            if (widget == focused)
                break;
            if (stops.contains(widget))
                to = widget;
        }
    }
    if (!to)
        to = next ? stops.first() : stops.last();
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void DialogBase::revealRefusalSoon(bool focusing) {
    m_focusOnReveal = m_focusOnReveal || focusing;
    if (m_revealing)
        return;
    m_revealing = true;
    QMetaObject::invokeMethod(this, &DialogBase::revealRefusal, Qt::QueuedConnection);
}

QLabel* DialogBase::firstRefusal() const {
    QLabel* first = nullptr;
    int firstTop = 0;
    for (QLabel* line : findChildren<QLabel*>()) {
        if (line == m_echo || !line->isVisible() || line->text().isEmpty() || !isRefusalLine(line))
            continue;
        const int top = line->mapTo(this, QPoint(0, 0)).y();
        if (!first || top < firstTop) {
            first = line;
            firstTop = top;
        }
    }
    return first;
}

void DialogBase::revealRefusal() {
    m_revealing = false;
    if (!isVisible())
        return;
    const bool focusing = m_focusOnReveal;
    m_focusOnReveal = false;
    QLabel* line = firstRefusal();
    if (!line) {
        echo(nullptr);
        return;
    }
    // Where the line stands is known once the layouts its showing changed have run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    bringIntoView(line, this);
    // The field the refusal names comes into view with it, after it: where the two are too far
    // apart for one view, the field the user types into wins, and the refusal is told again above
    // the actions, where it stays in sight.
    QWidget* field = namedField(line);
    if (!field || !field->isVisible() || !field->isEnabled())
        field = nullptr;
    if (field)
        bringIntoView(field, this);
    if (field && focusing && !isCovered(this))
        field->setFocus(Qt::OtherFocusReason);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    echo(inSight(line, this) ? nullptr : line);
}

void DialogBase::focusFirstControlSoon() {
    if (m_focusing)
        return;
    m_focusing = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_focusing = false;
            // Unless the user has put the focus elsewhere meanwhile, or a layer lies over it.
            if (isVisible() && focusWidget() == this && !isCovered(this) && !focusWaitingFor(this))
                focusFirstControl();
        },
        Qt::QueuedConnection);
}

void DialogBase::focusFirstControl() {
    // Where each part stands is known once the layouts of what just showed have run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget* first = nullptr;
    QRect firstAt;
    for (QWidget* widget : panel()->findChildren<QWidget*>()) {
        if (!isFirstControl(widget) || !widget->isVisible() || !widget->isEnabled() ||
            !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        const QRect at(widget->mapTo(panel(), QPoint(0, 0)), widget->size());
        if (!first || readsBefore(at, firstAt)) {
            first = widget;
            firstAt = at;
        }
    }
    if (!first) {
        QPushButton* main = mainAction();
        if (main && main->isVisible() && main->isEnabled())
            first = main;
    }
    if (first)
        first->setFocus(Qt::TabFocusReason);
    else
        setFocus(Qt::OtherFocusReason); // kept for the content still to show, and off "Cancel"
}

void DialogBase::echo(QLabel* line) {
    m_echoed = line;
    m_echo->setText(line ? line->text() : QString());
    m_echo->setVisible(line != nullptr);
}

void DialogBase::focusField(QWidget* field) {
    if (!field || !field->isVisible() || !field->isEnabled() || isCovered(this))
        return;
    bringIntoView(field, this);
    field->setFocus(Qt::OtherFocusReason);
}

bool DialogBase::saveRuns() const {
    if (m_saving)
        return true;
    const QList<QAbstractButton*> buttons = findChildren<QAbstractButton*>();
    return std::any_of(buttons.cbegin(), buttons.cend(),
                       [](const QAbstractButton* button) { return isSending(button); });
}

void DialogBase::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && saveRuns()) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && m_safeAnswer && m_safeAnswer->isEnabled()) {
        event->accept();
        m_safeAnswer->click();
        return;
    }
    ModalOverlay::keyPressEvent(event);
}

void DialogBase::mousePressEvent(QMouseEvent* event) {
    if (saveRuns()) {
        event->accept();
        return;
    }
    ModalOverlay::mousePressEvent(event);
}

DialogBase* DialogBase::question(QWidget* parent, const QString& title, const QString& message,
                                 const QString& confirmText, Question kind,
                                 const QString& safeText) {
    auto* dialog = new DialogBase(parent, title);
    dialog->setDismissible(kind != Question::Destructive);
    dialog->setContent(theme::label(message));
    if (kind == Question::Storing)
        dialog->addAction(safeText, false, QStringLiteral("text"));
    else
        dialog->addSafeAnswer(safeText);
    dialog->addAction(confirmText, true);
    return dialog;
}

QCoro::Task<int> DialogBase::run() {
    QPointer<DialogBase> self(this);
    open();
    // Deleted only after the wait: deleting on close would drop the queued finished signal.
    const int result = co_await qCoro(this, &QDialog::finished);
    if (!self)
        co_return QDialog::Rejected;
    deleteLater();
    co_return result;
}

QCoro::Task<bool> DialogBase::saveThenClose(PageAction save, SubmitFeedback feedback) {
    if (m_saving)
        co_return false;
    QPointer<DialogBase> self(this);
    m_saving = true;
    const int closes = m_closes;
    const bool saved = co_await submit(this, std::move(feedback), std::move(save));
    if (!self)
        co_return false;
    m_saving = false;
    if (saved && m_closes == closes)
        accept();
    co_return saved;
}

void DialogBase::reject() {
    if (!m_saving)
        ModalOverlay::reject();
}

void DialogBase::done(int result) {
    ++m_closes;
    ModalOverlay::done(result);
}

QCoro::Task<bool> DialogBase::ask(QWidget* parent, QString title, QString message,
                                  QString confirmText, Question kind, QString safeText) {
    DialogBase* dialog = question(parent, title, message, confirmText, kind, safeText);
    co_return co_await dialog->run() == QDialog::Accepted;
}

bool DialogBase::confirm(QWidget* parent, const QString& title, const QString& message,
                         const QString& confirmText, bool dismissible) {
    DialogBase* dialog = question(parent, title, message, confirmText,
                                  dismissible ? Question::Ordinary : Question::Destructive,
                                  QStringLiteral("Cancel"));
    const bool confirmed = dialog->exec() == QDialog::Accepted;
    delete dialog;
    return confirmed;
}

} // namespace velmora::app
