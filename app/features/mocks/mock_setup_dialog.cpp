/*
 * Collects the class, year, title, date, papers and grade bands of a new mock sitting and sends
 * them to the service in one create call. The constructor fills the choices from the catalogue,
 * then chooses the class, which lists its subjects and empties the paper list. addPaper checks one
 * paper and appends it to m_papers, the array that showPapers draws and create sends. Both report
 * refusals through fail, with the field concerned where there is one. While create awaits the
 * service, m_saving blocks closing and a second submission; the reply it stores is what ask
 * returns.
 */
#include "app/features/mocks/mock_setup_dialog.h"

#include "app/core/common/friendly_error.h"
#include "app/core/common/row_values.h"
#include "app/core/exams/mock_data.h"
#include "app/features/mocks/mock_widgets.h"
#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/page_parts.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

namespace velmora::app {

namespace {

constexpr int kWidth = 600;
// Shared by the sitting title and the paper titles.
constexpr int kMaxTitle = 100;
// The refusal in addPaper spells this number out, so the two have to change together.
constexpr int kMaxPapers = 50;

// The text form of an id is both the data stored in the drop-downs and the key compared with
// catalogue rows, so both sides have to come through here.
QString idOf(const QJsonObject& row) {
    return textOf(row.value(QStringLiteral("id")));
}

// The hint only steers input methods such as on-screen keyboards. It validates nothing, so the
// text still has to be parsed and checked when it is used.
QLineEdit* numberField(const QString& label, const QString& text) {
    QLineEdit* field = textField(label, text);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

// A calendar date written as yyyy-MM-dd with leading zeros, on a day that exists.
bool isExamDate(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!shape.match(text).hasMatch())
        return false;
    // The pattern checks the shape and QDate the calendar: 2025-02-30 passes the first and fails
    // here, while 2024-02-29 passes both.
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() && date.toString(QStringLiteral("yyyy-MM-dd")) == text;
}

} // namespace

// m_class, m_year and m_subject are filled in by the dropDown calls in the body, so code that
// reads them has to come after those calls.
MockSetupDialog::MockSetupDialog(QWidget* parent, exams::MockService service, QJsonObject catalogue)
    : DialogBase(parent, QStringLiteral("Create Basic 9 mock"))
    , m_service(service)
    , m_catalogue(std::move(catalogue))
    , m_title(textField(QStringLiteral("Sitting title"), QStringLiteral("Mock 1")))
    , m_date(textField(QStringLiteral("Examination date (YYYY-MM-DD)"),
                       Clock::today().toString(QStringLiteral("yyyy-MM-dd"))))
    , m_paperTitle(textField(QStringLiteral("Paper title (e.g. Objective / Structured)"),
                             QStringLiteral("Combined paper")))
    , m_maximum(numberField(QStringLiteral("Maximum raw marks"), QStringLiteral("100")))
    , m_weight(numberField(QStringLiteral("Weight within this subject (%)"), QStringLiteral("100")))
    , m_minima(textField(QStringLiteral("School grade minima: Grades 1–9"), defaultMinima))
    , m_addPaper(theme::button(QStringLiteral("Add paper"), theme::ButtonStyle::Outlined))
    , m_paperRows(new QVBoxLayout)
    , m_error(mock_widgets::errorLine())
    , m_busy(busyBar()) {
    setDismissible(false);
    m_title->setMaxLength(kMaxTitle);
    auto* titleCount = theme::label(QString(), theme::TextRole::Caption, theme::Tone::Secondary);
    titleCount->setAlignment(Qt::AlignRight);
    const auto countTitle = [this, titleCount] {
        titleCount->setText(QStringLiteral("%1/%2").arg(m_title->text().size()).arg(kMaxTitle));
    };
    connect(m_title, &QLineEdit::textChanged, this, countTitle);
    // The starting text was set before the connection existed and sent no signal, so the first
    // count is written by hand: "Mock 1" gives 6/100.
    countTitle();

    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 12, 0);
    layout->setSpacing(10);
    layout->addWidget(theme::label(
        QStringLiteral("Select the subjects being examined. Add one combined paper or separate "
                       "papers per subject. Confirm maximum marks and weights against your "
                       "examination provider’s marking scheme."),
        theme::TextRole::Body, theme::Tone::Secondary));
    layout->addWidget(mock_widgets::dropDown(QStringLiteral("Basic 9 class"), &m_class));
    layout->addWidget(mock_widgets::dropDown(QStringLiteral("Academic year"), &m_year));
    layout->addWidget(captioned(QStringLiteral("Sitting title"), m_title));
    layout->addWidget(titleCount);
    layout->addWidget(captioned(QStringLiteral("Examination date (YYYY-MM-DD)"), m_date));
    layout->addWidget(theme::label(QStringLiteral("Papers"), theme::TextRole::Heading));
    layout->addWidget(mock_widgets::dropDown(QStringLiteral("Subject"), &m_subject));
    layout->addWidget(
        captioned(QStringLiteral("Paper title (e.g. Objective / Structured)"), m_paperTitle));
    layout->addWidget(captioned(QStringLiteral("Maximum raw marks"), m_maximum));
    layout->addWidget(captioned(QStringLiteral("Weight within this subject (%)"), m_weight));
    layout->addWidget(m_addPaper, 0, Qt::AlignLeft);
    m_paperRows->setSpacing(6);
    layout->addLayout(m_paperRows);
    layout->addWidget(theme::label(
        QStringLiteral("Each subject’s paper weights must total 100%. This is examination-only "
                       "scoring; no SBA is added."),
        theme::TextRole::BodySmall, theme::Tone::Secondary));
    layout->addWidget(captioned(QStringLiteral("School grade minima: Grades 1–9"), m_minima));
    QLabel* minimaHelp =
        theme::label(QStringLiteral("Nine percentages, separated by commas. Grade 9 starts at 0."),
                     theme::TextRole::Caption, theme::Tone::Secondary);
    layout->addWidget(minimaHelp);
    layout->addWidget(theme::label(
        QStringLiteral("These are editable school mock bands, not official WAEC cut-offs. The "
                       "sitting stores these bands and a snapshot of the currently enrolled active "
                       "learners. Paper configuration is fixed after creation."),
        theme::TextRole::BodySmall, theme::Tone::Secondary));
    layout->addWidget(m_error);
    layout->addWidget(m_busy);
    m_busy->setVisible(false);

    QScrollArea* scroll = mock_widgets::verticalScroll(form);
    scroll->setFixedWidth(kWidth);
    scroll->setMinimumHeight(420);
    setContent(scroll);
    setPanelMaxWidth(kWidth + 64);
    // Both buttons are kept so that setSaving can disable them along with the fields.
    m_cancel = addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    m_submit = addButton(QStringLiteral("Create sitting"));

    for (const QJsonObject& row :
         exams::MockData::rows(m_catalogue.value(QStringLiteral("classes"))))
        m_class->addItem(textOf(row.value(QStringLiteral("name"))), idOf(row));
    // Kept as a list because the loop below uses a row's position in it as the item index of the
    // drop-down; the items must be added in this same order.
    const QList<QJsonObject> years =
        exams::MockData::rows(m_catalogue.value(QStringLiteral("years")));
    for (const QJsonObject& row : years)
        m_year->addItem(textOf(row.value(QStringLiteral("name"))), idOf(row));
    // The first year marked current wins. If none is marked, the choice stays on the first item,
    // which QComboBox selects by itself when it is filled.
    for (qsizetype i = 0; i < years.size(); ++i) {
        if (years.at(i).value(QStringLiteral("is_current")).toBool()) {
            m_year->setCurrentIndex(int(i));
            break;
        }
    }
    // Setting the class from code does not emit activated, so the first subject list has to be
    // requested here, once the class items exist.
    chooseClass(m_class->currentIndex());

    // activated reports choices made by the user, including picking the same class again, which
    // also starts the paper list afresh.
    connect(m_class, &QComboBox::activated, this, [this](int index) { chooseClass(index); });
    connect(m_addPaper, &QPushButton::clicked, this, [this] { addPaper(); });
    sendOnPress(m_submit, [this] { return create(); });
}

// Gives the service's reply for the created sitting, or nothing when the dialog was cancelled or
// destroyed. The QPointer is needed because the dialog may go away with its parent during the
// wait.
QCoro::Task<std::optional<QJsonObject>>
MockSetupDialog::ask(QWidget* parent, exams::MockService service, QJsonObject catalogue) {
    QPointer<MockSetupDialog> dialog = new MockSetupDialog(parent, service, std::move(catalogue));
    const int result = co_await dialog->run();
    if (!dialog || result != QDialog::Accepted)
        co_return std::nullopt;
    co_return dialog->m_created;
}

// Cancelling has no effect while the service call is running, so the dialog stays to receive the
// reply or show the failure.
void MockSetupDialog::reject() {
    if (!m_saving)
        DialogBase::reject();
}

// Papers refer to subjects of a single class, so changing the class discards the papers already
// added as well as the subject choices.
void MockSetupDialog::chooseClass(int index) {
    const QString classId = m_class->itemData(index).toString();
    m_subject->clear();
    for (const QJsonObject& row :
         exams::MockData::rows(m_catalogue.value(QStringLiteral("subjects")))) {
        if (textOf(row.value(QStringLiteral("class_id"))) == classId)
            m_subject->addItem(textOf(row.value(QStringLiteral("name"))), idOf(row));
    }
    // Adding to an empty drop-down selects its first item. Clearing that makes the user pick a
    // subject, since addPaper treats index -1 as no subject.
    m_subject->setCurrentIndex(-1);
    m_papers = QJsonArray();
    showPapers();
}

// field is null when the failure belongs to no single input, such as a failed service call or a
// full paper list.
void MockSetupDialog::fail(const std::exception& error, QWidget* field) {
    showRefusal(m_error, FriendlyError::message(error), field);
}

// Each refusal is thrown and ends in the one handler below, together with whatever the parsing
// throws. The append comes after the last check, so a refused paper leaves m_papers as it was.
void MockSetupDialog::addPaper() {
    // The field the refusal speaks of, set before each check that may refuse.
    QWidget* spokenOf = nullptr;
    try {
        const QString classId = m_class->currentData().toString();
        const QString subjectId =
            m_subject->currentIndex() < 0 ? QString() : m_subject->currentData().toString();
        // The catalogue row is looked up again because its name is stored with the paper. Matching
        // the class too means that a subject id counts only under the class now chosen.
        std::optional<QJsonObject> subject;
        for (const QJsonObject& row :
             exams::MockData::rows(m_catalogue.value(QStringLiteral("subjects")))) {
            if (!subjectId.isEmpty() && idOf(row) == subjectId &&
                textOf(row.value(QStringLiteral("class_id"))) == classId)
                subject = row;
        }
        // Parsing may fail before the table of checks is reached, so the field is named ahead of
        // each call.
        spokenOf = m_maximum;
        const std::optional<double> maximum = exams::MockData::score(m_maximum->text(), 10000);
        spokenOf = m_weight;
        const std::optional<double> weight = exams::MockData::score(m_weight->text(), 100);
        const QString title = m_paperTitle->text().trimmed();
        // One message serves all four checks, and the first that fails decides the field. With an
        // empty title and a weight of 0, the title is the one pointed at. Missing numbers and zero
        // are refused by the same test.
        const std::pair<bool, QWidget*> filled[] = {
            {subject.has_value(), m_subject},
            {!title.isEmpty() && title.size() <= kMaxTitle, m_paperTitle},
            {maximum && *maximum > 0, m_maximum},
            {weight && *weight > 0, m_weight},
        };
        for (const auto& [isFilled, field] : filled) {
            spokenOf = field;
            if (!isFilled)
                throw FormatError(QStringLiteral(
                    "Choose a subject and enter a title, positive maximum and weight."));
        }
        spokenOf = nullptr;
        // The test runs before the append: with 49 papers one more is accepted, with 50 it is
        // refused.
        if (m_papers.size() >= kMaxPapers)
            throw FormatError(QStringLiteral("A sitting supports at most 50 papers."));
        spokenOf = m_paperTitle;
        // Titles are unique within a subject, ignoring case: "Objective" and "objective" clash for
        // one subject, but two subjects may each have an "Objective". The Remove buttons rely on
        // this to find their paper.
        for (const QJsonValue& paper : std::as_const(m_papers)) {
            if (paper[QStringLiteral("subject_id")].toString() == subjectId &&
                paper[QStringLiteral("title")].toString().compare(title, Qt::CaseInsensitive) == 0)
                throw FormatError(
                    QStringLiteral("This paper title is already added for the subject."));
        }
        // Reading subject, maximum and weight without a test is allowed here because the table
        // above refused empty ones. subject_name is what showPapers displays.
        m_papers.append(QJsonObject{
            {QStringLiteral("subject_id"), subjectId},
            {QStringLiteral("subject_name"), textOf(subject->value(QStringLiteral("name")))},
            {QStringLiteral("title"), title},
            {QStringLiteral("max_score"), *maximum},
            {QStringLiteral("weight_percent"), *weight},
        });
        showRefusal(m_error, QString());
        showPapers();
    } catch (const std::exception& error) {
        fail(error, spokenOf);
    }
}

// Redraws the whole list from m_papers, so call it after each change to that array. The button
// list is emptied with the rows, because it holds plain pointers to buttons inside them.
void MockSetupDialog::showPapers() {
    parts::clearLater(m_paperRows);
    m_removeButtons.clear();
    for (qsizetype i = 0; i < m_papers.size(); ++i) {
        const QJsonObject paper = m_papers.at(i).toObject();
        QPushButton* remove = theme::button(QStringLiteral("Remove"), theme::ButtonStyle::Text);
        remove->setEnabled(!m_saving);
        m_removeButtons.append(remove);
        QWidget* row = mock_widgets::cardRow(
            paper[QStringLiteral("subject_name")].toString() + QStringLiteral(" / ") +
                paper[QStringLiteral("title")].toString(),
            QStringLiteral("Out of ") +
                exams::MockData::display(paper[QStringLiteral("max_score")]) +
                QStringLiteral(" • ") +
                exams::MockData::display(paper[QStringLiteral("weight_percent")]) +
                QStringLiteral("%"),
            remove);
        theme::setSurface(row, theme::Surface::Tile);
        row->layout()->setContentsMargins(12, 8, 8, 8);
        // The paper is found again by subject and title when the button is clicked. A captured
        // index would go stale as soon as an earlier paper was removed.
        const QString subjectId = paper[QStringLiteral("subject_id")].toString();
        const QString title = paper[QStringLiteral("title")].toString();
        connect(remove, &QPushButton::clicked, this, [this, subjectId, title] {
            for (qsizetype j = 0; j < m_papers.size(); ++j) {
                if (m_papers.at(j)[QStringLiteral("subject_id")].toString() == subjectId &&
                    m_papers.at(j)[QStringLiteral("title")].toString() == title) {
                    m_papers.removeAt(j);
                    break;
                }
            }
            // The clicked button sits in a row that the redraw replaces, so the redraw is queued
            // until its click handler has returned.
            QMetaObject::invokeMethod(
                this, [this] { showPapers(); }, Qt::QueuedConnection);
        });
        m_paperRows->addWidget(row);
    }
}

// Locks or unlocks the whole form. The flag is also read by reject, create and showPapers, so set
// it through here to keep the controls in step with it.
void MockSetupDialog::setSaving(bool saving) {
    m_saving = saving;
    m_busy->setVisible(saving);
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_class, m_year, m_title, m_date, m_subject, m_paperTitle, m_maximum, m_weight,
             m_minima, m_addPaper, m_cancel, m_submit})
        control->setEnabled(!saving);
    // The paper rows stay: drawn anew, they would be missing until Qt shows them.
    for (QPushButton* remove : std::as_const(m_removeButtons))
        remove->setEnabled(!saving);
}

// Checks run from the top of the form down and stop at the first refusal. Nothing is locked or
// sent until all have passed, and m_papers goes out as addPaper built it.
QCoro::Task<void> MockSetupDialog::create() {
    if (m_saving)
        co_return;
    // The dialog can be destroyed while the service call is awaited, and the coroutine then
    // resumes without it. Each path after the wait tests this pointer before touching a member.
    QPointer<MockSetupDialog> self(this);
    // The field the refusal speaks of, set before each check that may refuse.
    QWidget* spokenOf = nullptr;
    try {
        // A drop-down without items has no current data and gives an empty string, which the
        // checks below refuse.
        const QString classId = m_class->currentData().toString();
        const QString yearId = m_year->currentData().toString();
        const QString title = m_title->text().trimmed();
        const std::pair<bool, QWidget*> chosen[] = {
            {!classId.isEmpty(), m_class},
            {!yearId.isEmpty(), m_year},
            {!title.isEmpty() && title.size() <= kMaxTitle, m_title},
        };
        for (const auto& [isChosen, field] : chosen) {
            spokenOf = field;
            if (!isChosen)
                throw FormatError(
                    QStringLiteral("Choose the class, academic year and sitting title."));
        }
        spokenOf = m_date;
        const QString date = m_date->text().trimmed();
        if (!isExamDate(date))
            throw FormatError(QStringLiteral("Enter a valid examination date as YYYY-MM-DD."));
        // The papers are judged as a whole list, so a refusal here points at no field.
        spokenOf = nullptr;
        exams::MockData::validatePapers(m_papers);
        spokenOf = m_minima;
        const QList<double> minima = exams::MockData::minima(m_minima->text());
        // From here on a failure comes from the service and not from an input.
        spokenOf = nullptr;
        setSaving(true);
        showRefusal(m_error, QString());
        const QJsonObject created =
            co_await m_service.create(classId, yearId, title, date, m_papers, minima);
        if (!self)
            co_return;
        // The reply is stored before accept, because ask reads it as soon as the run has ended.
        m_created = created;
        setSaving(false);
        accept();
        co_return;
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        fail(error, spokenOf);
    }
    // Reached only after a refusal or a failed call. It unlocks the form with its entries and
    // papers kept, so the user can correct them and try again.
    setSaving(false);
}

} // namespace velmora::app
