/*
 * Finds mark cells by their accessible name and types into them with simulated keys, so the page
 * reacts as it does to a user. Typing looks its cell up anew each time, which keeps it working
 * after the grid is rebuilt.
 */
#include "tests/app/features/marks/marks_page_support.h"

#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QLineEdit>
#include <QTest>

namespace velmora::test {

QLineEdit* markCell(QWidget* page, const QString& learner, const QString& componentTitle) {
    const QString name = learner + QStringLiteral(" — ") + componentTitle;
    for (QLineEdit* field : page->findChildren<QLineEdit*>()) {
        // Visibility is judged relative to the page, so a cell scrolled out of view is still
        // found.
        if (field->accessibleName() == name && field->isVisibleTo(page))
            return field;
    }
    return nullptr;
}

void typeMark(QWidget* page, const QString& learner, const QString& componentTitle,
              const QString& text) {
    QLineEdit* field = markCell(page, learner, componentTitle);
    ASSERT_NE(field, nullptr) << (learner + QStringLiteral(" — ") + componentTitle).toStdString();
    ASSERT_TRUE(field->isEnabled());
    field->setFocus();
    field->selectAll();
    // One Backspace clears the selected text. Typing an empty string sends no keys, so without
    // this a mark could not be emptied.
    if (!field->text().isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

bool eventuallyShows(QWidget* root, const QString& text, std::chrono::milliseconds timeout) {
    return waitUntil([&] { return showsText(root, text); }, timeout);
}

} // namespace velmora::test
