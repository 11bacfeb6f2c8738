#include "tests/support/page_helpers.h"

#include "tests/support/widget_finder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace velmora::test {

QLineEdit* fieldLabelled(QWidget* root, const QString& label) {
    for (QLineEdit* edit : root->findChildren<QLineEdit*>()) {
        if (edit->accessibleName() == label && edit->isVisible())
            return edit;
    }
    return nullptr;
}

void typeInto(QWidget* root, const QString& label, const QString& text) {
    QLineEdit* edit = fieldLabelled(root, label);
    if (!edit)
        throw std::runtime_error("no field labelled " + label.toStdString());
    edit->clear();
    QTest::keyClicks(edit, text);
}

QPushButton* buttonShowing(QWidget* root, const QString& text) {
    for (QPushButton* button : root->findChildren<QPushButton*>()) {
        // "&&" shows a single "&" on a button.
        if (QString(button->text()).replace(QLatin1String("&&"), QLatin1String("&")) == text &&
            button->isVisible())
            return button;
    }
    return nullptr;
}

QComboBox* comboLabelled(QWidget* root, const QString& label) {
    for (QComboBox* combo : root->findChildren<QComboBox*>()) {
        if (combo->accessibleName() == label && combo->isVisible())
            return combo;
    }
    return nullptr;
}

bool chooseItem(QWidget* root, const QString& label, const QString& itemText) {
    QComboBox* combo = comboLabelled(root, label);
    const int index = combo ? combo->findText(itemText) : -1;
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    return true;
}

QToolButton* toolButtonOnLine(QWidget* root, const QString& lineText, const QString& toolTip) {
    for (QWidget* shown : findWidgetsByText(root, lineText)) {
        for (QWidget* line = shown->parentWidget(); line && line != root;
             line = line->parentWidget()) {
            const QList<QToolButton*> buttons = line->findChildren<QToolButton*>();
            for (QToolButton* button : buttons) {
                if (button->toolTip() == toolTip && button->isVisible())
                    return button;
            }
        }
    }
    return nullptr;
}

bool chooseFromMenu(QToolButton* button, const QString& text) {
    if (!button || !button->menu())
        return false;
    for (QAction* action : button->menu()->actions()) {
        if (action->text() == text && action->isVisible()) {
            action->trigger();
            return true;
        }
    }
    return false;
}

} // namespace velmora::test
