// The sitting page's learner results, progress across sittings, index numbers and printing.
#include "app/core/common/row_values.h"
#include "app/core/exams/mock_data.h"
#include "app/core/exams/mock_report_pdf.h"
#include "app/features/mocks/mock_index_dialog.h"
#include "app/features/mocks/mock_sitting_page.h"
#include "app/features/mocks/mock_widgets.h"
#include "app/theme/styles.h"
#include "app/widgets/document_output.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/snack_bar.h"
#include "platform/documents/document_presenter.h"
#include "platform/documents/pdf_document.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace velmora::app {

namespace {

// Reads one field of a row as text; the filters below compare ids through it, so both sides of
// such a comparison are strings.
QString field(const QJsonObject& row, const char* key) {
    return textOf(row.value(QLatin1String(key)));
}

// A JSON null and an absent key both count as no value. Zero does count, so a subject scored 0 is
// treated as complete and not as missing marks.
bool hasValue(const QJsonValue& value) {
    return !value.isNull() && !value.isUndefined();
}

QWidget* resultCard(const QString& title, const QString& line, const QString& figure) {
    QLabel* shown = theme::label(figure, theme::TextRole::Subtitle, theme::Tone::Accent, false);
    GlassCardOptions options;
    options.padding = QMargins(16, 10, 16, 10);
    return new GlassCard(mock_widgets::cardRow(title, line, shown), options);
}

// Hands back two pointers to one structure: the returned box owns the layout written to *layout,
// so callers fill the layout but must not delete it. The box has no parent until the caller places
// it.
QWidget* column(QVBoxLayout** layout) {
    auto* box = new QWidget;
    *layout = new QVBoxLayout(box);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(10);
    return box;
}

// One sitting as seen by the chosen learner and subject. The percentage stays null when the
// sitting holds no row for that pair.
struct ProgressLine {
    QString title;
    QString date;
    QJsonValue percentage;
};

} // namespace

// Answers false until results have been loaded. A learner whose subjects are all incomplete still
// counts, because the rows are matched by student_id alone and their percentages are not looked
// at.
bool MockSittingPage::learnerHasResults() const {
    if (!m_results)
        return false;
    const QList<QJsonObject> rows =
        exams::MockData::rows(m_results->value(QStringLiteral("results")));
    return std::any_of(rows.begin(), rows.end(), [this](const QJsonObject& row) {
        return field(row, "student_id") == m_learnerId;
    });
}

// Used by both the results and the progress view. The choice lives in m_learnerId and not in the
// combo box, so it survives the box being built again.
QWidget* MockSittingPage::learnerSelector() {
    QComboBox* box = nullptr;
    QWidget* captioned = mock_widgets::dropDown(QStringLiteral("Learner"), &box);
    for (const QJsonObject& learner : learners()) {
        const QString index = field(learner, "index_number");
        // The visible text is for reading and the student_id travels as item data. A learner
        // without an index number reads "INDEX NOT SET — " and the name, yet is still selected by
        // id.
        box->addItem((index.isEmpty() ? QStringLiteral("INDEX NOT SET") : index) +
                         QStringLiteral(" — ") + field(learner, "full_name"),
                     field(learner, "student_id"));
    }
    // findData() gives -1 for an id that is not listed, which leaves the box with nothing
    // selected. The call does not set off the handler below, since activated is emitted for a
    // user's choice and not for a change made in code.
    box->setCurrentIndex(box->findData(m_learnerId));
    m_controls.whileIdle.append(box);
    connect(box, &QComboBox::activated, this, [this, box](int index) {
        m_learnerId = box->itemData(index).toString();
        // Waiting for the next turn of the event loop lets the combo box finish its signal before
        // the page is drawn again. The timer is tied to the page, so it lapses if the page is
        // destroyed first.
        QTimer::singleShot(0, this, [this] { render(); });
    });
    return captioned;
}

// Needs m_record to be set, as it is dereferenced without a check. m_results may still be empty:
// the view then has its selector, notes and buttons but no subject cards.
QWidget* MockSittingPage::resultsView() {
    QVBoxLayout* layout = nullptr;
    QWidget* box = column(&layout);
    layout->addWidget(learnerSelector());
    layout->addWidget(theme::label(field(*m_record, "status") == QLatin1String("published")
                                       ? QStringLiteral("Published school mock results")
                                       : QStringLiteral("Draft preview — unpublished"),
                                   theme::TextRole::Subtitle));
    layout->addWidget(theme::label(
        QStringLiteral("Subject percentages use the configured paper weights. Incomplete subjects "
                       "have no score or grade."),
        theme::TextRole::Body, theme::Tone::Secondary));
    const QList<QJsonObject> rows =
        m_results ? exams::MockData::rows(m_results->value(QStringLiteral("results")))
                  : QList<QJsonObject>();
    for (const QJsonObject& row : rows) {
        if (field(row, "student_id") != m_learnerId)
            continue;
        const QJsonValue percentage = row.value(QStringLiteral("percentage"));
        // The percentage alone decides which form a card takes. With a percentage and school_grade
        // 2 it reads "School grade 2" beside the figure; with none and missing at 1 it reads "1
        // missing paper mark(s)" beside the placeholder.
        const bool complete = hasValue(percentage);
        layout->addWidget(
            resultCard(field(row, "subject_name"),
                       complete ? QStringLiteral("School grade ") + field(row, "school_grade")
                                : field(row, "missing") + QStringLiteral(" missing paper mark(s)"),
                       complete ? exams::MockData::display(percentage) + QStringLiteral("%")
                                : exams::MockData::missing));
    }
    QStringList minima;
    for (const QJsonValue& value : m_record->value(QStringLiteral("grade_minima")).toArray())
        minima.append(textOf(value));
    // The percent sign is written once, after the last value: minima of 80, 70 and 60 end the line
    // with "80, 70, 60%."
    layout->addWidget(theme::label(QStringLiteral("School grade minima (Grades 1–9): ") +
                                       minima.join(QStringLiteral(", ")) + QStringLiteral("%."),
                                   theme::TextRole::Body));
    layout->addWidget(theme::label(
        QStringLiteral("Only subjects you are authorised to view are included. These grades are "
                       "not official WAEC results."),
        theme::TextRole::BodySmall, theme::Tone::Secondary));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Each call overwrites these two pointers, so they refer to the buttons of the view built
    // last.
    m_controls.printOne = theme::button(QStringLiteral("Print learner report"));
    m_controls.printAll =
        theme::button(QStringLiteral("Print all learner reports"), theme::ButtonStyle::Outlined);
    connect(m_controls.printOne, &QPushButton::clicked, this, [this] { printReport(false); });
    connect(m_controls.printAll, &QPushButton::clicked, this, [this] { printReport(true); });
    buttons->addWidget(m_controls.printOne);
    buttons->addWidget(m_controls.printAll);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return box;
}

// Goes through the entries twice: first to gather the subjects for the drop-down, then to make one
// card per sitting for the chosen learner and subject. The subjects come from every learner's
// rows, so one may be offered that this learner has no result in.
QWidget* MockSittingPage::progressView() {
    QVBoxLayout* layout = nullptr;
    QWidget* box = column(&layout);
    layout->addWidget(learnerSelector());
    layout->addWidget(theme::label(
        QStringLiteral("Only published mocks in this class and academic year are compared. Paper "
                       "difficulty can vary; this is not a BECE result prediction."),
        theme::TextRole::Body, theme::Tone::Secondary));

    // The subjects in order of first appearance; a later row of a subject renames it.
    QStringList subjectIds;
    // QHash keeps no order, so the ids are also held in the list above, which sets the order of
    // the drop-down.
    QHash<QString, QString> subjectNames;
    const QList<QJsonObject> entries = exams::MockData::rows(m_progress);
    for (const QJsonObject& entry : entries) {
        for (const QJsonObject& row :
             exams::MockData::rows(entry.value(QStringLiteral("results")))) {
            const QString id = field(row, "subject_id");
            if (!subjectIds.contains(id))
                subjectIds.append(id);
            subjectNames.insert(id, field(row, "subject_name"));
        }
    }
    // Falls back without changing m_subjectId. If s9 was chosen and the entries hold s1 and s2, s1
    // is shown, and s9 returns once the entries contain it again. With no subjects at all the id
    // is empty and the drop-down is left out.
    const QString shown = subjectIds.contains(m_subjectId) ? m_subjectId
                          : subjectIds.isEmpty()           ? QString()
                                                           : subjectIds.first();
    if (!subjectIds.isEmpty()) {
        QComboBox* subjects = nullptr;
        layout->addWidget(mock_widgets::dropDown(QStringLiteral("Subject"), &subjects));
        for (const QString& id : subjectIds)
            subjects->addItem(subjectNames.value(id), id);
        subjects->setCurrentIndex(subjects->findData(shown));
        m_controls.whileIdle.append(subjects);
        connect(subjects, &QComboBox::activated, this, [this, subjects](int index) {
            m_subjectId = subjects->itemData(index).toString();
            QTimer::singleShot(0, this, [this] { render(); });
        });
    }
    m_controls.noProgress =
        theme::label(QStringLiteral("Publish a mock sitting to start tracking progress."),
                     theme::TextRole::Body, theme::Tone::Secondary);
    layout->addWidget(m_controls.noProgress);

    QList<ProgressLine> lines;
    for (const QJsonObject& entry : entries) {
        const QJsonObject sitting = entry.value(QStringLiteral("sitting")).toObject();
        ProgressLine line{field(sitting, "title"), field(sitting, "exam_date"), QJsonValue()};
        for (const QJsonObject& row :
             exams::MockData::rows(entry.value(QStringLiteral("results")))) {
            if (field(row, "student_id") == m_learnerId && field(row, "subject_id") == shown) {
                line.percentage = row.value(QStringLiteral("percentage"));
                // The first row that matches both learner and subject wins; later duplicates are
                // not read.
                break;
            }
        }
        lines.append(line);
        // A sitting without a figure still gets its card, so a gap between two results stays
        // visible.
        const bool examined = exams::MockData::number(line.percentage).has_value();
        layout->addWidget(
            resultCard(line.title, line.date,
                       examined ? exams::MockData::display(line.percentage) + QStringLiteral("%")
                                : QStringLiteral("Not examined")));
    }
    // Gaps are dropped before comparing: lines of 55, nothing and 63 leave 55 and 63. Nothing is
    // sorted here, so "first" and "latest" follow the order of the entries in m_progress.
    QList<QJsonValue> examined;
    for (const ProgressLine& line : std::as_const(lines)) {
        if (exams::MockData::number(line.percentage))
            examined.append(line.percentage);
    }
    // One result would only be compared with itself, and first() and last() must not be called on
    // an empty list.
    if (examined.size() >= 2) {
        layout->addWidget(theme::label(
            QStringLiteral("First to latest available result: ") +
                exams::MockData::movement(examined.first(), examined.last()) + QStringLiteral("."),
            theme::TextRole::BodyStrong));
    }
    return box;
}

QCoro::Task<void> MockSittingPage::assignIndexNumbers() {
    if (m_busy || m_dirty || !isAdmin() || !writable())
        co_return;
    // The page can be destroyed while the coroutine is suspended. The pointer then turns null, so
    // it is tested after each wait before the page is touched.
    QPointer<MockSittingPage> self(this);
    const QList<QJsonObject> learnerRows = learners();
    // Service and sitting id are captured by value, so the dialog can run the save without
    // reaching back into the page.
    MockIndexDialog::Save assign =
        [service = m_service, id = m_sittingId](QJsonArray rows) mutable -> QCoro::Task<void> {
        co_await service.assignIndexNumbers(id, rows);
    };
    // The dialog's answer is awaited before self is tested, so the test sees the page as it is
    // after the dialog. A false answer ends here with no reload and no message.
    if (!co_await MockIndexDialog::ask(this, learnerRows, std::move(assign)) || !self)
        co_return;
    co_await load();
    if (self)
        SnackBar::show(this, QStringLiteral("Mock index numbers saved."));
}

// Prints from results read anew and not from those on screen, then puts the same results on the
// page. Does nothing while m_busy or m_dirty is set.
QCoro::Task<void> MockSittingPage::printReport(bool all) {
    if (m_busy || m_dirty)
        co_return;
    QPointer<MockSittingPage> self(this);
    // No learner means a report for all of them. The id is copied now, so choosing another learner
    // while the results are being read does not change what is printed.
    const std::optional<QString> learner = all ? std::nullopt : std::optional<QString>(m_learnerId);
    // The user id is taken before the read starts, to be compared with the current one when the
    // read returns.
    PageAction print = [self, service = m_service, id = m_sittingId, user = m_service.userId(),
                        learner]() mutable -> QCoro::Task<void> {
        const QJsonObject results = co_await service.results(id);
        // A print started by someone who has since signed out or changed stops quietly.
        if (!self || user.isEmpty() || service.userId() != user)
            co_return;
        // The document is built from the same results that are stored and drawn next, so paper and
        // page agree. The page is drawn before printing starts.
        documents::PdfDocument document = exams::MockReportPdf::document(results, learner);
        self->m_results = results;
        self->render();
        co_await documentPresenter().print(std::move(document), exams::MockReportPdf::fileName,
                                           self.data());
    };
    co_await operation(std::move(print));
    if (self)
        render();
}

} // namespace velmora::app
