/*
 * Builds the whole form in the constructor and leaves saving to the callback it is given. An empty
 * row means adding and a filled one editing, which changes the captions and starting values but
 * not the flow.
 */
#include "app/features/classes/class_editor_dialog.h"

#include "app/core/school/class_list_rules.h"
#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/page_parts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

ClassEditorDialog::ClassEditorDialog(QWidget* parent, const QJsonObject& row, Save save)
    : DialogBase(parent, row.isEmpty() ? QStringLiteral("Add class") : QStringLiteral("Edit class"))
    , m_name(new QLineEdit)
    , m_level(new QComboBox)
    , m_error(theme::label(QStringLiteral("Class name is required"), theme::TextRole::Caption,
                           theme::Tone::Error)) {
    setPanelMaxWidth(460);
    m_name->setText(row.value(QStringLiteral("name")).toString());
    m_name->setPlaceholderText(QStringLiteral("e.g. Basic 7 A"));
    // The level travels as item data, so "Basic 4" carries 4 although its index is 2.
    for (int level = 2; level <= 9; ++level)
        m_level->addItem(QStringLiteral("Basic ") + QString::number(level), level);
    const int level = school::class_list::levelOf(row);
    const int index = m_level->findData(level);
    // findData() gives -1 for a level outside 2 to 9; the fallback then selects Basic 7, at index
    // 5, instead of leaving the box blank.
    m_level->setCurrentIndex(index >= 0 ? index : m_level->findData(7));
    m_error->hide();
    namesField(m_error, m_name);

    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(captioned(QStringLiteral("Class name"), m_name));
    layout->addWidget(m_error);
    layout->addWidget(captioned(QStringLiteral("Basic level"), m_level));
    setContent(form);

    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    addSaveAction(row.isEmpty() ? QStringLiteral("Add class") : QStringLiteral("Save changes"),
                  [this, save]() -> PageAction {
                      const bool blank = m_name->text().trimmed().isEmpty();
                      m_error->setVisible(blank);
                      if (blank)
                          return {};
                      // Name and level are read now, so later edits don't reach the save. Trimming
                      // serves only the blank check; the name is passed as typed.
                      return [save, name = m_name->text(),
                              level = m_level->currentData().toInt()]() -> QCoro::Task<void> {
                          co_await save(name, level);
                      };
                  });
    m_name->setFocus();
}

} // namespace velmora::app
