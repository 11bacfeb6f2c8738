/*
 * Drives each widget as a user would, with synthetic mouse and key events, then reads back its
 * state, geometry or grabbed pixels. Most tests build their own window and share nothing, but the
 * theme test works on the one application object and has to undo its style sheet. Layouts,
 * animations and deletions finish in the event loop, so the tests wait on a condition before they
 * assert. A widget that may close itself is held in a QPointer, which turns null once the widget
 * is gone.
 */
#include "app/theme/app_resources.h"
#include "app/theme/app_theme.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/glass_section_header.h"
#include "app/widgets/liquid_glass_background.h"
#include "app/widgets/modal_bottom_sheet.h"
#include "app/widgets/responsive.h"
#include "app/widgets/snack_bar.h"
#include "app/widgets/splash_screen.h"
#include "app/widgets/velmora_logo.h"
#include "tests/support/layout_settles.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::app;

namespace {

// Counts the presses that reach it, so a test sees whether a child let one through.
class PressCounter : public QWidget {
public:
    int presses = 0;

protected:
    // The base handler is not called and the event stays accepted, so a press that arrives here is
    // counted once and goes no further up.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

QPoint cardCentre(const GlassCard& card) {
    return card.rect().center();
}

// Widgets that close themselves are deleted later; this waits for that deletion.
template <typename T> bool deleted(const QPointer<T>& widget) {
    // Deferred deletes are not run by ordinary event processing inside a test body, so each poll
    // sends them explicitly. Without that the QPointer could stay set until the wait gives up.
    return test::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return widget.isNull();
    });
}

} // namespace

// Qt offers a press to the parent only when the child ignores it, so one press counted in the
// parent proves that the card let it through.
TEST(GlassCard, WithoutTapIgnoresClicksAndDrawsNoInk) {
    PressCounter parent;
    parent.resize(400, 300);
    auto* card = new GlassCard(new QLabel(QStringLiteral("Plain")), {}, &parent);
    card->setGeometry(10, 10, 300, 200);
    parent.show();
    QTest::mousePress(card, Qt::LeftButton, {}, cardCentre(*card));
    EXPECT_FALSE(card->inkVisible());
    EXPECT_EQ(parent.presses, 1);
    EXPECT_FALSE(card->isInteractive());
    EXPECT_EQ(card->tint(), QColor(255, 255, 255, 0x85));
}

TEST(GlassCard, InteractiveCardRunsOnTap) {
    int taps = 0;
    GlassCard card(
        new QLabel(QStringLiteral("Open")),
        GlassCardOptions{QMargins(8, 8, 8, 8), QColor(Qt::white), true, [&taps] { ++taps; }});
    card.resize(300, 200);
    card.show();
    // The ink is read between press and release, while the button is still held. The tap is
    // counted after the release, at the same point inside the card.
    QTest::mousePress(&card, Qt::LeftButton, {}, cardCentre(card));
    EXPECT_TRUE(card.inkVisible());
    QTest::mouseRelease(&card, Qt::LeftButton, {}, cardCentre(card));
    EXPECT_EQ(taps, 1);
}

// Cards of one size are drawn from one look kept for them; a card pressed, or of another tint,
// never shows the look of another, and a card drawn again shows the same.
TEST(GlassCard, CardsOfOneSizeShareALookButNeverAnotherInkOrTint) {
    QWidget window;
    window.resize(400, 600);
    // The tops 10, 200 and 390 with a height of 160 leave gaps between the cards, so none overlaps
    // another. They have no content, so a difference between two grabs can come only from the look
    // itself.
    const auto cardAt = [&window](int top, GlassCardOptions options) {
        auto* card = new GlassCard(nullptr, std::move(options), &window);
        card->setGeometry(10, top, 300, 160);
        return card;
    };
    GlassCard* plain = cardAt(10, {});
    GlassCard* pressed = cardAt(200, GlassCardOptions{{}, std::nullopt, true, [] {}});
    GlassCard* tinted = cardAt(390, GlassCardOptions{{}, QColor(0xE0, 0xF0, 0xFF), false, {}});
    window.show();
    // This first grab is the reference for every later comparison, so it has to come before any
    // press.
    const QImage first = plain->grab().toImage();
    // Being interactive must not change the look by itself: until it is pressed, this card matches
    // the plain one pixel for pixel.
    EXPECT_EQ(pressed->grab().toImage(), first);
    QTest::mousePress(pressed, Qt::LeftButton, {}, cardCentre(*pressed));
    ASSERT_TRUE(pressed->inkVisible());
    // The middle of a 300 by 160 card, where both the ink and the tint have to show.
    const QPoint inside(150, 80);
    EXPECT_NE(pressed->grab().toImage().pixel(inside), first.pixel(inside));
    EXPECT_NE(tinted->grab().toImage().pixel(inside), first.pixel(inside));
    // Grabbed again after the inked and tinted cards were drawn, so a shared look that one of them
    // had altered would show up here.
    EXPECT_EQ(plain->grab().toImage(), first);
    QTest::mouseRelease(pressed, Qt::LeftButton, {}, cardCentre(*pressed));
}

TEST(GlassSectionHeader, TitleTakesTheWholeWidthWithoutTrailing) {
    GlassSectionHeader header(QStringLiteral("Exams"), QStringLiteral("Papers of this term"));
    header.resize(600, 120);
    header.show();
    ASSERT_TRUE(test::layoutSettles(&header));
    EXPECT_EQ(header.trailing(), nullptr);
    // Expected right edge of the content in header coordinates: the width of 600 less the right
    // shadow margin and 16 pixels of padding.
    const int contentRight = header.width() - GlassCard::shadowMargins().right() - 16;
    // The label's geometry is relative to its parent, so the parent's x is added. QRect::right()
    // is left + width - 1, hence the 1 taken off the expected edge.
    EXPECT_EQ(header.titleLabel()->geometry().right() + header.titleLabel()->parentWidget()->x(),
              contentRight - 1);
    EXPECT_EQ(header.titleLabel()->font().pixelSize(), 18);
    EXPECT_EQ(header.subtitleLabel()->font().pixelSize(), 13);
}

TEST(VelmoraLogo, CornerRadiusIsAQuarterOfItsSize) {
    VelmoraLogo logo(40);
    EXPECT_EQ(logo.cornerRadius(), 10);
    EXPECT_EQ(logo.size(), QSize(40, 40));
    // Resources are registered before the icon is loaded. QPixmap reports a file it cannot load
    // only by being null, so that is what is checked.
    initResources();
    EXPECT_FALSE(QPixmap(VelmoraLogo::iconPath()).isNull());
}

TEST(SplashScreen, FinishesOnceAfter450Milliseconds) {
    int finished = 0;
    QElapsedTimer clock;
    // Started before the splash exists, so the measured time can't come out shorter than the
    // animation it covers.
    clock.start();
    VelmoraSplashScreen splash([&finished] { ++finished; });
    splash.resize(800, 600);
    splash.show();
    ASSERT_TRUE(test::waitUntil([&] { return finished > 0; }));
    EXPECT_GE(clock.elapsed(), VelmoraSplashScreen::finishMs);
    EXPECT_TRUE(splash.animationFinished());
    // Longer than a whole run of 450 ms, so a second call from a repeated animation would have
    // arrived by now.
    QTest::qWait(500);
    EXPECT_EQ(finished, 1);
}

TEST(SplashScreen, RemovedEarlyNeverFinishes) {
    int finished = 0;
    auto* splash = new VelmoraSplashScreen([&finished] { ++finished; });
    // Deleted at about 100 ms, well before the end. The wait that follows goes past the moment
    // when the callback would have been due.
    QTest::qWait(100);
    delete splash;
    QTest::qWait(500);
    EXPECT_EQ(finished, 0);
}

// The curves are static functions of the progress from 0 to 1, so they are checked without a
// widget or a timer. The points chosen are the ends of each interval: the wordmark, for one, is
// still hidden at 0.38 and fully shown at 0.82.
TEST(SplashScreen, CurvesRunOverTheirIntervals) {
    EXPECT_DOUBLE_EQ(VelmoraSplashScreen::fade(0), 0);
    EXPECT_DOUBLE_EQ(VelmoraSplashScreen::fade(0.55), 1);
    EXPECT_DOUBLE_EQ(VelmoraSplashScreen::scale(0), 0.78);
    EXPECT_DOUBLE_EQ(VelmoraSplashScreen::scale(1), 1.0);
    EXPECT_GT(VelmoraSplashScreen::scale(0.45), 1.0); // the slight overshoot
    EXPECT_DOUBLE_EQ(VelmoraSplashScreen::logoSlide(0.05), 18);
    EXPECT_DOUBLE_EQ(VelmoraSplashScreen::logoSlide(0.68), 0);
    EXPECT_DOUBLE_EQ(VelmoraSplashScreen::wordmarkFade(0.38), 0);
    EXPECT_DOUBLE_EQ(VelmoraSplashScreen::wordmarkFade(0.82), 1);
}

TEST(DialogBase, ClickOutsideActsAsCancelUnlessNonDismissible) {
    QWidget window;
    window.resize(900, 700);
    window.show();
    for (const bool dismissible : {true, false}) {
        SCOPED_TRACE(dismissible);
        DialogBase dialog(&window, QStringLiteral("Delete class?"));
        dialog.setDismissible(dismissible);
        dialog.setContent(new QLabel(QStringLiteral("This cannot be undone.")));
        bool confirmed = false;
        dialog.addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
        // addAction returns the button it made, which lets the test record the press apart from
        // the dialog's own result.
        QObject::connect(dialog.addAction(QStringLiteral("Delete"), true), &QPushButton::clicked,
                         [&confirmed] { confirmed = true; });
        dialog.open();
        ASSERT_TRUE(test::waitUntil([&] { return dialog.isVisible(); }));
        // The dialog covers the whole window, so a point near its corner lies outside the panel
        // but still reaches the dialog.
        QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(5, 5));
        // Escape follows the click so that the non-dismissible dialog has to withstand both ways
        // of cancelling.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.isVisible(), !dismissible);
        EXPECT_FALSE(confirmed);
        if (dismissible) {
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
        } else {
            // The dialog is still open here, so its action must work as usual: being
            // non-dismissible blocks only the ways around the buttons.
            ASSERT_TRUE(test::clickText(&dialog, QStringLiteral("Delete")));
            EXPECT_TRUE(confirmed);
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        }
    }
}

TEST(DialogBase, ConfirmAnswersWhatTheUserChose) {
    QWidget window;
    window.resize(900, 700);
    window.show();
    // confirm() returns only once the user has answered, so the answer is scheduled beforehand and
    // runs while confirm() waits. The action is copied into the timer because clickLater has
    // returned by then.
    const auto clickLater = [](std::function<void(QDialog*)> action) {
        QTimer::singleShot(50, [action] {
            // Dialogs are drawn inside the window they cover.
            for (QWidget* top : QApplication::allWidgets()) {
                // Only a visible dialog is acted on, so one already closed but not yet deleted
                // gets no click.
                if (auto* dialog = qobject_cast<DialogBase*>(top); dialog && dialog->isVisible())
                    action(dialog);
            }
        });
    };
    clickLater(
        [](QDialog* dialog) { QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5)); });
    EXPECT_FALSE(DialogBase::confirm(&window, QStringLiteral("Archive?"), QStringLiteral("Sure?"),
                                     QStringLiteral("Archive")));
    clickLater([](QDialog* dialog) { test::clickText(dialog, QStringLiteral("Archive")); });
    EXPECT_TRUE(DialogBase::confirm(&window, QStringLiteral("Archive?"), QStringLiteral("Sure?"),
                                    QStringLiteral("Archive"), false));
}

TEST(ModalBottomSheet, ClickOnTheBarrierClosesIt) {
    QWidget window;
    window.resize(900, 700);
    window.show();
    QPointer<ModalBottomSheet> sheet =
        ModalBottomSheet::present(&window, new QLabel(QStringLiteral("Ask Velmora")));
    ASSERT_TRUE(test::waitUntil([&] { return sheet && sheet->isVisible(); }));
    // The panel starts below the top of the sheet, which leaves the barrier uncovered at the point
    // clicked next.
    EXPECT_GT(sheet->panel()->geometry().top(), 0);
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(deleted(sheet));
}

TEST(SnackBar, OneAtATimeAtTheBottom) {
    QWidget window;
    window.resize(900, 700);
    window.show();
    QPointer<SnackBar> first = SnackBar::show(&window, QStringLiteral("Saved."));
    int undone = 0;
    SnackBar* second = SnackBar::show(&window, QStringLiteral("Removed."), QStringLiteral("Undo"),
                                      [&undone] { ++undone; });
    // Showing the second bar has to remove the first, without waiting for the first to run out its
    // time.
    EXPECT_TRUE(deleted(first));
    EXPECT_EQ(SnackBar::current(&window), second);
    EXPECT_EQ(second->message(), QStringLiteral("Removed."));
    // QRect::bottom() is top + height - 1, so a gap of 24 below the bar in a window of 700 gives
    // 675.
    EXPECT_EQ(second->geometry().bottom(), window.height() - 24 - 1);
    // Taken before the click, because the action closes the bar and the plain pointer would then
    // dangle.
    QPointer<SnackBar> shown(second);
    ASSERT_TRUE(test::clickText(&window, QStringLiteral("Undo")));
    EXPECT_EQ(undone, 1);
    EXPECT_TRUE(deleted(shown));
}

TEST(Responsive, WidthHelpers) {
    EXPECT_TRUE(responsive::isWide(1000));
    EXPECT_FALSE(responsive::isWide(999));
    // A window of 400 leaves 352, that is 48 less, while 1400 would leave far more than the limit
    // of 560 and is capped there.
    EXPECT_EQ(responsive::panelWidth(400, 560), 352);
    EXPECT_EQ(responsive::panelWidth(1400, 560), 560);
    // Three columns of 300 fit in 1000, under the limit of 4. A width of 100 fits none, yet the
    // answer never drops to 0, so a caller always has a column to fill.
    EXPECT_EQ(responsive::columnCount(1000, 300, 4), 3);
    EXPECT_EQ(responsive::columnCount(100, 300, 4), 1);
}

TEST(AppTheme, LightThemeColoursAndEmbeddedFont) {
    initResources();
    AppTheme::apply(*qApp);
    const AppThemeData theme = AppTheme::light();
    EXPECT_EQ(theme.palette.color(QPalette::Window), QColor(0xF4, 0xF8, 0xFF));
    EXPECT_EQ(theme.palette.color(QPalette::Highlight), QColor(0x00, 0x71, 0xE3));
    EXPECT_EQ(theme.font.family(), QStringLiteral(".SF Pro Display"));
    // QFontInfo tells which font is really used, not the one asked for: the requested family has
    // to resolve to the embedded one, which needs the resources and apply() first.
    EXPECT_EQ(QFontInfo(theme.font).family(), QStringLiteral("Noto Sans"));
    EXPECT_TRUE(theme.styleSheet.contains(QStringLiteral("border-radius: 14px")));
    // The application outlives this test, so the style sheet is cleared to keep later tests in the
    // process from being styled by it.
    qApp->setStyleSheet(QString());
}

TEST(LiquidGlassBackground, PaintsItsChildOverTheGradient) {
    auto* child = new QLabel(QStringLiteral("Sign in"));
    LiquidGlassBackground background(child);
    background.resize(1280, 720);
    // grab() lays out and renders the widget without showing it, so no window or wait is needed.
    const QImage frame = background.grab().toImage();
    EXPECT_EQ(background.child(), child);
    // The bottom-right corner shows the gradient's end colour.
    EXPECT_EQ(frame.pixelColor(1279, 719).rgb(), QColor(0xF8, 0xF5, 0xFF).rgb());
}
