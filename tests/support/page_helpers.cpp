#include "tests/support/page_helpers.h"

#include <QAbstractItemView>
#include <QComboBox>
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

QComboBox* dropDownLabelled(QWidget* root, const QString& label) {
    for (QComboBox* box : root->findChildren<QComboBox*>()) {
        if (box->accessibleName() == label && box->isVisible())
            return box;
    }
    return nullptr;
}

QStringList optionsOf(QWidget* root, const QString& label) {
    QStringList options;
    if (QComboBox* box = dropDownLabelled(root, label)) {
        for (int index = 0; index < box->count(); ++index)
            options.append(box->itemText(index));
    }
    return options;
}

bool chooseOption(QWidget* root, const QString& label, const QString& option) {
    QComboBox* box = dropDownLabelled(root, label);
    const int index = box && box->isEnabled() ? box->findText(option, Qt::MatchExactly) : -1;
    if (index < 0)
        return false;
    box->showPopup();
    QAbstractItemView* list = box->view();
    const QRect item = list->visualRect(list->model()->index(index, box->modelColumn()));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    return true;
}

} // namespace velmora::test
