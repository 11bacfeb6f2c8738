#include "tests/support/widget_finder.h"

#include "tests/support/wait_until.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMargins>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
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
        const QString text = visibleText(widget);
        cut.append(QStringLiteral("%1 \"%2\" ends at %3, the edge is at %4")
                       .arg(QString::fromLatin1(widget->metaObject()->className()),
                            text.isEmpty() ? widget->toolTip() : text)
                       .arg(right)
                       .arg(edge));
    }
    return cut;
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

bool showsText(QWidget* root, const QString& text) {
    for (QWidget* widget : visibleWidgets(root)) {
        if (visibleText(widget).contains(text))
            return true;
    }
    return false;
}

} // namespace velmora::test
