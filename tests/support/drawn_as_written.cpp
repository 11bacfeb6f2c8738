/*
 * Finds text that a widget would draw differently from how it was written. Each check walks the
 * visible widgets under a root and returns the offending texts, so an empty list means nothing was
 * found. Labels and button texts are judged from their properties, while tooltips are actually
 * raised and the label that appears is inspected.
 */
#include "tests/support/drawn_as_written.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>

namespace velmora::test {

namespace {

// Lists root first, as findChildren returns descendants only. A null or hidden root gives an empty
// list, so show the window before checking it.
QList<QWidget*> shownUnder(QWidget* root) {
    QList<QWidget*> shown;
    if (!root || !root->isVisible())
        return shown;
    shown.append(root);
    for (QWidget* child : root->findChildren<QWidget*>()) {
        if (child->isVisible())
            shown.append(child);
    }
    return shown;
}

// Whether text holds an "&" that is not doubled: a shortcut's mark.
bool holdsAShortcutMark(const QString& text) {
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text.at(at) != QLatin1Char('&'))
            continue;
        // Skips the second "&" of a pair: "A && B" holds no mark, "A & B" does, and in "&&&" the
        // third one counts.
        if (at + 1 < text.size() && text.at(at + 1) == QLatin1Char('&'))
            ++at;
        else
            return true;
    }
    return false;
}

QMenu* menuOf(QAbstractButton* button) {
    if (auto* tool = qobject_cast<QToolButton*>(button))
        return tool->menu();
    if (auto* push = qobject_cast<QPushButton*>(button))
        return push->menu();
    return nullptr;
}

// The label that shows the tooltip on screen now, if one does.
QLabel* shownTip() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Qt::ToolTip is made of several bits that other window types share, so the masked flags
        // are compared with the whole value.
        if (auto* tip = qobject_cast<QLabel*>(top);
            tip && tip->isVisible() && (tip->windowFlags() & Qt::ToolTip) == Qt::ToolTip)
            return tip;
    }
    return nullptr;
}

} // namespace

bool drawsAsMarkup(const QLabel* label) {
    switch (label->textFormat()) {
    case Qt::PlainText:
        return false;
    // Applies Qt's own guess for AutoText, so "<b>Ama</b>" counts as markup.
    case Qt::AutoText:
        return Qt::mightBeRichText(label->text());
    default:
        return true;
    }
}

QStringList labelsDrawnAsMarkup(QWidget* root) {
    QStringList found;
    for (QWidget* widget : shownUnder(root)) {
        if (auto* label = qobject_cast<QLabel*>(widget); label && drawsAsMarkup(label))
            found.append(label->text());
    }
    return found;
}

QStringList textsLosingAnAmpersand(QWidget* root) {
    QStringList found;
    for (QWidget* widget : shownUnder(root)) {
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (holdsAShortcutMark(button->text()))
                found.append(button->text());
            // A closed menu is not visible and the walk misses it, so its entries are reached
            // through the button.
            if (const QMenu* menu = menuOf(button)) {
                for (const QAction* entry : menu->actions()) {
                    if (entry->isVisible() && holdsAShortcutMark(entry->text()))
                        found.append(entry->text());
                }
            }
        }
        if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int index = 0; index < tabs->count(); ++index) {
                if (holdsAShortcutMark(tabs->tabText(index)))
                    found.append(tabs->tabText(index));
            }
        }
    }
    return found;
}

QStringList tooltipsDrawnAsMarkup(QWidget* root) {
    QStringList found;
    for (QWidget* widget : shownUnder(root)) {
        const QString tip = widget->toolTip();
        // Without either character the text cannot be changed by markup, so no tip is raised.
        if (!tip.contains(QLatin1Char('<')) && !tip.contains(QLatin1Char('&')))
            continue;
        const QPoint middle = widget->rect().center();
        QHelpEvent rest(QEvent::ToolTip, middle, widget->mapToGlobal(middle));
        // sendEvent delivers at once, so the tip can be looked up on the next line.
        QApplication::sendEvent(widget, &rest);
        const QLabel* shown = shownTip();
        if (shown && (drawsAsMarkup(shown) || shown->text() != tip))
            found.append(tip + QStringLiteral(" shown as ") + shown->text());
        QToolTip::hideText();
    }
    return found;
}

} // namespace velmora::test
