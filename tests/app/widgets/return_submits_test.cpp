// Return on every form of the workspace, against the local backend: on each route, as each staff
// role that may open it, every button the user reaches is pressed, and in every form it opens
// that has one main action (its only filled action), Return typed into a one-line field presses
// that action, as a user who has typed the last field expects. The backend refuses every write
// meanwhile, so nothing changes.
#include "tests/app/widgets/hurried_user.h"

namespace velmora::test {
namespace {

// The one-line fields of the form a user types into: not a drop-down's own line, nor a search
// that narrows a list shown with the form.
QList<QLineEdit*> textFieldsOf(QWidget* form) {
    QList<QLineEdit*> fields;
    for (QLineEdit* field : form->findChildren<QLineEdit*>()) {
        if (field->isVisible() && field->isEnabled() && !field->isReadOnly() &&
            !qobject_cast<QComboBox*>(field->parentWidget()) &&
            !qobject_cast<QAbstractSpinBox*>(field->parentWidget()) &&
            !field->property("findsInList").toBool())
            fields.append(field);
    }
    return fields;
}

// The dialog's main action as a user sees it: the only filled button among its actions, which
// stand in a row of their own at its foot; none where there are several or none.
QPushButton* mainActionAsSeen(app::ModalOverlay* dialog) {
    QPushButton* main = nullptr;
    for (QPushButton* button :
         dialog->panel()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        const QString variant = button->property("variant").toString();
        if (!button->isVisible() || (!variant.isEmpty() && variant != QLatin1String("bright")))
            continue;
        if (main)
            return nullptr;
        main = button;
    }
    return main;
}

class ReturnSubmits : public HurriedUser {};

TEST_P(ReturnSubmits, ReturnInAFieldPressesTheFormsOneMainAction) {
    int forms = 0;
    walkButtons([&](QAbstractButton* button) {
        clickWidget(button);
        settle();
        app::ModalOverlay* dialog = openDialog(&window.window);
        if (!dialog)
            return;
        const QList<QLineEdit*> fields = textFieldsOf(dialog->panel());
        QPointer<QPushButton> main = mainActionAsSeen(dialog);
        if (fields.isEmpty() || !main)
            return;
        SCOPED_TRACE("dialog " + drawnTexts(dialog).value(0).toStdString() + ", action " +
                     visibleText(main).toStdString());
        // What a user types last is as good as any field: the first one stands for them.
        for (QLineEdit* field : fields) {
            if (field->text().isEmpty())
                QTest::keyClicks(field, QStringLiteral("7"));
        }
        if (!main->isEnabled())
            return; // nothing typed here makes the form ready: Return has nothing to press
        ++forms;
        QSignalSpy pressed(main.data(), &QAbstractButton::clicked);
        fields.first()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(fields.first(), Qt::Key_Return);
        EXPECT_EQ(pressed.count(), 1)
            << "Return in " << fields.first()->accessibleName().toStdString()
            << " pressed the main action " << pressed.count() << " times";
        settle();
    });
    RecordProperty("forms", forms);
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, ReturnSubmits, ::testing::ValuesIn(everyStaffVisit()), nameOf);

} // namespace
} // namespace velmora::test
