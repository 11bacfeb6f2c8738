/*
 * Shows a collapsible section where the report card's palette and optional fields are chosen,
 * previewed and saved. The constructor draws the section and starts load, which fetches the school
 * and its stored preferences and draws again. The controls write each choice straight into
 * m_preferences; save sends that object and preview renders a sample report with it, so unsaved
 * choices can be previewed. render discards and rebuilds the body, while showSaving only updates
 * the controls in place. The requests can outlast the widget, so each coroutine checks a QPointer
 * before it touches members after a wait.
 */
#include "app/features/settings/report_style_settings.h"

#include "app/core/common/friendly_error.h"
#include "app/core/reports/report_card_pdf_service.h"
#include "app/core/reports/report_card_style.h"
#include "app/core/reports/report_service.h"
#include "app/features/settings/report_style_preview_dialog.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/page/loading_view.h"
#include "app/widgets/snack_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>
#include <functional>

namespace velmora::app {

namespace {

const QString saveText = QStringLiteral("Save report style");
const QString savingText = QStringLiteral("Saving…");
constexpr qreal previewPixelsPerPoint = 2;

struct FieldSwitch {
    const char* label;
    const char* key;
};
// The order here sets the order of the check boxes, three to a row, and each key is the name under
// which the choice is kept in the preferences. The array's size must match the entries, since a
// larger one would leave null text pointers at the end.
constexpr std::array<FieldSwitch, 6> fieldSwitches{{
    {"Attendance", "show_attendance"},
    {"Conduct", "show_conduct"},
    {"Attitude", "show_attitude"},
    {"Interest", "show_interest"},
    {"Arrears", "show_arrears"},
    {"Promoted to", "show_promotion"},
}};

// The title row of the section: a click anywhere on it opens or closes the section.
class SectionToggle : public QWidget {
public:
    explicit SectionToggle(std::function<void()> onClick)
        : m_onClick(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on release, and only if the pointer is still over the row, so dragging off it cancels
    // the click.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

ReportStyleSettings::ReportStyleSettings(QWidget* parent)
    : QWidget(parent) {
    theme::setSurface(this, theme::Surface::Card);
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);

    auto* header = new SectionToggle([this] { toggle(); });
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        theme::label(QStringLiteral("Report-card colours and fields"), theme::TextRole::Subtitle));
    titles->addWidget(
        theme::label(QStringLiteral("Keep the current layout and protected SBA /30 + Exams /70 "
                                    "rules."),
                     theme::TextRole::BodySmall, theme::Tone::Secondary));
    headerRow->addLayout(titles, 1);
    m_toggleIcon = new QLabel;
    headerRow->addWidget(m_toggleIcon, 0, Qt::AlignVCenter);
    layout->addWidget(header);

    // The body widget and its layout stay for the life of the section; render replaces only what
    // is in them.
    m_body = new QWidget;
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(10);
    layout->addWidget(m_body);
    // The icon label and the body layout must exist by now, because render uses both. load then
    // runs as far as its first wait and finishes later, drawing the section again itself.
    render();
    load();
}

// Closing the section drops its controls but not m_preferences, so choices not yet saved are there
// again when it is reopened.
void ReportStyleSettings::toggle() {
    m_expanded = !m_expanded;
    render();
}

QCoro::Task<void> ReportStyleSettings::load() {
    QPointer<ReportStyleSettings> self(this);
    try {
        const std::optional<QJsonObject> school = co_await reports::ReportService().school();
        if (!self)
            co_return;
        // When no school comes back there is no exception and m_error stays as it was. render
        // recognises the case by the empty object and falls back to its general message.
        m_school = school.value_or(QJsonObject());
        // Preferences that are absent or not an object become an empty one, which controls shows
        // as the default palette with every field switched on.
        const QJsonValue stored = m_school.value(QStringLiteral("report_preferences"));
        m_preferences = stored.isObject() ? stored.toObject() : QJsonObject();
    } catch (...) {
        if (!self)
            co_return;
        m_error = FriendlyError::message(std::current_exception());
    }
    // Reached after success and failure alike, so the loading view gives way to either the
    // controls or an error.
    m_loading = false;
    render();
}

void ReportStyleSettings::render() {
    const QIcon icon =
        theme::icon(m_expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                    theme::toneColour(theme::Tone::Secondary));
    m_toggleIcon->setPixmap(icon.pixmap(24, 24));
    // The layout item and its widget are separate objects: the item is deleted here, the widget
    // once control is back in the event loop.
    while (QLayoutItem* item = m_bodyLayout->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    // These point into the widgets just discarded. Clearing them lets showSaving, when a save or
    // preview ends while the section is closed, see that there is nothing to update.
    m_palette = nullptr;
    m_fields.clear();
    m_errorLabel = nullptr;
    m_previewButton = nullptr;
    m_saveButton = nullptr;
    m_body->setVisible(m_expanded);
    if (!m_expanded)
        return;
    if (m_loading) {
        m_bodyLayout->addWidget(loadingView());
    } else if (m_school.isEmpty()) {
        m_bodyLayout->addWidget(theme::label(
            m_error.isEmpty() ? QStringLiteral("School settings could not be loaded.") : m_error,
            theme::TextRole::Body, theme::Tone::Error));
    } else {
        m_bodyLayout->addWidget(controls());
    }
}

// Builds the controls from m_preferences, m_error and m_saving, so a rebuild at any moment, even
// during a save, shows the current state.
QWidget* ReportStyleSettings::controls() {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    m_palette = new QComboBox;
    const QStringList names = reports::ReportCardStyle::paletteNames();
    m_palette->addItems(names);
    // A missing palette reads as an empty string and, like a name not in the list, shows the
    // default.
    const QString stored = m_preferences.value(QStringLiteral("palette")).toString();
    m_palette->setCurrentText(names.contains(stored) ? stored
                                                     : reports::ReportCardStyle::defaultPalette);
    // Only a choice the user makes changes the stored name; an unknown one stays until then.
    connect(m_palette, &QComboBox::activated, this, [this](int index) {
        m_preferences.insert(QStringLiteral("palette"), m_palette->itemText(index));
    });
    layout->addWidget(captioned(QStringLiteral("Colour palette"), m_palette));

    auto* boxes = new QWidget;
    auto* grid = new QGridLayout(boxes);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    for (std::size_t index = 0; index < fieldSwitches.size(); ++index) {
        const FieldSwitch& field = fieldSwitches.at(index);
        const QString key = QString::fromLatin1(field.key);
        auto* box = checkBox(QString::fromLatin1(field.label));
        // Only a stored false clears the box; a missing key leaves it checked. The state is set
        // before toggled is connected, because that signal also fires for changes made by code and
        // would write the key into the preferences.
        box->setChecked(m_preferences.value(key) != QJsonValue(false));
        connect(box, &QCheckBox::toggled, this,
                [this, key](bool checked) { m_preferences.insert(key, checked); });
        // Places three boxes to a row: index 4, "Arrears", goes to row 1, column 1.
        grid->addWidget(box, static_cast<int>(index / 3), static_cast<int>(index % 3));
        m_fields.append(box);
    }
    layout->addWidget(boxes);

    layout->addWidget(theme::label(
        QStringLiteral("Logo and school contact details come from School identity above. Hidden "
                       "fields remain stored; marks, grades, signatures and approval rules are "
                       "unchanged."),
        theme::TextRole::BodySmall, theme::Tone::Secondary));
    // An error that arrived while the section was closed is still in m_error and appears here when
    // it is opened.
    m_errorLabel = theme::label(m_error, theme::TextRole::BodySmall, theme::Tone::Error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    layout->addWidget(m_errorLabel);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    m_previewButton = theme::button(QStringLiteral("Preview"), theme::ButtonStyle::Outlined);
    m_saveButton = theme::button(saveText, theme::ButtonStyle::Filled);
    sendOnPress(m_previewButton, [this] { return preview(); });
    sendOnPress(m_saveButton, [this] { return save(); });
    actions->addWidget(m_previewButton);
    actions->addWidget(m_saveButton);
    actions->addStretch(1);
    layout->addLayout(actions);
    // If the section was closed and reopened during a save, the new controls must start disabled,
    // with the button reading "Saving…".
    showSaving();
    return content;
}

// m_saveButton stands for all the controls: they are created together in controls and cleared
// together in render. When it is null there is nothing on screen to update, and the state is
// picked up at the next rebuild.
void ReportStyleSettings::showSaving() {
    if (!m_saveButton)
        return;
    m_palette->setEnabled(!m_saving);
    for (QCheckBox* box : std::as_const(m_fields))
        box->setEnabled(!m_saving);
    m_previewButton->setEnabled(!m_saving);
    m_saveButton->setEnabled(!m_saving);
    m_saveButton->setText(m_saving ? savingText : saveText);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
}

QCoro::Task<void> ReportStyleSettings::save() {
    QPointer<ReportStyleSettings> self(this);
    m_saving = true;
    m_error.clear();
    showSaving();
    // The coroutine keeps its own copy, which stays valid if the widget is destroyed while the
    // request is running.
    const QJsonObject preferences = m_preferences;
    try {
        co_await reports::ReportService().saveStylePreferences(preferences);
        // The message is skipped when the section is no longer visible, but the save itself still
        // counts.
        if (self && isVisible())
            SnackBar::show(this,
                           QStringLiteral("Report styling saved for school and parent PDFs."));
    } catch (...) {
        if (self)
            m_error = FriendlyError::message(std::current_exception());
    }
    // Covers both outcomes: after success or failure the members may be touched only if the widget
    // still exists.
    if (!self)
        co_return;
    m_saving = false;
    showSaving();
}

// Builds a made-up report around the real school. The unsaved m_preferences replace the stored
// ones in a copy, so m_school stays as it was loaded.
QJsonObject ReportStyleSettings::sample() const {
    QJsonObject school = m_school;
    const QString name = m_school.value(QStringLiteral("name")).toString().trimmed();
    // A blank name, or one of spaces only, gives "School — SAMPLE". The suffix marks the page as a
    // sample whatever the school is called.
    school.insert(QStringLiteral("name"),
                  (name.isEmpty() ? QStringLiteral("School") : name) + QStringLiteral(" — SAMPLE"));
    school.insert(QStringLiteral("report_preferences"), m_preferences);
    // The figures agree with each other: 24 of 30 and 56 of 70 make the total of 80.
    const QJsonObject subject{
        {QStringLiteral("subject"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("Mathematics")}}},
        {QStringLiteral("internal_score"), 24},
        {QStringLiteral("exam_score"), 56},
        {QStringLiteral("total_score"), 80},
        {QStringLiteral("grade"), QStringLiteral("2")},
        {QStringLiteral("position"), 1},
        {QStringLiteral("remark"), QStringLiteral("Very Good")},
    };
    return QJsonObject{
        {QStringLiteral("school"), school},
        {QStringLiteral("student"),
         QJsonObject{{QStringLiteral("full_name"), QStringLiteral("Sample learner — preview only")},
                     {QStringLiteral("gender"), QStringLiteral("Female")}}},
        {QStringLiteral("class"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Basic 7")}}},
        {QStringLiteral("term"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("Term 1")},
                     {QStringLiteral("academic_years"),
                      QJsonObject{{QStringLiteral("name"), QStringLiteral("2026/2027")}}}}},
        {QStringLiteral("subjects"), QJsonArray{subject}},
        {QStringLiteral("attendance"),
         QJsonObject{{QStringLiteral("present_days"), 60}, {QStringLiteral("school_days"), 65}}},
        {QStringLiteral("details"),
         QJsonObject{{QStringLiteral("conduct"), QStringLiteral("Good")},
                     {QStringLiteral("attitude"), QStringLiteral("Positive")},
                     {QStringLiteral("interest"), QStringLiteral("Reading")}}},
        {QStringLiteral("report_context"), QJsonObject()},
    };
}

// Renders the sample through the PDF service and shows its first sheet. Nothing is saved, and
// m_saving is left alone, so the controls are not disabled meanwhile.
QCoro::Task<void> ReportStyleSettings::preview() {
    QPointer<ReportStyleSettings> self(this);
    const QJsonArray reports{sample()};
    try {
        const std::vector<reports::ReportCardSheet> sheets =
            co_await reports::ReportCardPdfService().sheets(reports);
        // If the user has left the section while the sheets were being made, no dialog opens.
        if (!self || !isVisible())
            co_return;
        const QImage page =
            reports::ReportCardPdfService::picture(sheets.front(), previewPixelsPerPoint);
        auto* dialog = new ReportStylePreviewDialog(window(), page);
        co_await dialog->run();
    } catch (...) {
        if (!self)
            co_return;
        // A failed preview uses the same error text and label as a failed save, and showSaving
        // puts it on screen.
        m_error = FriendlyError::message(std::current_exception());
        showSaving();
    }
}

} // namespace velmora::app
