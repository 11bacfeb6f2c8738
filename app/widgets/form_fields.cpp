#include "app/widgets/form_fields.h"

#include "app/theme/styles.h"
#include "app/widgets/wrapping_check_box.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <algorithm>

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
    return new WrappingCheckBox(label);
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

} // namespace

void namesField(QLabel* error, QWidget* field) {
    QWidget* typed = field;
    if (field && !takesTyping(field)) {
        const QList<QWidget*> inside = field->findChildren<QWidget*>();
        const auto found = std::find_if(inside.cbegin(), inside.cend(), takesTyping);
        typed = found == inside.cend() ? nullptr : *found;
    }
    // Guarded: the line may outlive the field it names.
    error->setProperty(namedFieldProperty, QVariant::fromValue(QPointer<QObject>(typed)));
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
// limit): text that wraps on a narrow window makes the content taller.
class FormHeight : public QObject {
public:
    FormHeight(QScrollArea* scroll, int maxHeight)
        : QObject(scroll)
        , m_scroll(scroll)
        , m_maxHeight(maxHeight) {
        scroll->viewport()->installEventFilter(this);
        // Until it is laid out the scroll area has no width of its own.
        fitTo(scroll->widget()->sizeHint().height());
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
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
        m_scroll->setMinimumHeight(qMin(m_maxHeight, contentHeight + 8));
    }

    QScrollArea* m_scroll;
    int m_maxHeight;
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
