// The kit's rules of the keyboard's focus, offscreen: a control the page disables or hides under
// the focus keeps it, without the page moving; Tab passes over a plain scroll area that holds
// controls and stops, ringed, on one that holds none; a table that scrolls sideways only on a
// narrow page is a stop at every width; a check box shows the theme's focus ring all round; a
// button of each look, as wide as it asks to be, draws its words whole with the focus ring on.
#include "app/theme/app_colors.h"
#include "app/theme/app_resources.h"
#include "app/theme/app_theme.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/page/workspace_page.h"
#include "app/widgets/scroll_area_stops.h"
#include "tests/support/layout_settles.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::app;

namespace {

// Whether widget shows a child drawn over it while it has the focus (the kit's focus ring).
bool showsARing(const QWidget* widget) {
    const QList<QWidget*> children = widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return std::any_of(children.cbegin(), children.cend(), [widget](const QWidget* child) {
        return child->isVisible() && child->geometry() == widget->rect() &&
               child->testAttribute(Qt::WA_TransparentForMouseEvents);
    });
}

// A drop-down at the top of a page far taller than its window, with buttons below it, as a page
// that disables its choice while what was chosen loads: disabled or hidden under the focus, the
// drop-down keeps it, the page stays at its top and no button takes the focus; enabled or shown
// again, it has the focus back, unless the user put it elsewhere meanwhile.
TEST(FocusKit, AControlDisabledOrHiddenUnderTheFocusKeepsItAndThePageStaysPut) {
    initResources();
    WorkspacePage page;
    auto* choice = new QComboBox;
    choice->addItems({QStringLiteral("Term 1"), QStringLiteral("Term 2")});
    page.body()->addWidget(choice);
    auto* next = new QPushButton(QStringLiteral("Calculate"));
    page.body()->addWidget(next);
    auto* filler = new QWidget;
    filler->setFixedHeight(1600);
    page.body()->addWidget(filler);
    auto* last = new QPushButton(QStringLiteral("Approve"));
    page.body()->addWidget(last);
    page.resize(900, 500);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    ASSERT_TRUE(test::layoutSettles(&page));
    auto* column = page.findChild<QScrollArea*>();
    ASSERT_NE(column, nullptr);
    ASSERT_GT(column->verticalScrollBar()->maximum(), 0);

    for (const bool hiding : {false, true}) {
        SCOPED_TRACE(hiding ? "hidden" : "disabled");
        choice->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), choice);
        if (hiding)
            choice->hide();
        else
            choice->setEnabled(false);
        ASSERT_TRUE(test::layoutSettles(&page));
        EXPECT_NE(QApplication::focusWidget(), next);
        EXPECT_NE(QApplication::focusWidget(), last);
        EXPECT_EQ(column->verticalScrollBar()->value(), 0) << "the page moved";
        if (hiding)
            choice->show();
        else
            choice->setEnabled(true);
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == choice; }))
            << "the focus did not come back";
        EXPECT_EQ(column->verticalScrollBar()->value(), 0) << "the page moved";
    }

    // The user puts the focus elsewhere while the choice loads: it stays there.
    choice->setFocus(Qt::TabFocusReason);
    choice->setEnabled(false);
    next->setFocus(Qt::MouseFocusReason);
    choice->setEnabled(true);
    ASSERT_TRUE(test::layoutSettles(&page));
    EXPECT_EQ(QApplication::focusWidget(), next);
}

// A form of two fields scrolling in a plain scroll area, then a text that scrolls in one of its
// own, between two fields: Tab goes from the first field into the form's fields and on to the
// text, which shows the focus ring, and on to the last field; Shift+Tab comes back the same way.
TEST(FocusKit, TabPassesOverAScrollAreaOfControlsAndStopsRingedOnOneOfText) {
    initResources();
    ScrollAreaStops::install(*qApp);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit;
    layout->addWidget(first);
    auto* form = new QWidget;
    auto* formLayout = new QVBoxLayout(form);
    auto* name = new QLineEdit;
    auto* phone = new QLineEdit;
    formLayout->addWidget(name);
    formLayout->addWidget(phone);
    auto* formArea = new QScrollArea;
    formArea->setWidgetResizable(true);
    formArea->setWidget(form);
    layout->addWidget(formArea);
    auto* text = new QLabel(QStringLiteral("Terms of the school.\n").repeated(40));
    auto* textArea = new QScrollArea;
    textArea->setWidgetResizable(true);
    textArea->setWidget(text);
    textArea->setFixedHeight(120);
    layout->addWidget(textArea);
    auto* lastField = new QLineEdit;
    layout->addWidget(lastField);
    window.resize(500, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(test::layoutSettles(&window));

    first->setFocus(Qt::MouseFocusReason);
    const QList<QWidget*> forward{name, phone, textArea, lastField};
    for (QWidget* expected : forward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected)
            << "Tab reached " << QApplication::focusWidget()->metaObject()->className();
        if (QApplication::focusWidget() == textArea)
            EXPECT_TRUE(showsARing(textArea)) << "the text's area shows no focus";
    }
    const QList<QWidget*> back{textArea, phone, name, first};
    for (QWidget* expected : back) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), expected)
            << "Shift+Tab reached " << QApplication::focusWidget()->metaObject()->className();
    }
}

// A table of figures that scrolls sideways where the page is narrow, on a wide page where it
// needs no scrolling: Tab from the field above it stops on it, ringed, and brings it into view.
TEST(FocusKit, ATableThatScrollsSidewaysWhenNarrowIsAStopAtEveryWidth) {
    initResources();
    WorkspacePage page;
    auto* field = new QLineEdit;
    page.body()->addWidget(field);
    auto* filler = new QWidget;
    filler->setFixedHeight(900);
    page.body()->addWidget(filler);
    auto* table = new KeptScrollArea(new QLabel(QStringLiteral("Present 180 · Absent 4")),
                                     KeptScrollArea::Scrolls::Sideways);
    page.body()->addWidget(table);
    page.resize(1000, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    ASSERT_TRUE(test::layoutSettles(&page));
    ASSERT_EQ(table->horizontalScrollBar()->maximum(), 0) << "the table is to fit the page";
    ASSERT_FALSE(test::drawnInView(table));

    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(test::layoutSettles(&page));
    EXPECT_EQ(QApplication::focusWidget(), table) << "Tab passed the table by";
    EXPECT_TRUE(test::drawnInView(table)) << "the table is out of view";
    EXPECT_TRUE(showsARing(table));
}

// A check box of a grid, without a label, in the application's looks: Tab to it draws the theme's
// focus ring round its whole edge, as round every other control, not a tint of its small box.
TEST(FocusKit, ACheckBoxShowsTheThemesFocusRingAllRound) {
    initResources();
    const QPalette palette = QApplication::palette();
    const QFont font = QApplication::font();
    const QString styleSheet = qApp->styleSheet();
    AppTheme::apply(*qApp);
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette white = window.palette();
    white.setColor(QPalette::Window, Qt::white);
    window.setPalette(white);
    auto* layout = new QHBoxLayout(&window);
    auto* before = new QLineEdit;
    auto* box = new QCheckBox;
    layout->addWidget(before);
    layout->addWidget(box);
    window.resize(300, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), box);
    ASSERT_TRUE(test::layoutSettles(&window));

    // The ring's colour as drawn over white, and whether a pixel shows it.
    const QColor ring = colors::argb(colors::focusRing);
    const qreal alpha = ring.alphaF();
    const QColor drawn =
        QColor::fromRgbF(ring.redF() * alpha + (1 - alpha), ring.greenF() * alpha + (1 - alpha),
                         ring.blueF() * alpha + (1 - alpha));
    const QImage look =
        window.grab(QRect(box->mapTo(&window, QPoint(0, 0)), box->size())).toImage();
    const auto showsRing = [&](QPoint at) {
        const QColor pixel = look.pixelColor(at);
        return std::abs(pixel.red() - drawn.red()) + std::abs(pixel.green() - drawn.green()) +
                   std::abs(pixel.blue() - drawn.blue()) <
               60;
    };
    // The middle of each side, a pixel in from the edge.
    const QRect edge = look.rect();
    const QList<std::pair<const char*, QPoint>> sides{
        {"top", {edge.center().x(), 1}},
        {"bottom", {edge.center().x(), edge.bottom() - 1}},
        {"left", {1, edge.center().y()}},
        {"right", {edge.right() - 1, edge.center().y()}}};
    for (const auto& [side, at] : sides)
        EXPECT_TRUE(showsRing(at)) << "no ring on the " << side;

    qApp->setStyleSheet(styleSheet);
    QApplication::setPalette(palette);
    QApplication::setFont(font);
}

// A button of each of the theme's looks, with an icon, as wide as it asks to be (a page header's
// action, a segment): Tab to it draws its focus ring inside the same box, its words still whole,
// also for a chosen segment.
TEST(FocusKit, AButtonOfEachLookDrawsItsWordsWholeWithTheFocusRing) {
    initResources();
    const QPalette palette = QApplication::palette();
    const QFont font = QApplication::font();
    const QString styleSheet = qApp->styleSheet();
    AppTheme::apply(*qApp);
    const QList<std::pair<const char*, theme::ButtonStyle>> looks{
        {"filled", theme::ButtonStyle::Filled},
        {"bright", theme::ButtonStyle::Bright},
        {"outlined", theme::ButtonStyle::Outlined},
        {"text", theme::ButtonStyle::Text},
        {"menu entry", theme::ButtonStyle::MenuEntry},
        {"light", theme::ButtonStyle::Light},
        {"outlined on a blue panel", theme::ButtonStyle::OutlinedOnHero},
        {"text on a dark band", theme::ButtonStyle::TextOnDark},
        {"field", theme::ButtonStyle::Field}};
    for (const auto& [look, style] : looks) {
        for (const bool chosen : {false, true}) {
            SCOPED_TRACE(std::string(look) + (chosen ? ", chosen" : ""));
            QWidget window;
            auto* layout = new QHBoxLayout(&window);
            auto* before = new QLineEdit;
            QPushButton* button = theme::button(QStringLiteral("Refresh"), style);
            button->setIcon(
                theme::icon(QStringLiteral("refresh"), theme::toneColour(theme::Tone::Accent)));
            button->setCheckable(chosen);
            button->setChecked(chosen);
            button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            layout->addWidget(before);
            layout->addWidget(button);
            layout->addStretch(1);
            window.resize(500, 120);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            before->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(before, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), button);
            ASSERT_TRUE(test::layoutSettles(&window));
            EXPECT_EQ(test::textsDrawnShort(button).join(QLatin1Char('\n')).toStdString(), "");
        }
    }
    qApp->setStyleSheet(styleSheet);
    QApplication::setPalette(palette);
    QApplication::setFont(font);
}

} // namespace
