#include "tests/support/widget_finder.h"

#include "tests/support/layout_settles.h"
#include "tests/support/wait_until.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMargins>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace velmora::test {

namespace {

// A button's text as it is drawn: "&x" shows x (underlined as a shortcut), "&&" shows "&".
QString withoutMnemonics(const QString& text) {
    QString drawn;
    drawn.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        else if (text[i] == QLatin1Char('&'))
            continue;
        drawn.append(text[i]);
    }
    return drawn;
}

} // namespace

QString visibleText(const QWidget* widget) {
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return withoutMnemonics(button->text());
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text().isEmpty() ? edit->placeholderText() : edit->text();
    if (auto* box = qobject_cast<const QGroupBox*>(widget))
        return box->title();
    if (auto* choice = qobject_cast<const QComboBox*>(widget))
        return choice->currentText();
    return {};
}

static QList<QWidget*> visibleWidgets(QWidget* root) {
    QList<QWidget*> widgets;
    if (!root)
        return widgets;
    widgets.append(root);
    for (QWidget* child : root->findChildren<QWidget*>()) {
        if (child->isVisibleTo(root->window()) || child->isVisible())
            widgets.append(child);
    }
    return widgets;
}

QList<QWidget*> findWidgetsByText(QWidget* root, const QString& text) {
    QList<QWidget*> found;
    for (QWidget* widget : visibleWidgets(root)) {
        if (visibleText(widget) == text)
            found.append(widget);
    }
    return found;
}

QWidget* findWidgetByText(QWidget* root, const QString& text) {
    const QList<QWidget*> found = findWidgetsByText(root, text);
    return found.isEmpty() ? nullptr : found.first();
}

QPoint clickPoint(QWidget* widget) {
    const bool check = qobject_cast<QCheckBox*>(widget) != nullptr;
    if (!check && !qobject_cast<QRadioButton*>(widget))
        return widget->rect().center();
    QStyleOptionButton option;
    option.initFrom(widget);
    return widget->style()
        ->subElementRect(check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator,
                         &option, widget)
        .center();
}

void clickWidget(QWidget* widget) {
    waitUntil([widget] { return !widget->rect().isEmpty(); }, std::chrono::seconds(2));
    QTest::mouseClick(widget, Qt::LeftButton, {}, clickPoint(widget));
}

bool clickText(QWidget* root, const QString& text) {
    for (QWidget* widget : findWidgetsByText(root, text)) {
        if (!widget->isEnabled())
            continue;
        clickWidget(widget);
        return true;
    }
    return false;
}

static double luminance(const QColor& colour) {
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QStringList drawnTexts(QWidget* root) {
    QList<QPair<QPoint, QString>> placed;
    for (QWidget* widget : visibleWidgets(root)) {
        const QString text = visibleText(widget);
        if (!text.isEmpty())
            placed.append({widget->mapTo(widget->window(), QPoint(0, 0)), text});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
        return a.first.y() != b.first.y() ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
    });
    QStringList texts;
    for (const auto& [at, text] : placed)
        texts.append(text);
    return texts;
}

QStringList textsCutShort(QWidget* root) {
    QStringList cut;
    for (QWidget* widget : visibleWidgets(root)) {
        auto* label = qobject_cast<QLabel*>(widget);
        if (label && label->wordWrap() && !label->text().isEmpty() &&
            label->height() < label->heightForWidth(label->width()))
            cut.append(label->text());
    }
    return cut;
}

// True when widget lies inside a view under root that scrolls sideways (a table, a text field):
// its parts may reach past what it shows.
static bool insideSidewaysView(const QWidget* widget, const QWidget* root) {
    for (const QWidget* above = widget->parentWidget(); above && above != root;
         above = above->parentWidget()) {
        const auto* view = qobject_cast<const QAbstractScrollArea*>(above);
        if (view && view->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            return true;
    }
    return false;
}

QStringList cutAtRightEdge(QWidget* root) {
    QWidget* window = root->window();
    const int edge = std::min(root->mapTo(window, QPoint(root->width(), 0)).x(), window->width());
    QStringList cut;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->isWindow() || insideSidewaysView(widget, root))
            continue;
        const int right = widget->mapTo(window, QPoint(widget->width(), 0)).x();
        if (right <= edge)
            continue;
        QString text = visibleText(widget);
        if (text.isEmpty())
            text = widget->toolTip().isEmpty() ? drawnTexts(widget).value(0) : widget->toolTip();
        cut.append(QStringLiteral("%1 \"%2\" ends at %3, the edge is at %4")
                       .arg(QString::fromLatin1(widget->metaObject()->className()), text)
                       .arg(right)
                       .arg(edge));
    }
    return cut;
}

namespace {

// Reaches the size a tab asks for, which QTabBar keeps to itself and its subclasses.
struct TabHint : QTabBar {
    static QSize of(const QTabBar* bar, int index) {
        return (bar->*(&TabHint::tabSizeHint))(index);
    }
};

bool scrollsAlong(const QAbstractScrollArea* view, Qt::Orientation along) {
    return (along == Qt::Vertical ? view->verticalScrollBarPolicy()
                                  : view->horizontalScrollBarPolicy()) != Qt::ScrollBarAlwaysOff;
}

// The part of rect (in widget's coordinates) that the window shows, in the window's coordinates:
// cut by every widget that holds it, up the way in each direction to the first view that scrolls
// that way (what a view scrolls out of sight is not cut; whether the view itself is cut is its own
// matter).
QRect shownPart(const QWidget* widget, const QRect& rect) {
    const QWidget* window = widget->window();
    QRect shown(widget->mapTo(window, rect.topLeft()), rect.size());
    bool acrossFree = false;
    bool downFree = false;
    for (const QWidget* holder = widget->parentWidget(); holder && !(acrossFree && downFree);
         holder = holder->parentWidget()) {
        const auto* view = qobject_cast<const QAbstractScrollArea*>(holder->parentWidget());
        if (view && view->viewport() == holder) {
            acrossFree = acrossFree || scrollsAlong(view, Qt::Horizontal);
            downFree = downFree || scrollsAlong(view, Qt::Vertical);
        }
        const QRect bounds(holder->mapTo(window, QPoint(0, 0)), holder->size());
        if (!acrossFree) {
            shown.setLeft(std::max(shown.left(), bounds.left()));
            shown.setRight(std::min(shown.right(), bounds.right()));
        }
        if (!downFree) {
            shown.setTop(std::max(shown.top(), bounds.top()));
            shown.setBottom(std::min(shown.bottom(), bounds.bottom()));
        }
        if (holder->isWindow())
            break;
    }
    return shown;
}

QString nameOf(const QWidget* widget, const QString& text) {
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), text);
}

// Reports what is drawn of a text that needs needed, where shown is what the window shows of it.
void expectWhole(QStringList& found, const QString& name, const QRect& shown, const QSize& needed) {
    const int width = std::max(0, shown.width());
    const int height = std::max(0, shown.height());
    if (width >= needed.width() && height >= needed.height())
        return;
    found.append(QStringLiteral("%1 is drawn %2 x %3, its text needs %4 x %5")
                     .arg(name)
                     .arg(width)
                     .arg(height)
                     .arg(needed.width())
                     .arg(needed.height()));
}

// The width at which field draws its hint whole: the hint, and around it the field's padding,
// frame, the room it keeps beside its text and its icons, as the field lays its text out.
int hintNeeds(const QLineEdit* field) {
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = QRect(0, 0, 1000, field->height());
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                                       &option, field)
                                         : 0;
    const QRect contents =
        field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    const QMargins margins = field->textMargins();
    // 2 pixels each side of the text; each icon as wide as a small icon and 6 pixels, with a
    // quarter of an icon beside it.
    int chrome = option.rect.width() - contents.width() + margins.left() + margins.right() + 4;
    const int icon = field->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, field);
    for (const QToolButton* button :
         field->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (!button->isHidden())
            chrome += icon + 6 + icon / 4;
    }
    return field->fontMetrics().horizontalAdvance(field->placeholderText()) + chrome;
}

// How box draws its choice where the choice is wider than the room the drop-down gives it: empty
// when it draws it whole, or cut with an ellipsis (as the kit's drop-downs do).
QString choiceClipped(const QComboBox* box) {
    if (box->isEditable() || box->currentText().isEmpty())
        return {};
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = false;
    option.frame = box->hasFrame();
    option.currentText = box->currentText();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, box);
    int room = field.width();
    if (!box->itemIcon(box->currentIndex()).isNull())
        room -= box->iconSize().width() + 4;
    if (box->fontMetrics().horizontalAdvance(box->currentText()) <= room ||
        box->property("drawsChoiceElided").toBool())
        return {};
    return QStringLiteral("is clipped in %1 pixels without an ellipsis").arg(room);
}

// The size the text of widget needs at its present width; invalid for a widget with no text to
// check.
QSize textNeeds(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->text().isEmpty() || widget->inherits("velmora::app::ElidedLabel") ||
            widget->inherits("velmora::app::ClampedLabel"))
            return {};
        // At least its longest word across (its whole text when it does not wrap), and the height
        // of its lines at its width.
        const QSize least = label->minimumSizeHint();
        return {least.width(),
                label->wordWrap() ? label->heightForWidth(label->width()) : least.height()};
    }
    if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget)) {
        if (qobject_cast<const QAbstractButton*>(widget)->text().isEmpty())
            return {};
        if (widget->hasHeightForWidth())
            return {widget->minimumSizeHint().width(), widget->heightForWidth(widget->width())};
        return widget->sizeHint();
    }
    if (const auto* push = qobject_cast<const QPushButton*>(widget)) {
        const QString text = visibleText(push);
        if (text.isEmpty())
            return {};
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = push->text();
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        QSize contents(push->fontMetrics().horizontalAdvance(text), push->fontMetrics().height());
        if (!push->icon().isNull())
            contents.rwidth() += push->iconSize().width() + 4;
        const QSize framed =
            push->style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, push);
        return {framed.width(), contents.height()};
    }
    if (const auto* tool = qobject_cast<const QToolButton*>(widget)) {
        if (tool->text().isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return {};
        return {tool->sizeHint().width(), tool->fontMetrics().height()};
    }
    return {};
}

void tabsDrawnShort(const QTabBar* bar, QStringList& found) {
    for (const QToolButton* arrow : bar->findChildren<QToolButton*>()) {
        if (arrow->isVisible()) {
            found.append(QStringLiteral("QTabBar \"%1\" scrolls its tabs behind arrows")
                             .arg(bar->tabText(0)));
            return;
        }
    }
    for (int index = 0; index < bar->count(); ++index) {
        if (!bar->isTabVisible(index))
            continue;
        const QRect tab = bar->tabRect(index).intersected(bar->rect());
        expectWhole(found, QStringLiteral("tab \"%1\"").arg(withoutMnemonics(bar->tabText(index))),
                    shownPart(bar, tab), TabHint::of(bar, index));
    }
}

} // namespace

QStringList textsDrawnShort(QWidget* root) {
    QStringList found;
    for (QWidget* widget : visibleWidgets(root)) {
        if (!widget->isVisible() || widget->isWindow() || widget->window() != root->window())
            continue;
        if (const auto* bar = qobject_cast<const QTabBar*>(widget)) {
            tabsDrawnShort(bar, found);
            continue;
        }
        // A name of the kit's own label for names is cut only past the lines it may take: a
        // name drawn short there was given less room than its words need.
        if (widget->inherits("velmora::app::ElidedLabel") &&
            widget->property("cutShort").toBool()) {
            found.append(nameOf(widget, qobject_cast<const QLabel*>(widget)->text()) +
                         QStringLiteral(" is cut with an ellipsis"));
            continue;
        }
        if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
            if (qobject_cast<const QComboBox*>(field->parentWidget()))
                continue;
            // An empty field's hint, which the field cuts with an ellipsis where it is too
            // narrow for it; a hint longer than a phone's row may give way there, where the
            // window keeps 120 pixels beside its widest field.
            if (field->text().isEmpty() && !field->placeholderText().isEmpty())
                expectWhole(found,
                            nameOf(field, QStringLiteral("hint ") + field->placeholderText()),
                            shownPart(field, field->rect()),
                            {std::min(hintNeeds(field), field->window()->width() - 120), 0});
            // A read-only field's text, which the user does not scroll: too wide for the field, it
            // is cut with an ellipsis at its end (as the kit's fields draw it), never scrolled so
            // that its start is lost.
            if (field->isReadOnly() && !field->text().isEmpty() &&
                !field->property("drawsTextElided").toBool()) {
                const int room = field->width() - hintNeeds(field) +
                                 field->fontMetrics().horizontalAdvance(field->placeholderText());
                if (field->fontMetrics().horizontalAdvance(field->text()) > room)
                    found.append(
                        nameOf(field, field->text()) +
                        QStringLiteral(" is scrolled in %1 pixels, its start cut off").arg(room));
            }
            continue;
        }
        if (const auto* box = qobject_cast<const QComboBox*>(widget)) {
            // A choice too wide for its drop-down is cut with an ellipsis, never clipped.
            if (const QString clipped = choiceClipped(box); !clipped.isEmpty())
                found.append(nameOf(box, box->currentText()) + QStringLiteral(" ") + clipped);
            continue;
        }
        const QSize needed = textNeeds(widget);
        if (needed.isValid())
            expectWhole(found, nameOf(widget, visibleText(widget)),
                        shownPart(widget, widget->rect()), needed);
    }
    return found;
}

QStringList rowsOutOfReach(QWidget* root) {
    QStringList hidden;
    for (QAbstractScrollArea* view : root->findChildren<QAbstractScrollArea*>()) {
        if (!view->isVisible() || qobject_cast<QTextEdit*>(view) ||
            qobject_cast<QPlainTextEdit*>(view) || view->verticalScrollBar()->isVisible())
            continue;
        // A table scrolls by whole rows: a row it shows only in part counts in no range.
        const auto* table = qobject_cast<const QTableView*>(view);
        const int beyond = table ? table->verticalHeader()->length() - table->viewport()->height()
                                 : view->verticalScrollBar()->maximum();
        if (beyond <= 0)
            continue;
        const QString first = table && table->model()
                                  ? table->model()->headerData(0, Qt::Horizontal).toString()
                                  : drawnTexts(view).value(0);
        hidden.append(QStringLiteral("%1 holding \"%2\" hides %3 pixels of its content%4")
                          .arg(QString::fromLatin1(view->metaObject()->className()), first)
                          .arg(beyond)
                          .arg(view->horizontalScrollBar()->isVisible()
                                   ? QStringLiteral(" under its sideways scroll bar")
                                   : QString()));
    }
    return hidden;
}

namespace {

// Whether widget is, or stands in, a box of the kit that the page brings into view whole when
// the user turns the wheel over it or moves the focus into it (standInPage).
bool standsInPage(const QWidget* widget) {
    for (const QWidget* up = widget; up && !up->isWindow(); up = up->parentWidget()) {
        if (up->property("standsInPage").toBool())
            return true;
    }
    return false;
}

} // namespace

QStringList viewsCutShort(QWidget* root) {
    QStringList cut;
    for (QAbstractScrollArea* view : root->findChildren<QAbstractScrollArea*>()) {
        if (!view->isVisible() || view->window() != root->window() ||
            qobject_cast<QTextEdit*>(view) || qobject_cast<QPlainTextEdit*>(view) ||
            !(view->verticalScrollBar()->isVisible() || view->horizontalScrollBar()->isVisible()))
            continue;
        // Where it stands now, what the window shows of it, when anything: all of it.
        QRect inSight(view->mapTo(view->window(), QPoint(0, 0)), view->size());
        for (const QWidget* holder = view->parentWidget(); holder;
             holder = holder->parentWidget()) {
            inSight &= QRect(holder->mapTo(view->window(), QPoint(0, 0)), holder->size());
            if (holder->isWindow())
                break;
        }
        // A box of the kit that stands in a page brings itself into view whole as the user
        // reaches into it: only whether it can be in view whole counts.
        if (!inSight.isEmpty() && inSight.height() < view->height() && !standsInPage(view)) {
            cut.append(QStringLiteral("%1 holding \"%2\" scrolls itself, but the window shows only "
                                      "%3 of its %4 pixels: its scroll bar runs past the window")
                           .arg(QString::fromLatin1(view->metaObject()->className()),
                                drawnTexts(view).value(0))
                           .arg(inSight.height())
                           .arg(view->height()));
            continue;
        }
        // What holds it cuts it, up to the first view it scrolls in, which may not be shorter than
        // it is: then no place of that view shows it whole.
        int room = shownPart(view, view->rect()).height();
        for (const QWidget* holder = view->parentWidget(); holder && !holder->isWindow();
             holder = holder->parentWidget()) {
            const auto* outer = qobject_cast<const QAbstractScrollArea*>(holder->parentWidget());
            if (outer && outer->viewport() == holder && scrollsAlong(outer, Qt::Vertical)) {
                room = std::min(room, holder->height());
                break;
            }
        }
        if (room >= view->height())
            continue;
        const auto* table = qobject_cast<const QTableView*>(view);
        const QString first = table && table->model()
                                  ? table->model()->headerData(0, Qt::Horizontal).toString()
                                  : drawnTexts(view).value(0);
        cut.append(QStringLiteral("%1 holding \"%2\" is %3 pixels high and scrolls itself, but "
                                  "only %4 of it can be in view at once: its %5 scroll bar is cut")
                       .arg(QString::fromLatin1(view->metaObject()->className()), first)
                       .arg(view->height())
                       .arg(room)
                       .arg(view->verticalScrollBar()->isVisible() ? QStringLiteral("upright")
                                                                   : QStringLiteral("sideways")));
    }
    return cut;
}

QStringList windowsPast(const QWidget* window) {
    QStringList past;
    const QRect area = window->frameGeometry();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == window || !top->isVisible() || !qobject_cast<QDialog*>(top))
            continue;
        const QRect frame = top->frameGeometry();
        if (area.contains(frame))
            continue;
        past.append(
            QStringLiteral("%1 \"%2\" spans %3,%4 %5 x %6, past the window's %7,%8 %9 x %10")
                .arg(QString::fromLatin1(top->metaObject()->className()), top->windowTitle())
                .arg(frame.x())
                .arg(frame.y())
                .arg(frame.width())
                .arg(frame.height())
                .arg(area.x())
                .arg(area.y())
                .arg(area.width())
                .arg(area.height()));
    }
    return past;
}

QStringList inSideMargins(QWidget* panel, const QMargins& margins) {
    const int left = margins.left();
    const int right = panel->width() - margins.right();
    QStringList inside;
    for (QWidget* widget : panel->findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->isWindow() || insideSidewaysView(widget, panel))
            continue;
        const int from = widget->mapTo(panel, QPoint(0, 0)).x();
        const int to = from + widget->width();
        if (from >= left && to <= right)
            continue;
        const QString text = visibleText(widget);
        inside.append(QStringLiteral("%1 \"%2\" spans %3 to %4, the margins leave %5 to %6")
                          .arg(QString::fromLatin1(widget->metaObject()->className()),
                               text.isEmpty() ? widget->toolTip() : text)
                          .arg(from)
                          .arg(to)
                          .arg(left)
                          .arg(right));
    }
    return inside;
}

static bool holdsATable(const QScrollArea* view) {
    const QList<QGridLayout*> grids = view->findChildren<QGridLayout*>();
    return std::any_of(grids.cbegin(), grids.cend(),
                       [](const QGridLayout* grid) { return grid->columnCount() > 2; });
}

QStringList sidewaysScrollBars(QWidget* root) {
    QStringList found;
    for (QScrollArea* view : root->findChildren<QScrollArea*>()) {
        if (!view->isVisible() || !view->horizontalScrollBar()->isVisible() || holdsATable(view))
            continue;
        found.append(QStringLiteral("a view holding \"%1\" scrolls sideways")
                         .arg(drawnTexts(view).value(0)));
    }
    return found;
}

QStringList checkBoxTextsPast(QWidget* panel, int right) {
    QStringList past;
    for (QCheckBox* box : panel->findChildren<QCheckBox*>()) {
        if (!box->isVisible() || box->text().isEmpty())
            continue;
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect label = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        // Nothing is drawn past the box's own edge.
        const int textEnd = std::min(
            box->width(), label.left() + box->fontMetrics().horizontalAdvance(box->text()));
        const int end = box->mapTo(panel, QPoint(textEnd, 0)).x();
        if (end > right)
            past.append(
                QStringLiteral("\"%1\" ends at %2, past %3").arg(box->text()).arg(end).arg(right));
    }
    return past;
}

bool drawnInView(const QWidget* widget) {
    if (!widget->isVisible() || widget->rect().isEmpty())
        return false;
    for (const QWidget* holder = widget->parentWidget(); holder; holder = holder->parentWidget()) {
        const QRect drawn(widget->mapTo(holder, QPoint(0, 0)), widget->size());
        if (!holder->rect().contains(drawn))
            return false;
        if (holder->isWindow())
            break;
    }
    return true;
}

bool showsTextInView(QWidget* root, const QString& text) {
    for (QWidget* widget : visibleWidgets(root)) {
        if (visibleText(widget).contains(text) && drawnInView(widget))
            return true;
    }
    return false;
}

bool lineInView(QScrollArea* scroll, QWidget* root, const QString& text) {
    QWidget* line = findWidgetByText(root, text);
    if (!line || !line->isVisible())
        return false;
    const QRect drawn(line->mapTo(scroll->viewport(), QPoint(0, 0)), line->size());
    return scroll->viewport()->rect().contains(drawn);
}

bool scrollUntilInView(QWidget* root, const QString& text) {
    QList<QAbstractScrollArea*> areas = root->findChildren<QAbstractScrollArea*>();
    for (QWidget* up = root; up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up))
            areas.append(area);
    }
    if (!layoutSettles(root->window()))
        return false;
    if (showsTextInView(root, text))
        return true;
    for (QAbstractScrollArea* area : areas) {
        QScrollBar* bar = area->verticalScrollBar();
        if (!area->isVisible() || bar->maximum() == 0)
            continue;
        const int step = std::max(1, area->viewport()->height() / 2);
        for (int value = 0;; value = std::min(value + step, bar->maximum())) {
            bar->setValue(value);
            if (!layoutSettles(area->window()))
                return false;
            if (showsTextInView(root, text))
                return true;
            if (bar->value() >= bar->maximum())
                break;
        }
    }
    return false;
}

bool showsText(QWidget* root, const QString& text) {
    for (QWidget* widget : visibleWidgets(root)) {
        if (visibleText(widget).contains(text))
            return true;
    }
    return false;
}

} // namespace velmora::test
