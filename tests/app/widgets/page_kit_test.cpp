// What every page builds on: the submit helper, buttons that send, stale replies, paging,
// confirmations, the dialogs drawn inside the window, the input rules of a hurried hand, and the
// theme's names for text, colours and icons.
#include "app/core/common/latest_request.h"
#include "app/core/common/list_pager.h"
#include "app/features/marks/marks_restore_dialog.h"
#include "app/theme/app_resources.h"
#include "app/theme/app_theme.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/field_text_rule.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/input_rules.h"
#include "app/widgets/modal_bottom_sheet.h"
#include "app/widgets/page_submit.h"
#include "app/widgets/wrapping_check_box.h"
#include "platform/base/errors.h"
#include "tests/support/dialog_keys.h"
#include "tests/support/hurried_hand.h"
#include "tests/support/layout_settles.h"
#include "tests/support/page_helpers.h"
#include "tests/support/run_task.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyleHints>
#include <QTabBar>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <numeric>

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

// A dialog's saving action keeps the dialog open until the save ends: a refusal is shown in it,
// above its actions, with what the user typed kept; fields the dialog refuses itself save nothing.
TEST(DialogBase, ARefusedSaveKeepsWhatWasTypedAndSaysWhyInTheDialog) {
    QWidget window;
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* dialog = new DialogBase(&window, QStringLiteral("Review AI question"));
    auto* marks = new QLineEdit;
    dialog->setContent(marks);
    dialog->addSafeAnswer();
    int saves = 0;
    dialog->addSaveAction(QStringLiteral("Save review"), [&saves, marks]() -> PageAction {
        if (marks->text().isEmpty())
            return {};
        return [&saves, typed = marks->text()]() -> QCoro::Task<void> {
            ++saves;
            co_await aMoment();
            if (typed.startsWith(QLatin1Char('-')))
                throw FormatError(QStringLiteral("Marks cannot be negative. Enter 0 or more."));
        };
    });
    dialog->open();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));

    ASSERT_TRUE(test::clickText(dialog, QStringLiteral("Save review")));
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(dialog->isVisible());

    QTest::keyClicks(marks, QStringLiteral("-2"));
    ASSERT_TRUE(test::clickText(dialog, QStringLiteral("Save review")));
    EXPECT_FALSE(test::buttonShowing(dialog, QStringLiteral("Save review"))->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] {
        return test::showsText(dialog,
                               QStringLiteral("Marks cannot be negative. Enter 0 or more."));
    }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(marks->text(), QStringLiteral("-2"));
    EXPECT_TRUE(test::buttonShowing(dialog, QStringLiteral("Save review"))->isEnabled());

    marks->setText(QStringLiteral("2"));
    ASSERT_TRUE(test::clickText(dialog, QStringLiteral("Save review")));
    EXPECT_TRUE(test::waitUntil([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(saves, 2);
}

namespace {

// A long form in a dialog, as tall as a form of a dozen fields, whose end lies below what its
// scrolled view shows: a field near its end with its error line, and the form's own error line
// at its very end.
struct LongForm {
    DialogBase* dialog;
    QScrollArea* scroll;
    QLineEdit* amount;
    QLabel* amountError;
    QLabel* formError;
};

LongForm longForm(QWidget* window) {
    auto* dialog = new DialogBase(window, QStringLiteral("Create sitting"));
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    for (int field = 1; field <= 12; ++field) {
        const QString name = QStringLiteral("Field %1").arg(field);
        column->addWidget(captioned(name, textField(name)));
    }
    QLineEdit* amount = textField(QStringLiteral("Amount"));
    QLabel* amountError = fieldError();
    amountError->setText(QStringLiteral("Enter a valid amount"));
    column->addWidget(withError(captioned(QStringLiteral("Amount"), amount), amountError));
    column->addWidget(theme::label(QStringLiteral("Papers are fixed once the sitting is created."),
                                   theme::TextRole::BodySmall, theme::Tone::Secondary));
    QLabel* formError = fieldError();
    column->addWidget(formError);
    QScrollArea* scroll = scrollingForm(form, 360);
    dialog->setContent(scroll);
    dialog->addSafeAnswer();
    return {dialog, scroll, amount, amountError, formError};
}

QCoro::Task<void> refusedLater(QString sentence) {
    co_await aMoment();
    throw FormatError(std::move(sentence));
}

} // namespace

// A refusal is always in sight with the dialog's actions, in a long form scrolled to its top, on a
// wide window and at a phone's width, whichever line shows it: the form's own line at its end
// (refused at once, and refused again after the user scrolled back up), a field's error line,
// whose field takes the focus, a refused save in the form's line, and the dialog's own line.
TEST(DialogBase, ARefusalIsDrawnInSightAndItsFieldTakesTheFocus) {
    enum class Kind { FormLineAtOnce, FieldLine, FormLineAfterSave, DialogLine };
    const struct {
        const char* what;
        Kind kind;
        QString sentence;
    } cases[] = {
        {"form's line, refused at once", Kind::FormLineAtOnce,
         QStringLiteral("Add between 1 and 50 papers.")},
        {"field's line", Kind::FieldLine, QStringLiteral("Enter a valid amount")},
        {"form's line after a refused save", Kind::FormLineAfterSave,
         QStringLiteral("This sitting already exists.")},
        {"dialog's own line", Kind::DialogLine, QStringLiteral("This sitting already exists.")},
    };
    for (const QSize size : {QSize(1366, 900), QSize(420, 900)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(size.width()));
            QWidget window;
            window.resize(size);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            LongForm form = longForm(&window);
            const QString sentence = c.sentence;
            QPushButton* create = nullptr;
            switch (c.kind) {
            case Kind::FormLineAtOnce:
                create = form.dialog->addButton(QStringLiteral("Create sitting"));
                QObject::connect(create, &QPushButton::clicked, form.formError, [form, sentence] {
                    form.formError->setText(sentence);
                    form.formError->show();
                });
                break;
            case Kind::FieldLine:
                create = form.dialog->addSaveAction(QStringLiteral("Create sitting"),
                                                    [form]() -> PageAction {
                                                        form.amountError->show();
                                                        return {};
                                                    });
                break;
            case Kind::FormLineAfterSave:
                create = form.dialog->addButton(QStringLiteral("Create sitting"));
                QObject::connect(
                    create, &QPushButton::clicked, form.dialog, [form, create, sentence] {
                        form.dialog->saveThenClose([sentence] { return refusedLater(sentence); },
                                                   formFeedback(create, form.formError));
                    });
                break;
            case Kind::DialogLine:
                create = form.dialog->addSaveAction(
                    QStringLiteral("Create sitting"), [sentence]() -> PageAction {
                        return [sentence] { return refusedLater(sentence); };
                    });
                break;
            }
            form.dialog->open();
            ASSERT_TRUE(test::waitUntil([&] { return form.dialog->isVisible(); }));
            ASSERT_GT(form.scroll->verticalScrollBar()->maximum(), 0) << "the form scrolls";
            ASSERT_FALSE(test::showsTextInView(form.dialog, sentence));

            // Pressed twice: the second time the user has scrolled back to the top meanwhile.
            for (int press = 0; press < 2; ++press) {
                form.scroll->verticalScrollBar()->setValue(0);
                test::clickWidget(create);
                EXPECT_TRUE(test::waitUntil([&] {
                    return test::showsTextInView(form.dialog, sentence);
                })) << "press "
                    << press + 1;
                EXPECT_TRUE(test::drawnInView(create));
                if (c.kind == Kind::FieldLine)
                    EXPECT_TRUE(
                        test::waitUntil([&] { return form.dialog->focusWidget() == form.amount; }));
                ASSERT_TRUE(test::waitUntil([&] { return create->isEnabled(); }));
            }
            form.dialog->done(QDialog::Rejected);
        }
    }
}

// A form taller than a short window leaves room for the rest of its dialog: the refusal shown
// above the actions stands whole, over nothing, and the actions under it, inside the window; the
// form scrolls in what remains.
TEST(DialogBase, ATallFormLeavesRoomForItsRefusalAndActionsOnAShortWindow) {
    for (const QSize size : {QSize(1366, 600), QSize(1366, 768), QSize(420, 800)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        QWidget window;
        window.resize(size);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto* dialog = new DialogBase(&window, QStringLiteral("New school announcement"));
        auto* form = new QWidget;
        auto* column = new QVBoxLayout(form);
        column->setContentsMargins(0, 0, 0, 0);
        for (int field = 0; field < 14; ++field)
            column->addWidget(
                captioned(QStringLiteral("Field %1").arg(field + 1), textField(QString())));
        auto* scroll = scrollingForm(form, 360);
        dialog->setContent(scroll);
        dialog->addSafeAnswer();
        QPushButton* save = dialog->addAction(QStringLiteral("Save draft"), true);
        dialog->open();
        ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));
        dialog->showError(QStringLiteral("Session expired — Please sign in again to continue."));
        ASSERT_TRUE(test::layoutSettles(&window));

        QLabel* refusal = nullptr;
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->isVisible() && label->text().startsWith(QStringLiteral("Session expired")))
                refusal = label;
        }
        ASSERT_NE(refusal, nullptr);
        EXPECT_TRUE(test::waitUntil([&] { return test::drawnInView(refusal); }));
        EXPECT_GE(refusal->height(), refusal->heightForWidth(refusal->width()))
            << "the refusal is squeezed";
        const QRect form_ = scroll->geometry();
        EXPECT_FALSE(form_.intersects(refusal->geometry())) << "the form lies over the refusal";
        EXPECT_LE(refusal->geometry().bottom(), save->geometry().top());
        EXPECT_TRUE(test::drawnInView(save));
        EXPECT_TRUE(dialog->rect().contains(
            QRect(dialog->panel()->mapTo(dialog, QPoint(0, 0)), dialog->panel()->size())))
            << "the dialog runs past the window";
        EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the form scrolls";
        dialog->done(QDialog::Rejected);
    }
}

// A refusal standing in the form's line is replaced, once the answer to a later press comes back,
// by a longer sentence that wraps to more lines: the whole of it comes into view, on a wide window
// and at a phone's width, though the user had scrolled back up to the top meanwhile.
TEST(DialogBase, ARefusalThatGrowsComesIntoViewWhole) {
    const QString first = QStringLiteral("Add between 1 and 50 papers.");
    const QString longer = QStringLiteral(
        "Paper weights for each subject must add to 100%. Check the weight of every paper of each "
        "subject, then create the sitting again.");
    for (const QSize size : {QSize(1366, 900), QSize(420, 900)}) {
        SCOPED_TRACE(size.width());
        QWidget window;
        window.resize(size);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        LongForm form = longForm(&window);
        QPushButton* create = form.dialog->addButton(QStringLiteral("Create sitting"));
        int presses = 0;
        QObject::connect(create, &QPushButton::clicked, form.formError,
                         [form, &presses, first, longer]() -> QCoro::Task<void> {
                             if (presses++ == 0) {
                                 form.formError->setText(first);
                                 form.formError->show();
                                 co_return;
                             }
                             co_await aMoment();
                             form.formError->setText(longer);
                         });
        form.dialog->open();
        ASSERT_TRUE(test::waitUntil([&] { return form.dialog->isVisible(); }));
        test::clickWidget(create);
        ASSERT_TRUE(test::waitUntil([&] { return test::showsTextInView(form.dialog, first); }));

        form.scroll->verticalScrollBar()->setValue(0);
        test::clickWidget(create);
        ASSERT_TRUE(test::waitUntil([&] { return test::showsText(form.dialog, longer); }));
        ASSERT_TRUE(test::layoutSettles(&window));
        EXPECT_TRUE(test::showsTextInView(form.dialog, longer));
        EXPECT_EQ(test::textsCutShort(form.dialog), QStringList());
        form.dialog->done(QDialog::Rejected);
    }
}

// A dialog keeps its margins at every width: whatever least or fixed width its form asks for, at
// a phone's width the panel stays inside the window's margins and its parts inside the panel's,
// and back on a wide window the form has its width again.
TEST(DialogBase, KeepsItsMarginsAtEveryWidth) {
    const auto fixedWidth = [](QWidget* form) {
        auto* scroll = new QScrollArea;
        scroll->setWidget(form);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFixedWidth(600);
        return scroll;
    };
    const struct {
        const char* what;
        std::function<QWidget*(QWidget*)> wrap;
        int panelMaxWidth;
        int wideWidth; // of the form on a wide window
    } cases[] = {
        {"a form of a least width", [](QWidget* form) { return scrollingForm(form, 360); }, 520,
         472},
        {"a form of a fixed width", fixedWidth, 664, 600},
        {"a form wider than the panel", [](QWidget* form) { return scrollingForm(form, 540); }, 560,
         512},
    };
    for (const auto& c : cases) {
        QWidget window;
        window.resize(1366, 900);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto* dialog = new DialogBase(&window, QStringLiteral("Salary setup • Ama Mensah"));
        auto* form = new QWidget;
        auto* column = new QVBoxLayout(form);
        column->setContentsMargins(0, 0, 0, 0);
        auto* frequency = new QComboBox;
        frequency->addItems({QStringLiteral("Monthly"), QStringLiteral("Bi-weekly")});
        column->addWidget(captioned(QStringLiteral("Basic salary"), textField({})));
        column->addWidget(captioned(QStringLiteral("Pay frequency"), frequency));
        QWidget* content = c.wrap(form);
        dialog->setContent(content);
        dialog->setPanelMaxWidth(c.panelMaxWidth);
        dialog->addSafeAnswer();
        dialog->addAction(QStringLiteral("Save"), true);
        dialog->open();
        ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));
        for (const int width : {1366, 800, 420, 360, 1366}) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(width));
            window.resize(width, 900);
            ASSERT_TRUE(test::waitUntil([&] { return dialog->width() == width; }));
            ASSERT_TRUE(test::layoutSettles(&window));
            const QRect panel = dialog->panel()->geometry();
            EXPECT_GE(panel.left(), 24);
            EXPECT_LE(panel.right() + 1, width - 24);
            EXPECT_EQ(
                test::inSideMargins(dialog->panel(), dialog->panelLayout()->contentsMargins()),
                QStringList());
            if (width == 1366)
                EXPECT_EQ(content->width(), c.wideWidth);
        }
        dialog->done(QDialog::Rejected);
    }
}

// A check box's label wraps to the width its form is given: at a phone's width the dialog's form
// neither scrolls sideways nor up and down, the whole label is drawn inside the panel, and a
// click on its last line ticks the box as a click on its box does.
TEST(FormFields, ACheckBoxLabelWrapsToTheFormAndAClickOnItTicksTheBox) {
    const QString label = QStringLiteral("Guardian agreed to receive school announcements by SMS");
    for (const int width : {420, 1366}) {
        SCOPED_TRACE("at " + std::to_string(width));
        QWidget window;
        window.resize(width, 900);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto* dialog = new DialogBase(&window, QStringLiteral("Guardian SMS contact"));
        auto* form = new QWidget;
        auto* column = new QVBoxLayout(form);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(captioned(QStringLiteral("Mobile number (Ghana)"), textField({})));
        QCheckBox* box = checkBox(label);
        column->addWidget(box);
        QScrollArea* scroll = scrollingForm(form, 300);
        dialog->setContent(scroll);
        dialog->setPanelMaxWidth(460);
        dialog->addSafeAnswer();
        dialog->open();
        ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));
        ASSERT_TRUE(test::layoutSettles(&window));

        const int right =
            dialog->panel()->width() - dialog->panelLayout()->contentsMargins().right();
        EXPECT_EQ(test::sidewaysScrollBars(dialog).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(
            test::checkBoxTextsPast(dialog->panel(), right).join(QLatin1Char('\n')).toStdString(),
            "");
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
        EXPECT_GE(box->height(), box->heightForWidth(box->width()));
        EXPECT_EQ(test::visibleText(box), label);

        auto* wrapping = qobject_cast<WrappingCheckBox*>(box);
        ASSERT_TRUE(wrapping);
        const QRect text = wrapping->labelRect();
        if (width == 420)
            EXPECT_GT(text.height(), box->fontMetrics().lineSpacing() * 3 / 2) << "not wrapped";
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(text.left() + 8, text.bottom() - 2));
        EXPECT_TRUE(box->isChecked()) << "a click on the label's last line";
        ASSERT_TRUE(test::clickText(dialog, label));
        EXPECT_FALSE(box->isChecked()) << "a click where a user ticks it";
        dialog->done(QDialog::Rejected);
    }
}

// Whatever width a check box is given, its label is drawn as it was measured: every line it asked
// height for holds text, and a label measured to fit on one line is drawn whole on it, its last
// word not wrapped away below the box.
TEST(FormFields, ACheckBoxLabelIsDrawnAsItWasMeasured) {
    // In the application's own font, whose letters are not whole pixels wide.
    const QPalette palette = QApplication::palette();
    const QFont font = QApplication::font();
    const QString styleSheet = qApp->styleSheet();
    initResources();
    AppTheme::apply(*qApp);
    const auto restore = qScopeGuard([&] {
        qApp->setStyleSheet(styleSheet);
        QApplication::setFont(font);
        QApplication::setPalette(palette);
    });
    QWidget holder;
    auto* column = new QVBoxLayout(&holder);
    QCheckBox* box = checkBox(QStringLiteral("Agreed to receive school SMS announcements"));
    column->addWidget(box);
    holder.show();
    ASSERT_TRUE(test::layoutSettles(&holder));
    const int oneLine = box->heightForWidth(QWIDGETSIZE_MAX);
    const int lineSpacing = box->fontMetrics().lineSpacing();
    // Dark text on the light background the grab fills in.
    const auto inkIn = [](const QImage& image, const QRect& area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    for (int width = box->sizeHint().width() + 20; width >= box->minimumSizeHint().width();
         --width) {
        SCOPED_TRACE("at " + std::to_string(width));
        box->setFixedSize(width, box->heightForWidth(width));
        const QImage image = box->grab().toImage();
        const QRect text = qobject_cast<WrappingCheckBox*>(box)->labelRect();
        if (box->height() == oneLine) {
            // The last letter's column, just before where the measured text ends.
            ASSERT_TRUE(inkIn(image, QRect(text.right() - 3, 0, 3, box->height())));
        } else {
            for (int top = text.top(); top + lineSpacing <= text.bottom() + 1; top += lineSpacing)
                ASSERT_TRUE(inkIn(image, QRect(text.left(), top, text.width(), lineSpacing)))
                    << "the line at " << top;
        }
    }
}

// A dialog that saves itself from a button tied with sendOnPress: while the save runs, Escape and
// a click outside do nothing, with a safe answer for Escape or without, so that the refusal
// finds the dialog open with what was typed; once the save has ended they close it again.
TEST(DialogBase, EscapeAndAClickOutsideWaitForASaveAPressStarted) {
    for (const bool safeAnswer : {false, true}) {
        SCOPED_TRACE(safeAnswer ? "with a safe answer" : "without a safe answer");
        QWidget window;
        window.resize(900, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QPointer<DialogBase> dialog = new DialogBase(&window, QStringLiteral("Add learner"));
        auto* name = new QLineEdit;
        dialog->setContent(name);
        if (safeAnswer)
            dialog->addSafeAnswer();
        else
            dialog->addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
        QAction answer; // the backend's answer the save waits for
        sendOnPress(dialog->addButton(QStringLiteral("Save learner")),
                    [&answer, dialog]() -> QCoro::Task<void> {
                        co_await qCoro(&answer, &QAction::triggered);
                        if (dialog)
                            dialog->showError(QStringLiteral("This learner is already enrolled."));
                    });
        dialog->open();
        ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));
        QTest::keyClicks(name, QStringLiteral("Ama Mensah"));

        ASSERT_TRUE(test::clickText(dialog, QStringLiteral("Save learner")));
        QTest::keyClick(name, Qt::Key_Escape);
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(dialog->isVisible());

        answer.trigger();
        ASSERT_TRUE(test::waitUntil(
            [&] { return test::showsText(dialog, QStringLiteral("already enrolled")); }));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(name->text(), QStringLiteral("Ama Mensah"));
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(test::waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    }
}

// The dialog shown in window, once it has opened: a key pressed sooner is taken for the hand that
// opened it.
DialogBase* openedDialogIn(QWidget* window) {
    DialogBase* shown = nullptr;
    test::waitUntil([&] {
        for (DialogBase* dialog : window->findChildren<DialogBase*>()) {
            if (dialog->isVisible())
                shown = dialog;
        }
        return shown != nullptr;
    });
    return shown && test::waitUntilOpened(shown) ? shown : nullptr;
}

// Enter and Escape give a question's safe answer, never the one that destroys work: it has the
// keyboard focus when the question opens. A question that only stores has no safe answer: Return
// goes ahead there, and Escape cancels.
TEST(DialogBase, EnterAndEscapeGiveTheSafeAnswer) {
    using Answer = MarksRestoreDialog::Answer;
    const std::function<Answer(QWidget*)> restore = [](QWidget* window) {
        return test::runTask(MarksRestoreDialog::ask(window));
    };
    const auto question = [](DialogBase::Question kind, QString safe, QString confirm) {
        return std::function<Answer(QWidget*)>([kind, safe, confirm](QWidget* window) {
            const bool confirmed = test::runTask(
                DialogBase::ask(window, QStringLiteral("Delete class?"),
                                QStringLiteral("This cannot be undone."), confirm, kind, safe));
            return confirmed ? Answer::Discard : Answer::None;
        });
    };
    const QString cancel = QStringLiteral("Cancel");
    const QString remove = QStringLiteral("Delete");
    const struct {
        const char* what;
        std::function<Answer(QWidget*)> ask;
        QString focused;
        Answer onEnter;
        Answer onEscape;
    } cases[] = {
        {"ordinary question", question(DialogBase::Question::Ordinary, cancel, remove), cancel,
         Answer::None, Answer::None},
        {"destructive question", question(DialogBase::Question::Destructive, cancel, remove),
         cancel, Answer::None, Answer::None},
        {"question with its own safe answer",
         question(DialogBase::Question::Ordinary, QStringLiteral("Keep editing"), remove),
         QStringLiteral("Keep editing"), Answer::None, Answer::None},
        {"restore unsaved marks", restore, QStringLiteral("Restore draft"), Answer::Restore,
         Answer::Restore},
        {"question that stores",
         question(DialogBase::Question::Storing, cancel, QStringLiteral("Prepare")),
         QStringLiteral("Prepare"), Answer::Discard, Answer::None},
    };
    for (const auto& c : cases) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            SCOPED_TRACE(std::string(c.what) + " " + QTest::toString(key));
            QWidget window;
            window.resize(900, 700);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            QString focused;
            QTimer::singleShot(0, &window, [&window, &focused, key] {
                DialogBase* shown = openedDialogIn(&window);
                ASSERT_NE(shown, nullptr);
                // The dialog's own keyboard focus, which the window's is while it is active.
                QWidget* target = shown->focusWidget() ? shown->focusWidget() : shown;
                if (auto* button = qobject_cast<QPushButton*>(target))
                    focused = button->text();
                QTest::keyClick(target, key);
            });
            EXPECT_EQ(c.ask(&window), key == Qt::Key_Escape ? c.onEscape : c.onEnter);
            EXPECT_EQ(focused, c.focused);
        }
    }
}

// A dialog of the kit with a form: its controls, then "Cancel" and "Save" (added first, so that
// they come first in the order the focus takes), and a count of the saves Return gave.
struct FormDialog {
    explicit FormDialog(QWidget* window)
        : dialog(new DialogBase(window, QStringLiteral("Record staff leave"))) {
        cancel = dialog->addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
        save = dialog->addButton(QStringLiteral("Create leave record"));
        QObject::connect(save, &QPushButton::clicked, [this] { ++saves; });
        auto* form = new QWidget;
        auto* layout = new QVBoxLayout(form);
        layout->addWidget(theme::label(QStringLiteral("Choose who is away and when.")));
        staff = new QComboBox;
        staff->setAccessibleName(QStringLiteral("Staff member"));
        staff->addItems({QStringLiteral("Abena Owusu"), QStringLiteral("Kofi Asare"),
                         QStringLiteral("Yaw Mensah")});
        layout->addWidget(captioned(QStringLiteral("Staff member"), staff));
        paid = checkBox(QStringLiteral("Paid leave"));
        layout->addWidget(paid);
        start = theme::button(QStringLiteral("10 Mar 2026"), theme::ButtonStyle::Field);
        QObject::connect(start, &QPushButton::clicked, [this] { ++pickersOpened; });
        layout->addWidget(captioned(QStringLiteral("Start date"), start));
        code = textField(QStringLiteral("Permanent code"));
        code->setReadOnly(true);
        layout->addWidget(captioned(QStringLiteral("Permanent code"), code));
        reason = notesField(QStringLiteral("Reason / notes"), 3);
        layout->addWidget(captioned(QStringLiteral("Reason / notes"), reason));
        dialog->setContent(form);
    }

    QPointer<DialogBase> dialog;
    QPushButton* cancel = nullptr;
    QPushButton* save = nullptr;
    QComboBox* staff = nullptr;
    QCheckBox* paid = nullptr;
    QPushButton* start = nullptr;
    QLineEdit* code = nullptr;
    QPlainTextEdit* reason = nullptr;
    int saves = 0;
    int pickersOpened = 0;
};

// Return means the main action in a dialog with no text field to type into: it opens with the
// focus on its first control (never on "Cancel", though "Cancel" was made first), and Return on a
// drop-down, a check box or a read-only field saves as Return in a text field does, the first
// Return after a choice made from the keyboard too. Return on a date field opens its picker and
// saves nothing; a text of several lines takes Return as a new line, and a button Return is pressed
// on presses itself.
TEST(DialogBase, ReturnFromAnyControlRunsTheMainAction) {
    InputRules::install(*qApp);
    QWidget window;
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    FormDialog form(&window);
    form.dialog->open();
    ASSERT_TRUE(test::waitUntilOpened(form.dialog));
    EXPECT_EQ(form.dialog->focusWidget(), form.staff) << "it opens on its first control";

    const struct {
        const char* on;
        QWidget* focused;
        int saves;
        int pickers;
    } cases[] = {
        {"the drop-down", form.staff, 1, 0},
        {"the check box", form.paid, 1, 0},
        {"the date field", form.start, 0, 1},
        {"the read-only field", form.code, 1, 0},
        {"the text of several lines", form.reason, 0, 0},
        {"Cancel, reached with Tab", form.cancel, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.on);
        if (!form.dialog->isVisible())
            form.dialog->open();
        ASSERT_TRUE(test::waitUntilOpened(form.dialog));
        c.focused->setFocus(Qt::TabFocusReason);
        const int saves = form.saves;
        const int pickers = form.pickersOpened;
        QTest::keyClick(c.focused, Qt::Key_Return);
        EXPECT_EQ(form.saves - saves, c.saves);
        EXPECT_EQ(form.pickersOpened - pickers, c.pickers);
    }
    EXPECT_FALSE(form.dialog->isVisible()) << "Return on Cancel cancels";
    EXPECT_EQ(form.reason->toPlainText(), QStringLiteral("\n"));

    // Another staff member chosen with a key, a letter or an arrow: one Return saves.
    for (const Qt::Key key : {Qt::Key_K, Qt::Key_Down, Qt::Key_Up}) {
        SCOPED_TRACE(QTest::toString(key));
        form.dialog->open();
        ASSERT_TRUE(test::waitUntilOpened(form.dialog));
        ASSERT_EQ(form.dialog->focusWidget(), form.staff);
        const QString before = form.staff->currentText();
        QTest::keyClick(form.staff, key);
        ASSERT_NE(form.staff->currentText(), before);
        const int saves = form.saves;
        QTest::keyClick(form.staff, Qt::Key_Return);
        EXPECT_EQ(form.saves, saves + 1);
        form.dialog->reject();
    }
}

// Tab from the last field reaches the main action, though "Cancel" stands first in the row and
// was made first; Shift+Tab goes back, and Tab from the main action on to the other actions. A
// text of several lines moves the focus on Tab, also one made to take tabs, and Ctrl+Return there
// presses the main action without a new line.
TEST(DialogBase, TabFromTheLastFieldReachesTheMainActionAndCtrlReturnInANoteRunsIt) {
    QWidget window;
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    FormDialog form(&window);
    form.reason->setTabChangesFocus(false);
    form.dialog->open();
    ASSERT_TRUE(test::waitUntilOpened(form.dialog));
    const auto focused = [&] { return form.dialog->focusWidget(); };

    form.reason->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.reason, Qt::Key_Tab);
    EXPECT_EQ(focused(), form.save) << "Tab from the note";
    QTest::keyClick(focused(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), form.reason) << "Shift+Tab from the main action";
    QTest::keyClick(form.reason, Qt::Key_Tab);
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(focused(), form.cancel) << "Tab from the main action";
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(focused(), form.staff) << "Tab from the last action";
    EXPECT_EQ(form.reason->toPlainText(), QString());
    EXPECT_EQ(form.saves, 0);

    form.reason->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(form.reason, QStringLiteral("At a workshop"));
    QTest::keyClick(form.reason, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(form.saves, 1);
    QTest::keyClick(form.reason, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(form.saves, 2);
    EXPECT_EQ(form.reason->toPlainText(), QStringLiteral("At a workshop"));
    form.dialog->reject();
}

// A dialog whose form shows only once it has been read opens with the focus off "Cancel", and
// the first control takes it as the form shows, unless the user has moved it meanwhile.
TEST(DialogBase, AFormShownOnceReadTakesTheFocusItsDialogKeptForIt) {
    QWidget window;
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    DialogBase dialog(&window, QStringLiteral("Teaching assignments"));
    QPushButton* cancel = dialog.addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    QPushButton* save = dialog.addButton(QStringLiteral("Save assignments"));
    save->setEnabled(false); // nothing to save while the form is read
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    auto* year = new QComboBox;
    year->addItem(QStringLiteral("2025/2026"));
    layout->addWidget(captioned(QStringLiteral("Academic year"), year));
    form->hide();
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->addWidget(theme::label(QStringLiteral("Reading…")));
    bodyLayout->addWidget(form);
    dialog.setContent(body);
    dialog.open();
    ASSERT_TRUE(test::waitUntilOpened(&dialog));
    EXPECT_EQ(dialog.focusWidget(), &dialog) << "the focus is kept for the form, off Cancel";
    EXPECT_NE(dialog.focusWidget(), cancel);
    form->show();
    save->setEnabled(true);
    EXPECT_TRUE(test::waitUntil([&] { return dialog.focusWidget() == year; }));
}

// A Return that comes while a dialog opens (the second of two quick Returns, the first of which
// made what opens it) does nothing in it, nor does a Return held down from before: the hand that
// pressed did not see it. Once the dialog has opened, or the user has pressed another key in it,
// Return answers it again.
TEST(ModalOverlay, AReturnWhileItOpensDoesNothingInIt) {
    QWidget window;
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The keyboard's interval, within which a Return still belongs to the hand that pressed
    // before, made long enough that the test never outruns it.
    QStyleHints* hints = QGuiApplication::styleHints();
    const int interval = hints->keyboardInputInterval();
    hints->setKeyboardInputInterval(60'000);
    const auto restored = qScopeGuard([&] { hints->setKeyboardInputInterval(interval); });
    FormDialog form(&window);
    form.dialog->open();
    ASSERT_TRUE(test::waitUntil([&] { return form.dialog->isVisible(); }));
    EXPECT_TRUE(form.dialog->isOpening());
    QWidget* focused = form.dialog->focusWidget();
    QTest::keyClick(focused, Qt::Key_Return);
    QTest::keyClick(focused, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(form.saves, 0);
    EXPECT_TRUE(form.dialog->isVisible());

    // The interval over, a Return held down from before still does nothing: only its repeats
    // come.
    hints->setKeyboardInputInterval(interval);
    ASSERT_TRUE(test::waitUntilOpened(form.dialog));
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(focused, &repeat);
    EXPECT_EQ(form.saves, 0);
    QTest::keyClick(focused, Qt::Key_Return);
    EXPECT_EQ(form.saves, 1);

    // Another key pressed in it shows the user has it in hand.
    form.dialog->reject();
    hints->setKeyboardInputInterval(60'000);
    form.dialog->open();
    ASSERT_TRUE(test::waitUntil([&] { return form.dialog->isOpening(); }));
    QTest::keyClick(form.dialog->focusWidget(), Qt::Key_Tab);
    EXPECT_FALSE(form.dialog->isOpening());
    form.paid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.paid, Qt::Key_Return);
    EXPECT_EQ(form.saves, 2);
}

// A layer opened over another (a date's picker over its form) stays over it as the window is
// resized: the form does not come up over the picker.
TEST(ModalOverlay, ALayerOpenedOverAnotherStaysOverItAsTheWindowIsResized) {
    QWidget window;
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    FormDialog form(&window);
    form.dialog->open();
    ASSERT_TRUE(test::waitUntilOpened(form.dialog));
    auto* picker = new DialogBase(&window, QStringLiteral("Select date"));
    picker->addAction(QStringLiteral("OK"), true);
    picker->open();
    ASSERT_TRUE(test::waitUntilOpened(picker));
    for (const QSize size : {QSize(1366, 600), QSize(420, 800), QSize(1366, 768)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        window.resize(size);
        ASSERT_TRUE(test::waitUntil([&] { return picker->geometry() == window.rect(); }));
        QWidget* top = window.childAt(picker->panel()->geometry().center());
        EXPECT_TRUE(top == picker || picker->isAncestorOf(top))
            << "on top: " << (top ? top->metaObject()->className() : "nothing");
    }
    picker->reject();
    form.dialog->reject();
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

// When a part of the window goes (the workspace a suspension replaces), the dialogs and sheets
// opened from it go with it, the topmost first, also one opened from inside another and one whose
// save still runs; a dialog opened from elsewhere in the window stays. The saving one, opened as
// pages open theirs (run), is closed once: its save ending later closes nothing again, and the
// page waiting on it hears "Rejected" once.
TEST(ModalOverlay, ClosingWhatAPartOfTheWindowOpenedLeavesTheRestOpen) {
    QWidget window;
    auto* workspace = new QWidget(&window);
    auto* inside = new QPushButton(QStringLiteral("Open"), workspace);
    auto* elsewhere = new QWidget(&window);
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* content = new QPushButton(QStringLiteral("Ask"));
    ModalOverlay* sheet = ModalBottomSheet::present(workspace, content);
    auto* nested = new DialogBase(content, QStringLiteral("Nested"));
    auto* saving = new DialogBase(inside, QStringLiteral("Saving"));
    auto* kept = new DialogBase(elsewhere, QStringLiteral("Kept"));
    QStringList closed;
    QList<int> answers; // what the page that opened the saving dialog hears
    auto waitFor = [&answers](DialogBase* dialog) -> QCoro::Task<void> {
        answers.append(co_await dialog->run());
    };
    const QList<std::pair<ModalOverlay*, QString>> layers = {{saving, QStringLiteral("saving")},
                                                             {nested, QStringLiteral("nested")},
                                                             {kept, QStringLiteral("kept")},
                                                             {sheet, QStringLiteral("sheet")}};
    for (const auto& [layer, name] : layers) {
        QObject::connect(layer, &QDialog::finished, layer,
                         [&closed, name] { closed.append(name); });
        if (layer == saving)
            waitFor(saving);
        else if (layer != sheet)
            layer->open();
    }
    QAction release; // the save's answer
    PageAction write = [&release]() -> QCoro::Task<void> {
        co_await qCoro(&release, &QAction::triggered);
    };
    const QPointer<DialogBase> savingShown(saving);
    saving->saveThenClose(write, {[](bool) {}, [](const QString&) {}});
    ASSERT_TRUE(test::waitUntil([&] { return saving->isVisible() && saving->isSaving(); }));

    ModalOverlay::closeAllOpenedFrom(workspace);
    EXPECT_EQ(closed.join(QStringLiteral(", ")), QStringLiteral("nested, saving, sheet"))
        << "the one opened last first";
    EXPECT_TRUE(kept->isVisible());
    release.trigger(); // the save succeeds before the closed dialog is gone
    ASSERT_TRUE(test::waitUntil([&] { return !savingShown || !savingShown->isSaving(); }));
    EXPECT_TRUE(!savingShown || !savingShown->isVisible())
        << "its save ending does not bring it back";
    EXPECT_TRUE(test::waitUntil([&] { return !savingShown; })) << "run() deletes it once closed";
    EXPECT_EQ(closed.join(QStringLiteral(", ")), QStringLiteral("nested, saving, sheet"))
        << "closed once";
    EXPECT_EQ(answers, QList<int>{QDialog::Rejected});
    kept->reject();
}

// The wheel over any field that holds a value, or a tab bar, scrolls the dialog around it and
// changes nothing, whether the user has clicked into the field or not; it never gives the field
// the focus.
TEST(InputRules, TheWheelScrollsTheDialogAndNeverChangesAValue) {
    InputRules::install(*qApp);
    QWidget window;
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* dialog = new DialogBase(&window, QStringLiteral("Fee item"));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* level = new QComboBox;
    level->addItems(
        {QStringLiteral("Basic 6"), QStringLiteral("Basic 7"), QStringLiteral("Basic 8")});
    level->setCurrentIndex(1);
    auto* days = new QSpinBox;
    days->setValue(5);
    auto* amount = new QDoubleSpinBox;
    amount->setValue(120.5);
    auto* minutes = new QSlider(Qt::Horizontal);
    minutes->setRange(0, 60);
    minutes->setValue(15);
    auto* tabs = new QTabBar;
    for (const char* tab : {"Directory", "Attendance", "Leave"})
        tabs->addTab(QString::fromLatin1(tab));
    tabs->setCurrentIndex(1);
    const QList<QWidget*> fields = {level,
                                    days,
                                    amount,
                                    minutes,
                                    tabs,
                                    new QDateEdit(QDate(2026, 9, 8)),
                                    new QTimeEdit(QTime(8, 30)),
                                    new QDateTimeEdit(QDateTime(QDate(2026, 9, 8), QTime(8, 30)))};
    for (QWidget* field : fields)
        layout->addWidget(field);
    layout->addSpacing(3000);
    QScrollArea* scroll = scrollingForm(content, 360, 400);
    dialog->setContent(scroll);
    dialog->addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    dialog->open();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible() && scroll->height() > 300; }));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto valueOf = [](QWidget* field) {
        if (auto* box = qobject_cast<QComboBox*>(field))
            return box->currentText();
        if (auto* slider = qobject_cast<QSlider*>(field))
            return QString::number(slider->value());
        if (auto* bar = qobject_cast<QTabBar*>(field))
            return bar->tabText(bar->currentIndex());
        return qobject_cast<QAbstractSpinBox*>(field)->text();
    };
    for (QWidget* field : fields) {
        for (const bool focused : {false, true}) {
            SCOPED_TRACE(std::string(field->metaObject()->className()) +
                         (focused ? " focused" : " not focused"));
            scroll->verticalScrollBar()->setValue(0);
            if (focused)
                field->setFocus(Qt::MouseFocusReason);
            else
                dialog->setFocus(Qt::OtherFocusReason);
            ASSERT_EQ(field->hasFocus(), focused);
            const QString before = valueOf(field);
            test::wheelOver(field);
            EXPECT_EQ(valueOf(field), before);
            EXPECT_EQ(field->hasFocus(), focused) << "the wheel moved the focus";
            EXPECT_GT(scroll->verticalScrollBar()->value(), 0) << "the dialog did not scroll";
        }
    }
    dialog->reject();
}

// Return on a focused button presses it, outside a dialog too, as Space does: a button of a
// page, a menu entry and a tool button, also where a form around it has a main action of its own;
// held down it presses once. A check box keeps Return for its form and does not turn.
TEST(InputRules, ReturnPressesTheFocusedButton) {
    InputRules::install(*qApp);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* name = textField(QStringLiteral("School name"));
    QPushButton* create = theme::button(QStringLiteral("Create school"));
    QPushButton* sync =
        theme::button(QStringLiteral("Sync term summary"), theme::ButtonStyle::Text);
    QPushButton* entry = theme::button(QStringLiteral("Students"), theme::ButtonStyle::MenuEntry);
    auto* more = new QToolButton;
    more->setText(QStringLiteral("More"));
    more->setFocusPolicy(Qt::StrongFocus);
    QCheckBox* alerts = checkBox(QStringLiteral("Alerts"));
    for (QWidget* widget : std::initializer_list<QWidget*>{name, create, sync, entry, more, alerts})
        layout->addWidget(widget);
    submitOnReturn(&window, create);
    QMap<QAbstractButton*, int> pressed;
    for (QAbstractButton* button :
         std::initializer_list<QAbstractButton*>{create, sync, entry, more})
        QObject::connect(button, &QAbstractButton::clicked,
                         [&pressed, button] { ++pressed[button]; });
    window.resize(600, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    for (QAbstractButton* button :
         std::initializer_list<QAbstractButton*>{create, sync, entry, more}) {
        SCOPED_TRACE(button->text().toStdString());
        pressed.clear();
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Return);
        QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
        QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(button, &held);
        EXPECT_EQ(pressed.value(button), 2);
        EXPECT_EQ(pressed.size(), 1) << "another button was pressed";
    }
    pressed.clear();
    alerts->setFocus(Qt::TabFocusReason);
    QTest::keyClick(alerts, Qt::Key_Return);
    EXPECT_FALSE(alerts->isChecked());
    EXPECT_TRUE(pressed.isEmpty());
}

// The second press of a double click is no press: a button is pressed once, a switch turns
// once, and the question the first press opened stays open, also when the second press strays
// from the first.
TEST(InputRules, ADoubleClickPressesOnce) {
    InputRules::install(*qApp);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* send = new QPushButton(QStringLiteral("Send"));
    auto* alerts = new QCheckBox(QStringLiteral("Alerts"));
    auto* remove = new QPushButton(QStringLiteral("Delete"));
    for (QWidget* widget : std::initializer_list<QWidget*>{send, alerts, remove})
        layout->addWidget(widget);
    layout->addStretch(1);
    int sent = 0;
    QObject::connect(send, &QPushButton::clicked, [&sent] { ++sent; });
    bool answered = false;
    QObject::connect(remove, &QPushButton::clicked, [&]() -> QCoro::Task<void> {
        co_await DialogBase::ask(&window, QStringLiteral("Delete class?"),
                                 QStringLiteral("This cannot be undone."),
                                 QStringLiteral("Delete"));
        answered = true;
    });
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    test::doubleClick(send);
    EXPECT_EQ(sent, 1);
    test::doubleClick(alerts);
    EXPECT_TRUE(alerts->isChecked());
    // The question opens where the button was pressed: the second press, a double click's or
    // one a few pixels off the first, meets it before the user could read it.
    const QPoint apart(QGuiApplication::styleHints()->mouseDoubleClickDistance() + 3, 0);
    for (const QPoint stray : {QPoint(), apart}) {
        SCOPED_TRACE("second press " + std::to_string(stray.x()) + " pixels off the first");
        answered = false;
        test::hurriedDoubleClick(remove, stray);
        QPointer<DialogBase> question = window.findChild<DialogBase*>();
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(question->isVisible());
        EXPECT_FALSE(answered);
        question->reject();
        EXPECT_TRUE(test::waitUntil([&] { return answered && !question; }));
    }
}

// A click acts on the control it was pressed on: a column whose buttons scroll up under the
// pointer as one is pressed (as a page does that moves on the press) still clicks that one, and
// not the one that came under the pointer; a press the user drags off the button still clicks
// nothing.
TEST(InputRules, AClickActsOnTheControlItWasPressedOn) {
    InputRules::install(*qApp);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* column = new QWidget;
    auto* buttons = new QVBoxLayout(column);
    QList<QPushButton*> rows;
    QList<int> clicks;
    for (int n = 0; n < 40; ++n) {
        rows.append(new QPushButton(QStringLiteral("Row %1").arg(n)));
        clicks.append(0);
        buttons->addWidget(rows.last());
        QObject::connect(rows.last(), &QPushButton::clicked, [&clicks, n] { ++clicks[n]; });
    }
    auto* page = new QScrollArea;
    page->setWidget(column);
    page->setWidgetResizable(true);
    layout->addWidget(page);
    window.resize(600, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(test::layoutSettles(&window));
    QScrollBar* bar = page->verticalScrollBar();
    QObject::connect(rows.at(5), &QPushButton::pressed,
                     [bar] { bar->setValue(bar->value() + 90); });

    test::clickWhereItStands(rows.at(5));
    EXPECT_GT(bar->value(), 0) << "the page did not move on the press";
    EXPECT_EQ(clicks.at(5), 1) << "the button pressed was not clicked";
    EXPECT_EQ(std::accumulate(clicks.cbegin(), clicks.cend(), 0), 1)
        << "a button that came under the pointer was clicked";

    // Pressed, then the pointer leaves the button before the release: no click.
    QWindow* handle = window.windowHandle();
    QPushButton* row = rows.at(8);
    const QPoint at = row->mapTo(&window, row->rect().center());
    QTest::mousePress(handle, Qt::LeftButton, {}, at);
    QTest::mouseMove(handle, at + QPoint(0, 3 * row->height()));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at + QPoint(0, 3 * row->height()));
    QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
    EXPECT_EQ(std::accumulate(clicks.cbegin(), clicks.cend(), 0), 1)
        << "a press dragged off its button clicked";
}

// A button tied to its work takes no second press until the work ends, and a button drawn anew
// for the same work meanwhile is tied disabled.
TEST(SendOnPress, ASecondPressWhileTheWorkRunsDoesNothing) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* invite = new QPushButton(QStringLiteral("Send invitation"));
    layout->addWidget(invite);
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    int started = 0;
    int ended = 0;
    QAction gate; // the answer the work waits for
    const PressWork work = [&]() -> QCoro::Task<void> {
        ++started;
        co_await qCoro(&gate, &QAction::triggered);
        ++ended;
    };
    const QString key = QStringLiteral("invite:account-1");
    sendOnPress(invite, work, key);

    test::clickTwice(invite);
    invite->click(); // Enter on a focused button, or a press the page routes to it
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(isSending(key));
    EXPECT_FALSE(invite->isEnabled());

    // The list is drawn anew while the work runs: its new buttons for the same work are tied
    // disabled, also once they join the page, and one the page disables for a reason of its own
    // stays disabled after.
    auto* drawnAgain = new QPushButton(QStringLiteral("Send invitation"));
    auto* refusedByPage = new QPushButton(QStringLiteral("Invite by SMS"));
    refusedByPage->setEnabled(false);
    sendOnPress(drawnAgain, work, key);
    sendOnPress(refusedByPage, work, key);
    layout->addWidget(drawnAgain);
    layout->addWidget(refusedByPage);
    EXPECT_FALSE(drawnAgain->isEnabled());
    drawnAgain->click();
    EXPECT_EQ(started, 1);

    // What the work itself decides about a button holds once it ends.
    const PressWork sendOnce = [&]() -> QCoro::Task<void> {
        ++started;
        co_await qCoro(&gate, &QAction::triggered);
        ++ended;
    };
    auto* lastOne = new QPushButton(QStringLiteral("Mark all read"));
    layout->addWidget(lastOne);
    sendOnPress(lastOne, sendOnce, QStringLiteral("mark all"));
    lastOne->click();
    lastOne->setEnabled(false); // nothing is left to mark
    EXPECT_EQ(started, 2);

    gate.trigger();
    ASSERT_TRUE(test::waitUntil([&] { return ended == 2; }));
    EXPECT_FALSE(isSending(key));
    EXPECT_TRUE(invite->isEnabled());
    EXPECT_TRUE(drawnAgain->isEnabled());
    EXPECT_FALSE(refusedByPage->isEnabled());
    EXPECT_FALSE(lastOne->isEnabled());

    // Once it ended, a press works again.
    drawnAgain->click();
    EXPECT_EQ(started, 3);
    gate.trigger();
    EXPECT_TRUE(test::waitUntil([&] { return ended == 3; }));
}

// A name given the width it needs whole stands on its two lines, every word whole; one pixel less
// and it would be cut with an ellipsis, which a layout holding names never lets happen.
TEST(ElidedLabel, ANameGivenItsWholeWidthStandsWholeOnTwoLines) {
    QWidget window;
    auto* name = new ElidedLabel(QStringLiteral("Abena Appiah-Kubi-Danquah Owusu-Ansah"), &window);
    theme::setTextRole(name, theme::TextRole::BodyStrong);
    window.show();
    const int whole = name->wholeWidth();
    name->resize(whole, name->heightForWidth(whole));
    EXPECT_FALSE(name->isCutShort());
    ASSERT_EQ(name->shownLines().size(), 2);
    for (const QString& line : name->shownLines())
        EXPECT_TRUE(name->text().contains(line)) << line.toStdString();
    EXPECT_LT(whole, name->fontMetrics().horizontalAdvance(name->text()));
    name->resize(whole - 1, name->heightForWidth(whole - 1));
    EXPECT_TRUE(name->isCutShort());
}

// A label measured and drawn at its width, then given a longer text or a larger font (a row drawn
// again with what changed): it is measured and drawn anew, never with the lines it had.
TEST(ElidedLabel, ANewTextOrFontIsMeasuredAndDrawnAnew) {
    QWidget window;
    auto* name = new ElidedLabel(QStringLiteral("Ama Mensah"), &window);
    window.show();
    const int width =
        name->fontMetrics().horizontalAdvance(QStringLiteral("Abena Appiah-Kubi")) + 4;
    name->resize(width, name->heightForWidth(width));
    ASSERT_EQ(name->shownLines(), QStringList{QStringLiteral("Ama Mensah")});
    const int oneLine = name->heightForWidth(width);

    name->setText(QStringLiteral("Abena Appiah-Kubi Danquah"));
    EXPECT_EQ(name->shownLines(),
              (QStringList{QStringLiteral("Abena Appiah-Kubi"), QStringLiteral("Danquah")}));
    EXPECT_GT(name->heightForWidth(width), oneLine);
    EXPECT_GT(name->sizeHint().width(),
              name->fontMetrics().horizontalAdvance(QStringLiteral("Ama Mensah")));

    name->setText(QStringLiteral("Ama Mensah"));
    ASSERT_EQ(name->shownLines(), QStringList{QStringLiteral("Ama Mensah")});
    QFont larger = name->font();
    larger.setPointSizeF(larger.pointSizeF() * 3);
    name->setFont(larger);
    EXPECT_EQ(name->shownLines().size(), 2);
    EXPECT_GT(name->heightForWidth(width), 2 * oneLine);
}

// A text field's hint stands whole however its row shares its width out, and a drop-down's choice
// or a read-only field's text too wide for it is cut with an ellipsis at its end; the drop-down
// gives way to a narrow row rather than pushing it past its window.
TEST(FieldTextRule, AHintStandsWholeAndAChoiceTooWideIsCutWithAnEllipsis) {
    FieldTextRule::install(*qApp);
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    QLineEdit* search = textField(QStringLiteral("Search"));
    search->setPlaceholderText(QStringLiteral("Search application, learner or guardian"));
    auto* year = new QComboBox;
    year->addItem(QStringLiteral("Abena Appiah-Kubi-Danquah Owusu-Ansah - Basic 8 - HH-000007"));
    QLineEdit* name = textField(QStringLiteral("Candidate full name"),
                                QStringLiteral("Abena Appiah-Kubi-Danquah Owusu-Ansah"));
    name->setReadOnly(true);
    name->setFixedWidth(180);
    row->addWidget(search);
    row->addWidget(year, 1);
    row->addWidget(name);
    window.resize(640, 80);
    window.show();
    ASSERT_TRUE(test::layoutSettles(&window));
    EXPECT_GE(search->width(), FieldTextRule::hintWidth(search));
    EXPECT_LE(year->geometry().right(), window.width()) << "the drop-down gave way";
    const QString shown = FieldTextRule::shownChoice(year);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(year->currentText().startsWith(shown.chopped(1)));
    const QString shownName = FieldTextRule::shownText(name);
    EXPECT_TRUE(shownName.endsWith(QChar(0x2026))) << shownName.toStdString();
    EXPECT_TRUE(name->text().startsWith(shownName.chopped(1))) << shownName.toStdString();
    EXPECT_TRUE(test::textsDrawnShort(&window).isEmpty())
        << test::textsDrawnShort(&window).join(u'\n').toStdString();
    window.resize(1366, 80);
    ASSERT_TRUE(test::layoutSettles(&window));
    EXPECT_EQ(FieldTextRule::shownChoice(year), year->currentText()) << "whole where it fits";
}

// The rule draws a drop-down without building its list of choices, a window of its own: a long
// list with a drop-down in each row would build one for every row drawn.
TEST(FieldTextRule, ADropDownsListIsBuiltOnlyWhenItOpens) {
    FieldTextRule::install(*qApp);
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* house = new QComboBox;
    house->addItems({QStringLiteral("Unassigned"), QStringLiteral("Red House of the long name")});
    row->addWidget(house);
    window.resize(120, 60);
    window.show();
    ASSERT_TRUE(test::layoutSettles(&window));
    window.repaint();
    EXPECT_TRUE(house->findChildren<QAbstractItemView*>().isEmpty());
    house->showPopup();
    ASSERT_TRUE(test::waitUntil([house] { return house->view()->isVisible(); }));
    house->hidePopup();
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
