#include "app/widgets/field_text_rule.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QToolButton>
#include <algorithm>

namespace velmora::app {

namespace {

// The room a field keeps for its text on each side, beside its contents' margins.
constexpr int textMargin = 2;
// The room a field gives an icon inside it beside the icon's own size.
constexpr int iconRoom = 6;
// Marks a drop-down whose choice, or a read-only field whose text, this rule draws.
constexpr char drawsChoiceElided[] = "drawsChoiceElided";
constexpr char drawsTextElided[] = "drawsTextElided";
// The least width this rule gave a drop-down or a field, which it may change again.
constexpr char ruleMinimumWidth[] = "choiceMinimumWidth";
constexpr char hintMinimumWidth[] = "hintMinimumWidth";
// What a window keeps beside its widest field, at least: its page's margins and a card's.
constexpr int windowReserve = 120;
// The characters of a choice a drop-down shows however narrow its row.
constexpr int leastCharacters = 10;

// Whether box's list of choices is open. Asking the box for its view would build that list, a
// window of its own, for every drop-down the rule meets (one in each row of a long list).
bool listOpen(const QComboBox* box) {
    const QObjectList& children = box->children();
    return std::any_of(children.begin(), children.end(), [](const QObject* child) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        return widget && widget->isWindow() && widget->isVisible();
    });
}

// The drop-down's look as it stands, as QComboBox describes itself to its style.
QStyleOptionComboBox optionOf(const QComboBox* box) {
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = false;
    option.frame = box->hasFrame();
    option.subControls = QStyle::SC_All;
    if (listOpen(box))
        option.state |= QStyle::State_On;
    option.currentText = box->currentText();
    option.currentIcon = box->itemIcon(box->currentIndex());
    option.iconSize = box->iconSize();
    if (box->currentIndex() < 0 && !box->placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = box->placeholderText();
    }
    return option;
}

QString elidedFor(const QComboBox* box, const QStyleOptionComboBox& option) {
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, box);
    int room = field.width();
    if (!option.currentIcon.isNull())
        room -= option.iconSize.width() + 4;
    return box->fontMetrics().elidedText(option.currentText, Qt::ElideRight, std::max(0, room));
}

bool paintElided(QComboBox* box) {
    QStyleOptionComboBox option = optionOf(box);
    const QString shown = elidedFor(box, option);
    if (shown == option.currentText)
        return false; // whole: the drop-down draws itself
    option.currentText = shown;
    QStylePainter painter(box);
    painter.setPen(box->palette().color(QPalette::Text));
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    return true;
}

// Whether the rule may set a widget's least width: it has set none of its own, or only this rule's.
bool widthIsTheRules(const QWidget* widget, const char* property) {
    const QVariant given = widget->property(property);
    return widget->minimumWidth() == (given.isValid() ? given.toInt() : 0);
}

// Lets box stand narrower than its longest choice, down to the width of a short choice, where its
// row has no more room (a phone's width): its choice is then cut with an ellipsis, rather than the
// box pushing its form past the window, where all of it is cut. Where the row has the room, it
// stands as wide as its choices.
void letNarrow(QComboBox* box) {
    if (!widthIsTheRules(box, ruleMinimumWidth))
        return; // a width the page chose itself
    QStyleOptionComboBox option = optionOf(box);
    const QSize shortChoice(box->fontMetrics().averageCharWidth() * leastCharacters,
                            box->fontMetrics().height());
    const int least = std::min(
        box->minimumSizeHint().width(),
        box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, shortChoice, box).width());
    box->setProperty(ruleMinimumWidth, least);
    box->setMinimumWidth(least);
}

QStyleOptionFrame frameOf(const QLineEdit* field) {
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                                       &option, field)
                                         : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (field->isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    return option;
}

// Where field lays its text out, as it does itself.
QRect textRectOf(const QLineEdit* field, const QStyleOptionFrame& option) {
    const QRect contents =
        field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    return contents.marginsRemoved(field->textMargins()).adjusted(textMargin, 0, -textMargin, 0);
}

// Draws a read-only field whose text is wider than it with the text cut with an ellipsis; false
// where the field draws itself (its text fits, the user selects in it).
bool paintElided(QLineEdit* field) {
    if (!field->isReadOnly() || field->hasSelectedText() || field->hasFocus() ||
        field->echoMode() != QLineEdit::Normal)
        return false;
    const QStyleOptionFrame option = frameOf(field);
    const QRect text = textRectOf(field, option);
    const QString shown =
        field->fontMetrics().elidedText(field->text(), Qt::ElideRight, std::max(0, text.width()));
    if (shown == field->text())
        return false;
    QPainter painter(field);
    field->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, field);
    painter.setPen(field->palette().color(
        field->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.setFont(field->font());
    painter.drawText(text, int(Qt::AlignLeft | Qt::AlignVCenter), shown);
    return true;
}

// Gives field the width its hint needs whole, as far as its window can give it: a hint written
// longer than a phone's row gives way there, cut with an ellipsis, rather than pushing its page
// past the window.
void fitHint(QLineEdit* field) {
    if (field->placeholderText().isEmpty())
        return;
    int least = FieldTextRule::hintWidth(field);
    const QWidget* window = field->window();
    if (window && window->width() > windowReserve)
        least = std::min(least, window->width() - windowReserve);
    // A least width the page gave the field itself stands where it is enough.
    if (!widthIsTheRules(field, hintMinimumWidth) && field->minimumWidth() >= least)
        return;
    field->setProperty(hintMinimumWidth, least);
    field->setMinimumWidth(least);
}

} // namespace

void FieldTextRule::install(QApplication& application) {
    if (application.findChild<FieldTextRule*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application.installEventFilter(new FieldTextRule(&application));
}

int FieldTextRule::hintWidth(const QLineEdit* field) {
    if (field->placeholderText().isEmpty())
        return 0;
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = QRect(0, 0, 1000, field->height() > 0 ? field->height() : 40);
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                                       &option, field)
                                         : 0;
    const QRect contents =
        field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    const QMargins margins = field->textMargins();
    int chrome =
        option.rect.width() - contents.width() + margins.left() + margins.right() + 2 * textMargin;
    // The icons inside the field (a search mark, a clear button) stand in its text's way, each as
    // wide as the field makes its icons with room around them.
    const int iconSize = field->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, field);
    for (const QToolButton* icon : field->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (!icon->isHidden())
            chrome += iconSize + iconRoom + iconSize / 4;
    }
    return field->fontMetrics().horizontalAdvance(field->placeholderText()) + chrome + 1;
}

QString FieldTextRule::shownText(const QLineEdit* field) {
    if (!field->isReadOnly())
        return field->text();
    const QRect text = textRectOf(field, frameOf(field));
    return field->fontMetrics().elidedText(field->text(), Qt::ElideRight,
                                           std::max(0, text.width()));
}

QString FieldTextRule::shownChoice(const QComboBox* box) {
    if (box->isEditable())
        return box->currentText();
    return elidedFor(box, optionOf(box));
}

bool FieldTextRule::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Paint) {
        if (auto* field = qobject_cast<QLineEdit*>(watched))
            return paintElided(field);
        auto* box = qobject_cast<QComboBox*>(watched);
        return box && !box->isEditable() && paintElided(box);
    }
    // A window given another width gives its fields' hints another room.
    if (type == QEvent::Resize && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow()) {
        for (QLineEdit* field : static_cast<QWidget*>(watched)->findChildren<QLineEdit*>()) {
            if (field->property(hintMinimumWidth).isValid())
                fitHint(field);
        }
        return false;
    }
    if (type != QEvent::Polish && type != QEvent::Show)
        return false;
    if (auto* box = qobject_cast<QComboBox*>(watched)) {
        box->setProperty(drawsChoiceElided, true);
        letNarrow(box);
        return false;
    }
    auto* field = qobject_cast<QLineEdit*>(watched);
    // A drop-down's own line shows its choice, not a hint.
    if (!field || qobject_cast<QComboBox*>(field->parentWidget()))
        return false;
    field->setProperty(drawsTextElided, true);
    fitHint(field);
    return false;
}

} // namespace velmora::app
