#include "tests/support/page_helpers.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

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

} // namespace velmora::test
