#include "app/widgets/form_fields.h"

#include "app/theme/styles.h"
#include "app/widgets/modal_overlay.h"
#include "app/widgets/wrapping_check_box.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextEdit>
#include <algorithm>
#include <functional>

namespace velmora::app {

QWidget* captioned(const QString& label, QWidget* field) {
    field->setAccessibleName(label);
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // A long caption wraps like the rest of the form rather than widening it.
    QLabel* caption = theme::label(label, theme::TextRole::BodySmall);
    caption->setProperty("role", QStringLiteral("fieldLabel"));
    caption->setBuddy(field);
    QFont font = caption->font();
    font.setWeight(QFont::DemiBold);
    caption->setFont(font);
    layout->addWidget(caption);
    layout->addWidget(field);
    return block;
}

QLineEdit* textField(const QString& label, const QString& text) {
    auto* edit = new QLineEdit(text);
    edit->setAccessibleName(label);
    return edit;
}

QPlainTextEdit* notesField(const QString& label, int lines, const QString& text) {
    auto* edit = new QPlainTextEdit(text);
    edit->setAccessibleName(label);
    edit->setTabChangesFocus(true);
    const int lineHeight = QFontMetrics(edit->font()).lineSpacing();
    // The style's padding (13 pixels above and below) and border come on top of the lines.
    edit->setFixedHeight(lines * lineHeight + 34);
    return edit;
}

QCheckBox* checkBox(const QString& label) {
    return new WrappingCheckBox(theme::buttonText(label));
}

QWidget* fieldPair(QWidget* first, QWidget* second, int width, int minPairWidth) {
    auto* pair = new QWidget;
    QBoxLayout* layout = width >= minPairWidth ? static_cast<QBoxLayout*>(new QHBoxLayout(pair))
                                               : static_cast<QBoxLayout*>(new QVBoxLayout(pair));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(width >= minPairWidth ? 16 : 14);
    layout->addWidget(first, 1);
    layout->addWidget(second, 1);
    return pair;
}

QLabel* fieldError() {
    QLabel* error = theme::label(QString(), theme::TextRole::Caption, theme::Tone::Error);
    error->hide();
    return error;
}

QWidget* withError(QWidget* field, QLabel* error) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(field);
    column->addWidget(error);
    namesField(error, field);
    return box;
}

namespace {

constexpr char namedFieldProperty[] = "namedField";

bool takesTyping(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) && !qobject_cast<const QLabel*>(widget);
}

// The field a user types into: field itself, or the first such widget inside it.
QWidget* typedField(QWidget* field) {
    if (!field || takesTyping(field))
        return field;
    const QList<QWidget*> inside = field->findChildren<QWidget*>();
    const auto found = std::find_if(inside.cbegin(), inside.cend(), takesTyping);
    return found == inside.cend() ? nullptr : *found;
}

// Calls changed whenever the user changes what field holds (typing, choosing, ticking); the
// connection, or none for a widget that holds nothing a user changes.
QMetaObject::Connection onUserChange(QWidget* field, QObject* context,
                                     const std::function<void()>& changed) {
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return QObject::connect(line, &QLineEdit::textEdited, context, changed);
    if (auto* text = qobject_cast<QPlainTextEdit*>(field))
        return QObject::connect(text, &QPlainTextEdit::textChanged, context, changed);
    if (auto* text = qobject_cast<QTextEdit*>(field))
        return QObject::connect(text, &QTextEdit::textChanged, context, changed);
    if (auto* box = qobject_cast<QComboBox*>(field))
        return QObject::connect(box, &QComboBox::activated, context, changed);
    if (auto* button = qobject_cast<QAbstractButton*>(field))
        return QObject::connect(button, &QAbstractButton::clicked, context, changed);
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) {
        if (auto* line = spin->findChild<QLineEdit*>())
            return QObject::connect(line, &QLineEdit::textEdited, context, changed);
    }
    return {};
}

constexpr char refusalWatchName[] = "refusalWatch";

// Hides a refusal as soon as the user changes the field it speaks of.
class RefusalWatch : public QObject {
public:
    explicit RefusalWatch(QWidget* refusal)
        : QObject(refusal)
        , m_refusal(refusal) {
        setObjectName(QString::fromLatin1(refusalWatchName));
    }

    static RefusalWatch* of(QWidget* refusal) {
        QObject* found = refusal->findChild<QObject*>(QString::fromLatin1(refusalWatchName),
                                                      Qt::FindDirectChildrenOnly);
        return found ? static_cast<RefusalWatch*>(found) : new RefusalWatch(refusal);
    }

    void watch(QWidget* field) {
        if (field == m_field)
            return;
        QObject::disconnect(m_changed);
        m_field = field;
        m_changed = field ? onUserChange(field, this, [this] { hideRefusal(); })
                          : QMetaObject::Connection();
    }

private:
    // Hidden, not emptied: many forms make their refusal once with its sentence and show it again
    // at the next check that fails.
    void hideRefusal() { m_refusal->hide(); }

    QWidget* m_refusal;
    QPointer<QWidget> m_field;
    QMetaObject::Connection m_changed;
};

} // namespace

void namesField(QLabel* error, QWidget* field) {
    QWidget* typed = typedField(field);
    // Guarded: the line may outlive the field it names.
    error->setProperty(namedFieldProperty, QVariant::fromValue(QPointer<QObject>(typed)));
    RefusalWatch::of(error)->watch(typed);
}

void hideWhenChanged(QWidget* refusal, QWidget* field) {
    RefusalWatch::of(refusal)->watch(typedField(field));
}

QWidget* namedField(const QLabel* error) {
    return qobject_cast<QWidget*>(
        error->property(namedFieldProperty).value<QPointer<QObject>>().data());
}

void showRefusal(QLabel* line, const QString& sentence, QWidget* field) {
    namesField(line, field);
    line->setText(sentence);
    line->setVisible(!sentence.isEmpty());
}

namespace {

// Keeps a form's scroll area as tall as its content needs at the width it is given (up to a
// limit): text that wraps on a narrow window makes the content taller. In a dialog it asks no more
// than the window leaves it beside the dialog's other parts (its title, a refusal shown above the
// actions, the actions), so that on a short window the form scrolls rather than lie over them.
class FormHeight : public QObject {
public:
    FormHeight(QScrollArea* scroll, int maxHeight)
        : QObject(scroll)
        , m_scroll(scroll)
        , m_maxHeight(maxHeight) {
        scroll->viewport()->installEventFilter(this);
        m_viewport = scroll->viewport();
        // Until it is laid out the scroll area has no width of its own.
        fitTo(scroll->widget()->sizeHint().height());
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the type and the pointer are looked at first: the dialog and its panel send other
        // events while the scroll area is being destroyed with them.
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize || (type == QEvent::LayoutRequest && watched != m_viewport))
            fitToWidth();
        return QObject::eventFilter(watched, event);
    }

private:
    void fitToWidth() {
        QWidget* content = m_scroll->widget();
        const int width = m_scroll->viewport()->width();
        fitTo(content->hasHeightForWidth() && width > 0 ? content->heightForWidth(width)
                                                        : content->sizeHint().height());
    }

    void fitTo(int contentHeight) {
        int height = qMin(m_maxHeight, contentHeight + 8);
        if (ModalOverlay* dialog = holdingDialog()) {
            const int room = dialog->roomLeftFor(m_scroll);
            if (room >= 0)
                height = qMin(height, qMax(room, kLeastHeight));
        }
        m_scroll->setMinimumHeight(height);
    }

    // The dialog whose panel holds the form as one of its parts, watched from when it is found for
    // the window's size and the other parts showing or going.
    ModalOverlay* holdingDialog() {
        if (!m_dialog) {
            QWidget* panel = m_scroll->parentWidget();
            auto* dialog = panel ? qobject_cast<ModalOverlay*>(panel->parentWidget()) : nullptr;
            if (!dialog || dialog->panel() != panel)
                return nullptr;
            m_dialog = dialog;
            dialog->installEventFilter(this);
            panel->installEventFilter(this);
        }
        return m_dialog;
    }

    // About three fields: less than that, the form is not worth scrolling through.
    static constexpr int kLeastHeight = 160;
    QScrollArea* m_scroll;
    const QObject* m_viewport = nullptr;
    int m_maxHeight;
    QPointer<ModalOverlay> m_dialog;
};

} // namespace

QScrollArea* scrollingForm(QWidget* content, int minWidth, int maxHeight) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->setMinimumWidth(minWidth);
    new FormHeight(scroll, maxHeight);
    return scroll;
}

} // namespace velmora::app
