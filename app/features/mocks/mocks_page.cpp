/*
 * Lists the mock sittings of one academic year and opens or creates them. load() reads the
 * catalogue and stores it with the year to show, while loadingChanged drives setBusy(), which
 * updates the buttons and has showCatalogue() rebuild the list. Choosing another year only
 * rebuilds from the stored catalogue, without a new read. open() lays a sitting page over this one
 * and reads the catalogue again after it closes; create() runs the setup dialog and hands the new
 * sitting's id to open().
 */
#include "app/features/mocks/mocks_page.h"

#include "app/core/common/row_values.h"
#include "app/core/exams/mock_data.h"
#include "app/core/exams/mock_service.h"
#include "app/features/mocks/mock_setup_dialog.h"
#include "app/features/mocks/mock_sitting_page.h"
#include "app/features/mocks/mock_widgets.h"
#include "app/theme/styles.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/page_parts.h"

#include <QComboBox>
#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace velmora::app {

namespace {

QString idOf(const QJsonObject& row) {
    return textOf(row.value(QStringLiteral("id")));
}

// The year a fresh catalogue shows: the one shown before when it is still there, else the
// current year, else the first.
QString yearToShow(const QList<QJsonObject>& years, const QString& shown) {
    for (const QJsonObject& year : years) {
        if (idOf(year) == shown)
            return shown;
    }
    for (const QJsonObject& year : years) {
        if (year.value(QStringLiteral("is_current")).toBool())
            return idOf(year);
    }
    return years.isEmpty() ? QString() : idOf(years.first());
}

} // namespace

MocksPage::MocksPage(QWidget* parent)
    : WorkspacePage(parent)
    , m_refresh(theme::button(QStringLiteral("Refresh"), theme::ButtonStyle::Outlined))
    , m_create(theme::button(QStringLiteral("Create mock sitting")))
    , m_busyBar(busyBar())
    , m_listArea(new QVBoxLayout) {
    setSubtitle(QStringLiteral(
        "Prepare for BECE with separate school mock sittings. Term results and SBA remain "
        "separate. Mock grades are school grades, not official WAEC results."));
    addAction(m_refresh);
    addAction(m_create);
    m_create->setVisible(false);
    m_listArea->setSpacing(10);
    body()->addWidget(m_busyBar);
    body()->addLayout(m_listArea);

    setBusyLook(Busy::InPage);
    setReload([this] { load(); }, m_refresh);
    connect(this, &WorkspacePage::loadingChanged, this, [this](bool loading) { setBusy(loading); });
    sendOnPress(m_create, [this] { return create(); });
    // Sets the bar and buttons to their loading state before the first read. There is no catalogue
    // yet, so the list stays empty.
    setBusy(true);
    load();
}

// Takes the loading state to every widget that depends on it. m_busy is set first because
// showCatalogue(), called last, reads it to enable the year box and cards.
void MocksPage::setBusy(bool busy) {
    m_busy = busy;
    m_busyBar->setVisible(busy);
    m_refresh->setEnabled(!busy);
    const bool admin = m_catalogue && m_catalogue->value(QStringLiteral("is_admin")).toBool();
    m_create->setVisible(admin);
    // The admin flag is false without a catalogue, so testing it first also guards the
    // dereference. An administrator with no classes sees the button but cannot press it.
    m_create->setEnabled(
        !busy && admin &&
        !exams::MockData::rows(m_catalogue->value(QStringLiteral("classes"))).isEmpty());
    showCatalogue();
}

QCoro::Task<void> MocksPage::load() {
    Read<QJsonObject> read = []() -> QCoro::Task<QJsonObject> {
        co_return co_await exams::MockService().catalogue();
    };
    co_await loadLatest<QJsonObject>(std::move(read), [this](QJsonObject catalogue) {
        const QList<QJsonObject> years =
            exams::MockData::rows(catalogue.value(QStringLiteral("years")));
        m_catalogue = catalogue;
        // The year chosen before is passed in, so a refresh keeps the user's choice as long as
        // that year is still listed.
        m_yearId = yearToShow(years, m_yearId);
    });
}

void MocksPage::showCatalogue() {
    parts::clearLater(m_listArea);
    if (!m_catalogue)
        return;
    QComboBox* years = nullptr;
    m_listArea->addWidget(mock_widgets::dropDown(QStringLiteral("Academic year"), &years));
    for (const QJsonObject& year :
         exams::MockData::rows(m_catalogue->value(QStringLiteral("years"))))
        years->addItem(textOf(year.value(QStringLiteral("name"))), idOf(year));
    years->setCurrentIndex(years->findData(m_yearId));
    years->setEnabled(!m_busy);
    connect(years, &QComboBox::activated, this, [this, years](int index) {
        m_yearId = years->itemData(index).toString();
        // The year box is part of the list that showCatalogue() clears, so the rebuild is queued
        // until the box has finished its signal.
        QMetaObject::invokeMethod(
            this, [this] { showCatalogue(); }, Qt::QueuedConnection);
    });

    bool listed = false;
    for (const QJsonObject& sitting :
         exams::MockData::rows(m_catalogue->value(QStringLiteral("sittings")))) {
        if (textOf(sitting.value(QStringLiteral("academic_year_id"))) != m_yearId)
            continue;
        listed = true;
        const QString id = idOf(sitting);
        QPushButton* openButton =
            theme::button(QStringLiteral("Open"), theme::ButtonStyle::Outlined);
        QWidget* row = mock_widgets::cardRow(
            textOf(sitting.value(QStringLiteral("title"))) + QStringLiteral(" — ") +
                textOf(sitting.value(QStringLiteral("class_name"))),
            textOf(sitting.value(QStringLiteral("exam_date"))) + QStringLiteral(" • ") +
                textOf(sitting.value(QStringLiteral("status"))),
            openButton);
        // The card keeps its callback as a plain function that Qt does not disconnect when the
        // page goes, hence the guarded pointer. The button's connection names the page as its
        // context and needs none.
        QPointer<MocksPage> self(this);
        GlassCardOptions options;
        options.padding = QMargins(16, 12, 16, 12);
        options.interactive = true;
        options.onTap = [self, id] {
            if (self && !self->m_busy)
                self->open(id);
        };
        auto* card = new GlassCard(row, options);
        card->setEnabled(!m_busy);
        connect(openButton, &QPushButton::clicked, this, [this, id] { open(id); });
        m_listArea->addWidget(card);
    }
    // While loading, an empty list says nothing yet, so the message waits. Sittings of other years
    // do not set listed, so a year without any still gets the message.
    if (!listed && !m_busy) {
        m_listArea->addWidget(theme::label(
            QStringLiteral("No mock sittings are available for this academic year. Administrators "
                           "can create a sitting for an active Basic 9 class with enrolled "
                           "learners. Teachers see sittings for their assigned classes and years."),
            theme::TextRole::Body, theme::Tone::Secondary));
    }
}

// The id is taken by value because the coroutine outlives the call that started it.
QCoro::Task<void> MocksPage::open(QString sittingId) {
    QPointer<MocksPage> self(this);
    auto* sitting = new MockSittingPage(sittingId, exams::MockService());
    showOver(sitting);
    co_await qCoro(sitting, &MockSittingPage::closed);
    // If this page was destroyed during the wait, the sitting page is not touched either.
    if (!self)
        co_return;
    closeOver(sitting);
    sitting->deleteLater();
    co_await load();
}

QCoro::Task<void> MocksPage::create() {
    if (m_busy || !m_catalogue)
        co_return;
    QPointer<MocksPage> self(this);
    // Lives in the coroutine's frame, so it stays valid for as long as the dialog is awaited.
    exams::MockService service;
    const std::optional<QJsonObject> created =
        co_await MockSetupDialog::ask(this, service, *m_catalogue);
    if (!self || !created)
        co_return;
    const QString sittingId = textOf(created->value(QStringLiteral("id")));
    // Awaiting open() keeps this task running while the sitting is on screen, not just until it
    // has been created.
    co_await open(sittingId);
}

} // namespace velmora::app
