// What every page builds on: the submit helper, stale replies, paging, confirmations, the
// dialogs drawn inside the window, and the theme's names for text, colours and icons.
#include "app/core/common/latest_request.h"
#include "app/core/common/list_pager.h"
#include "app/theme/app_resources.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/page_submit.h"
#include "platform/base/errors.h"
#include "tests/support/run_task.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::app;

namespace {

// A page that records what submit() asks of it.
class RecordingPage : public QWidget {
public:
    SubmitFeedback feedback() {
        return {[this](bool busy) { busyChanges.append(busy); },
                [this](const QString& message) { errors.append(message); }};
    }
    QList<bool> busyChanges;
    QStringList errors;
};

QCoro::Task<void> aMoment() {
    QTimer timer;
    timer.start(20);
    co_await timer;
}

} // namespace

TEST(Submit, ShowsBusyClearsTheErrorAndWordsAFailure) {
    struct Case {
        const char* name;
        std::function<void()> failure; // none: the action succeeds
        bool succeeds;
        QStringList errors;
    };
    const QList<Case> cases = {
        {"success", {}, true, {""}},
        {"our own sentence",
         [] { throw FormatError(QStringLiteral("Class name is required.")); },
         false,
         {"", "Class name is required."}},
        {"a foreign failure",
         [] { throw NetworkError(QStringLiteral("Connection refused")); },
         false,
         {"", "Connection problem — Please check your internet connection and try again."}},
    };
    for (const Case& submitted : cases) {
        SCOPED_TRACE(submitted.name);
        RecordingPage page;
        bool busyWhileRunning = false;
        PageAction action = [&]() -> QCoro::Task<void> {
            busyWhileRunning = page.busyChanges == QList<bool>{true};
            co_await aMoment();
            if (submitted.failure)
                submitted.failure();
        };
        EXPECT_EQ(test::runTask(submit(&page, page.feedback(), std::move(action))),
                  submitted.succeeds);
        EXPECT_TRUE(busyWhileRunning);
        EXPECT_EQ(page.busyChanges, QList<bool>({true, false}));
        EXPECT_EQ(page.errors, submitted.errors);
    }
}

TEST(Submit, APageClosedMeanwhileIsLeftAlone) {
    auto* page = new RecordingPage;
    QList<bool> busyChanges;
    QStringList errors;
    SubmitFeedback feedback{[&busyChanges](bool busy) { busyChanges.append(busy); },
                            [&errors](const QString& message) { errors.append(message); }};
    PageAction action = [page]() -> QCoro::Task<void> {
        delete page;
        co_await aMoment();
        throw FormatError(QStringLiteral("Too late."));
    };
    EXPECT_FALSE(test::runTask(submit(page, std::move(feedback), std::move(action))));
    EXPECT_EQ(busyChanges, QList<bool>({true}));
    EXPECT_EQ(errors, QStringList({""})); // only cleared before the action ran
}

TEST(LatestRequest, OnlyTheLatestTicketOfALivingPageGoesOn) {
    auto loads = std::make_unique<LatestRequest>();
    const LatestRequest::Ticket first = loads->next();
    EXPECT_TRUE(first.isLatest());
    const LatestRequest::Ticket second = loads->next();
    EXPECT_FALSE(first.isLatest());
    EXPECT_TRUE(second.isLatest());
    loads->invalidate();
    EXPECT_FALSE(second.isLatest());
    const LatestRequest::Ticket third = loads->next();
    loads.reset(); // the page is gone
    EXPECT_FALSE(third.isLatest());
}

TEST(ListPager, SlicesPagesAndStaysInsideTheList) {
    QList<int> items;
    for (int i = 1; i <= 17; ++i)
        items.append(i);
    struct Case {
        qsizetype count;
        int askedPage;
        int shownPage;
        QList<int> shown;
    };
    const QList<Case> cases = {
        {17, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
        {17, 2, 2, {17}},
        {17, 9, 2, {17}},                    // past the end: the last page
        {8, 1, 0, {1, 2, 3, 4, 5, 6, 7, 8}}, // the list shrank under the page
        {0, 3, 0, {}},
    };
    for (const Case& paged : cases) {
        SCOPED_TRACE(paged.askedPage);
        ListPager pager(8);
        const QList<int> list = items.mid(0, paged.count);
        pager.setPage(paged.askedPage, 17);
        EXPECT_EQ(pager.slice(list), paged.shown);
        EXPECT_EQ(pager.page(), paged.shownPage);
        EXPECT_EQ(pager.hasNext(list.size()), paged.shownPage + 1 < pager.pageCount(list.size()));
    }
    EXPECT_EQ(ListPager(8).pageCount(0), 1);
    EXPECT_EQ(ListPager(8).pageCount(16), 2);
}

TEST(DialogBase, AskWaitsForTheAnswerAndADestructiveQuestionIgnoresClicksOutside) {
    QWidget window;
    window.resize(900, 700);
    window.show();
    const auto answerLater = [&window](std::function<void(DialogBase*)> act) {
        QTimer::singleShot(50, &window, [&window, act] {
            if (auto* dialog = window.findChild<DialogBase*>())
                act(dialog);
        });
    };
    answerLater([](DialogBase* dialog) {
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(dialog->isVisible()); // a click outside does not answer
        test::clickText(dialog, QStringLiteral("Delete"));
    });
    EXPECT_TRUE(test::runTask(DialogBase::ask(
        &window, QStringLiteral("Delete class?"), QStringLiteral("This cannot be undone."),
        QStringLiteral("Delete"), DialogBase::Question::Destructive)));
    answerLater(
        [](DialogBase* dialog) { QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5)); });
    EXPECT_FALSE(test::runTask(DialogBase::ask(
        &window, QStringLiteral("Archive?"), QStringLiteral("Sure?"), QStringLiteral("Archive"))));
}

TEST(DialogBase, ASavingDialogStaysOpenUntilItsSaveEnds) {
    struct Case {
        const char* name;
        std::function<void()> failure; // none: the save succeeds
        bool closedAfter;
        QString shown; // the sentence the dialog shows after the save
    };
    const QList<Case> cases = {
        {"saved", {}, true, ""},
        {"refused", [] { throw FormatError(QStringLiteral("Venue is required.")); }, false,
         "Venue is required."},
    };
    for (const Case& saving : cases) {
        SCOPED_TRACE(saving.name);
        QWidget window;
        window.resize(900, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto* dialog = new DialogBase(&window, QStringLiteral("Schedule examination"));
        auto* error = new QLabel;
        dialog->setContent(error);
        dialog->addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
        QPushButton* save = dialog->addButton(QStringLiteral("Save"));
        bool ended = false;
        int saves = 0;
        PageAction write = [&]() -> QCoro::Task<void> {
            ++saves;
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(300);
            co_await timer;
            ended = true;
            if (saving.failure)
                saving.failure();
        };
        SubmitFeedback feedback{[save](bool busy) { save->setEnabled(!busy); },
                                [error](const QString& message) { error->setText(message); }};
        QObject::connect(save, &QPushButton::clicked, dialog,
                         [&, dialog] { dialog->saveThenClose(write, feedback); });
        dialog->open();
        ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));

        ASSERT_TRUE(test::clickText(dialog, QStringLiteral("Save")));
        EXPECT_TRUE(dialog->isSaving());
        EXPECT_FALSE(save->isEnabled());
        // Everything that would close it while it saves does nothing.
        QTest::keyClick(dialog, Qt::Key_Escape);
        ASSERT_TRUE(test::clickText(dialog, QStringLiteral("Cancel")));
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        dialog->close();
        dialog->saveThenClose(write, feedback); // a second save while one runs
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(ended);

        ASSERT_TRUE(test::waitUntil([&] { return ended; }));
        ASSERT_TRUE(test::waitUntil([&] { return !dialog->isSaving(); }));
        EXPECT_EQ(saves, 1);
        EXPECT_EQ(!dialog->isVisible(), saving.closedAfter);
        EXPECT_EQ(dialog->result(), saving.closedAfter ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(error->text(), saving.shown);
        if (!saving.closedAfter) {
            EXPECT_TRUE(save->isEnabled());
            QTest::keyClick(dialog, Qt::Key_Escape); // once the save ended, Escape closes it
            EXPECT_FALSE(dialog->isVisible());
        }
    }
}

TEST(ModalOverlay, IsDrawnInsideTheWindowItCoversAndKeepsTheKeyboard) {
    QWidget window;
    auto* behind = new QPushButton(QStringLiteral("Behind"), &window);
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    DialogBase dialog(&window, QStringLiteral("Rename class"));
    dialog.addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    dialog.addAction(QStringLiteral("Save"), true);
    dialog.open();
    ASSERT_TRUE(test::waitUntil([&] { return dialog.isVisible(); }));
    EXPECT_FALSE(dialog.isWindow());
    EXPECT_EQ(dialog.parentWidget(), &window);
    EXPECT_EQ(dialog.geometry(), window.rect());
    window.resize(1000, 760);
    EXPECT_TRUE(test::waitUntil([&] { return dialog.geometry() == window.rect(); }));
    for (int press = 0; press < 4; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), behind);
        EXPECT_TRUE(dialog.isAncestorOf(QApplication::focusWidget()) ||
                    QApplication::focusWidget() == &dialog);
    }
    dialog.reject();
}

TEST(Theme, IconsByNameAndButtonTextDrawnAsWritten) {
    initResources();
    EXPECT_TRUE(theme::hasIcon(QStringLiteral("dashboard")));
    EXPECT_FALSE(theme::icon(QStringLiteral("dashboard"), Qt::black).isNull());
    EXPECT_FALSE(theme::icon(QStringLiteral("dashboard"), Qt::black).pixmap(24, 24).isNull());
    EXPECT_FALSE(theme::hasIcon(QStringLiteral("no_such_icon")));
    EXPECT_TRUE(theme::icon(QStringLiteral("no_such_icon"), Qt::black).isNull());

    std::unique_ptr<QPushButton> button(theme::button(QStringLiteral("Fees & Finance")));
    button->show();
    EXPECT_EQ(test::visibleText(button.get()), QStringLiteral("Fees & Finance"));
    std::unique_ptr<QLabel> label(
        theme::label(QStringLiteral("Reason"), theme::TextRole::Heading, theme::Tone::Danger));
    EXPECT_EQ(label->font().pixelSize(), 18);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), theme::toneColour(theme::Tone::Danger));
}
