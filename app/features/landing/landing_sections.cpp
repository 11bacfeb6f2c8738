/*
 * Assembles the landing page's full-width sections from texts kept here and the cards of
 * landing_parts. Most sections build a content widget, pass it to section(), which adds the
 * headings, and end in band(), which centres everything on a coloured strip; the download, roles
 * and closing sections call band() themselves. Click handling comes in as Action values that the
 * buttons store and call, so this code knows nothing of downloads or navigation. Column grids and
 * responsive rows rearrange the parts as the width changes. Each call builds a new widget tree,
 * which the caller takes over.
 */
#include "app/features/landing/landing_sections.h"

#include "app/features/landing/landing_parts.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/column_grid_layout.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/reading_page_parts.h"
#include "app/widgets/responsive_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app::landing {

using theme::ButtonStyle;
using theme::Surface;
using theme::TextRole;
using theme::Tone;

namespace {

// Limit that band() puts on the content of each strip. The strip itself still runs across the
// whole page, so its colour reaches both edges on a wide screen.
constexpr int contentWidth = 1240;

// The entries become cards in this order. Texts are plain char literals with characters outside
// ASCII, such as the dash in "Basic 2–9", so they have to go through page_parts::utf8 before a
// label gets them. The icon is given by name, not as an image.
constexpr page_parts::IconText features[] = {
    {"dashboard", "Dashboard & academic week",
     "See the school’s key daily information, current academic week and operational summaries at "
     "a glance."},
    {"how_to_reg", "Admissions",
     "Track applicants through submitted, review, waitlist, rejection and admission workflows."},
    {"people", "Students & enrolment",
     "Manage student records, photos, class enrolment and academic-year placement."},
    {"groups", "Staff & HR",
     "Manage staff profiles, attendance, leave, employment information and teacher records."},
    {"class", "Classes & subjects",
     "Organize Basic 2–9 classes, academic structure and school subject mappings."},
    {"badge", "Teacher assignments",
     "Assign teachers to multiple classes and subjects with role-aware workspaces."},
    {"checklist", "Attendance",
     "Capture student and staff attendance and connect records to reporting."},
    {"edit_note", "Assessments & marks",
     "Run the 30-point Class Score and 70-point Exam workflow across three terms."},
    {"insert_chart", "Results & analytics",
     "Review totals, grades, performance, finalization and school-level insights."},
    {"description", "Report cards",
     "Generate consistent printable student report cards from approved results."},
    {"quiz", "Exams & question bank",
     "Prepare examination papers, select questions and build printable assessments."},
    {"auto_awesome", "Velmora AI",
     "Generate question ideas and support teacher workflows with human review."},
    {"campaign", "Communications",
     "Share announcements and notifications with the right school users."},
    {"family_restroom", "Guardian portal",
     "Give linked families controlled access to permitted learner information and results."},
    {"payments", "Fees & statements",
     "Support school fee records and printable student financial statements."},
    {"account_balance_wallet", "Payroll",
     "Support staff payroll administration and payroll document generation."},
    {"local_library", "Library", "Manage school library records and day-to-day library workflows."},
    {"settings", "School branding & settings",
     "Manage school identity, logo, academic configuration and operational settings."},
    {"support_agent", "Support & Ask Velmora",
     "Create support tickets and access Velmora’s in-app assistance workflow."},
    {"shield", "Security & role access",
     "Use school-scoped and role-aware access controls for admins, teachers and families."},
};

// Holds pointers only, so both must point to text that outlives the entry; string literals do.
struct Question {
    const char* question;
    const char* answer;
};

// Shown from top to bottom in this order. The Windows answer names the release literally and does
// not follow releaseName().
constexpr Question questions[] = {
    {"Can teachers use Velmora on their own accounts?",
     "Yes. Teachers can sign in with their own accounts and work from the classes and subjects "
     "assigned to them."},
    {"Does Velmora support school assessments?",
     "Yes. The current workflow supports a Class Score plus End-of-Term Examination structure, "
     "with results and report cards."},
    {"Can I use Velmora on Windows?",
     "Yes. Velmora v1.0 has a Windows desktop package in addition to the web application."},
    {"Can parents or guardians see results?",
     "Velmora includes controlled portal access so linked families can view information that the "
     "school permits."},
    {"Is there a user guide?",
     "Yes. The public User Manual is available from the navigation and Help area."},
};

// A widget kept at its own width at the left of the space it is given.
QWidget* leftAligned(QWidget* widget) {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(widget);
    // The empty stretch takes the rest of the width. Without it the row would give all its width
    // to the widget, if its size policy allowed that.
    row->addStretch(1);
    return holder;
}

// Wraps a finished grid in a widget, because sections accept widgets and not layouts. Callers fill
// the grid first; until then it has no parent widget, and setLayout is what makes the holder the
// parent of everything already in it.
QWidget* gridOf(ColumnGridLayout* layout) {
    auto* holder = new QWidget;
    holder->setLayout(layout);
    return holder;
}

// Widgets in a grid whose columns follow its width; each keeps its own width.
QWidget* chips(const QList<QWidget*>& parts, int spacing, ColumnGridLayout::Columns columns) {
    // The column rule arrives by value and is moved on, since nothing here needs it afterwards.
    auto* layout = new ColumnGridLayout(std::move(columns), spacing);
    // Each part gets its own holder, so the grid sizes the holder to the cell and the chip inside
    // stays as wide as its text.
    for (QWidget* part : parts)
        layout->addWidget(leftAligned(part));
    return gridOf(layout);
}

// Centres the text inside the label, not the label inside its row. For a label narrower than the
// row, narrowed() does the second part.
QLabel* centredLabel(const QString& value, TextRole role, Tone tone) {
    QLabel* label = theme::label(value, role, tone);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

// A label at most maxWidth wide in the middle of its row, centred by stretches: aligned by its
// layout instead, it would be drawn at its preferred width but given the height of its lines at
// the row's width, and lose its last lines.
QWidget* narrowed(QLabel* label, int maxWidth) {
    // Called with 780 for titles and 720 for subtitles, so long headings break into lines before
    // they span the whole band.
    return page_parts::centred(label, maxWidth);
}

// The standard section: a white band with the label, the title, the subtitle and the content.
QWidget* section(const QString& label, const QString& title, const QString& subtitle,
                 QWidget* content) {
    auto* inner = new QWidget;
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    // Spacing is switched off so that the explicit gaps below are the only ones: 12 under the
    // label, 14 under the title and 40 before the content. Any other value would be added to each
    // of them.
    layout->setSpacing(0);
    layout->addWidget(centredLabel(label, TextRole::SectionLabel, Tone::Accent));
    layout->addSpacing(12);
    layout->addWidget(narrowed(centredLabel(title, TextRole::SectionTitle, Tone::Navy), 780));
    layout->addSpacing(14);
    QLabel* sub = centredLabel(subtitle, TextRole::Lead, Tone::Secondary);
    // Keeps the family and weight of the Lead role and replaces only its size, for section
    // subtitles alone; the Lead paragraphs of the download sections keep the size of the role.
    QFont font = sub->font();
    font.setPixelSize(16);
    sub->setFont(font);
    layout->addWidget(narrowed(sub, 720));
    layout->addSpacing(40);
    layout->addWidget(content);
    // No strip is passed, so band() creates the standard one. A section on another colour can't
    // use this function as it stands.
    return band(inner, QMargins(20, 76, 20, 76));
}

QWidget* eyebrowLine(const QString& icon, const QString& value) {
    return page_parts::eyebrow(icon, value);
}

// Makes a themed button with an icon and connects it to the action. The icon's tone is a separate
// argument, because a filled button needs a different one from a text button.
QPushButton* iconButton(const QString& label, const QString& icon, ButtonStyle style, Tone iconTone,
                        const Action& action) {
    QPushButton* button = theme::button(label, style);
    button->setIcon(theme::icon(icon, theme::toneColour(iconTone)));
    // The lambda keeps its own copy of the action, so the button works after the section builder
    // has returned. The button is also the context object, which ends the connection when it is
    // destroyed. The checked flag that clicked carries is dropped, as the action takes no
    // argument.
    QObject::connect(button, &QPushButton::clicked, button, [action] { action(); });
    return button;
}

// The text column of a download section.
QWidget* downloadCopy(const QString& eyebrowIcon, const QString& eyebrow, const QString& headline,
                      const QString& paragraph, const QStringList& chipTexts, QPushButton* primary,
                      QPushButton* secondary, const QString& note, QLabel** headlineOut) {
    // Stacks eyebrow, headline, paragraph, chips, buttons and note, and takes over both buttons by
    // placing them in its layout. The headline label is also handed back through headlineOut,
    // which must not be null, because downloadRow changes its font later.
    auto* copy = new QWidget;
    auto* layout = new QVBoxLayout(copy);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // Aligned left so that the eyebrow keeps its own width instead of being offered the whole
    // column.
    layout->addWidget(eyebrowLine(eyebrowIcon, eyebrow), 0, Qt::AlignLeft);
    QLabel* title = theme::label(headline, TextRole::SectionTitle, Tone::Navy);
    *headlineOut = title;
    layout->addWidget(title);
    layout->addWidget(theme::label(paragraph, TextRole::Lead, Tone::Secondary));
    QList<QWidget*> parts;
    for (const QString& chip : chipTexts)
        parts.append(checkChip(chip));
    // Chips and buttons stand in separate flows, so each group breaks onto new lines on its own in
    // a narrow column and the buttons never share a line with the chips.
    layout->addWidget(wrapping(parts, 10));
    layout->addWidget(wrapping({primary, secondary}, 10));
    layout->addWidget(theme::label(note, TextRole::BodySmall, Tone::Secondary));
    // When the illustration beside it is higher, the surplus height collects here and the text
    // stays at the top.
    layout->addStretch(1);
    return copy;
}

// Two halves side by side from 850 pixels, stacked below; stacked headlines are smaller.
QWidget* downloadRow(QWidget* first, QWidget* second, QLabel* headline) {
    // The order of the two parts matters twice: the first one stands on the left when side by side
    // and on top when stacked. Equal stretch factors of 1 make the halves share the width evenly.
    auto* row = new ResponsiveRow(850, 40);
    row->addPart(first, 1);
    row->addPart(second, 1);
    // The headline is 36 pixels beside the illustration and 28 when stacked. The lambda holds a
    // bare pointer, so the headline has to live as long as the row; it does because it sits inside
    // one of the two parts.
    row->onArrangementChanged([headline](bool sideBySide) {
        QFont font = headline->font();
        font.setPixelSize(sideBySide ? 36 : 28);
        headline->setFont(font);
    });
    return row;
}

// The question of an FAQ entry: a text button whose words wrap onto more lines where the width
// runs out (a push button's own text keeps to one line). Checked while its answer shows.
QPushButton* faqQuestion(const QString& text) {
    // The button's own text stays empty, because the labels laid out on top of it show the words.
    // Setting a text as well would draw it behind them.
    QPushButton* question = theme::button(QString(), ButtonStyle::Text);
    question->setCheckable(true);
    // With an empty button text, a screen reader would have no name to announce for this control.
    question->setAccessibleName(text);
    // As high as its wrapped words need.
    question->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Turns the open state into the arrow's pixmap. It is used for the first picture and again on
    // each toggle, so both pick the icon by the same rule.
    const auto chevron = [](bool open) {
        return theme::icon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                           theme::toneColour(Tone::Accent))
            .pixmap(18, 18);
    };
    auto* face = new QHBoxLayout(question);
    face->setContentsMargins(14, 8, 14, 8);
    face->setSpacing(6);
    auto* icon = new QLabel;
    // Starts with the arrow for closed, which matches a checkable button's unchecked start;
    // toggled is not sent for that first state.
    icon->setPixmap(chevron(false));
    // With a question of several lines the arrow stays beside the first line instead of moving to
    // the middle.
    face->addWidget(icon, 0, Qt::AlignTop);
    QLabel* words = theme::label(text, TextRole::Body, Tone::Accent);
    QFont font = words->font();
    font.setWeight(QFont::DemiBold);
    words->setFont(font);
    // Gives the words all the width beside the arrow. The label should stay free of text
    // selection, since a selectable label would take the mouse press that the button needs.
    face->addWidget(words, 1);
    // Reacts to toggled and not to clicked, so the arrow also follows a change made by setChecked
    // in code. The icon label is the context object, so the connection ends with it.
    QObject::connect(question, &QPushButton::toggled, icon,
                     [icon, chevron](bool open) { icon->setPixmap(chevron(open)); });
    return question;
}

// Joins a question to its answer in one card. No button group ties the entries together, so
// opening one leaves the others as they are.
QWidget* faqEntry(const Question& entry) {
    auto* box = page_parts::styled(new QWidget, Surface::OutlinedCard);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 6, 18, 12);
    layout->setSpacing(4);
    QPushButton* question = faqQuestion(page_parts::utf8(entry.question));
    QLabel* answer = theme::label(page_parts::utf8(entry.answer), TextRole::Body, Tone::Secondary);
    // Adds 12 pixels on the left inside the label, which sets the answer in from the card's margin
    // while its wrapping still follows the card's width.
    answer->setContentsMargins(12, 0, 0, 0);
    // Must match the unchecked button. An explicit hide also lasts when the page is shown, whereas
    // a child that was merely not shown yet would appear with its parent.
    answer->hide();
    // The button's checked state is passed straight to setVisible, so the answer's visibility
    // needs no flag of its own. A hidden answer takes no room in the layout, and the card shrinks
    // to the question.
    QObject::connect(question, &QPushButton::toggled, answer, &QWidget::setVisible);
    layout->addWidget(question);
    layout->addWidget(answer);
    return box;
}

} // namespace

// Lays content in the middle of a strip, with the given margins and at most contentWidth wide. A
// caller that wants another colour passes a styled widget as into; it must not have a layout yet,
// because Qt refuses to install a second one. The returned strip is that same widget, or a new one
// with the standard surface.
QWidget* band(QWidget* content, const QMargins& margins, QWidget* into) {
    QWidget* strip = into ? into : page_parts::styled(new QWidget, Surface::Band);
    auto* layout = new QVBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_parts::centred(content, contentWidth, margins));
    return strip;
}

// Puts the parts in a row that continues on further lines when the width runs out, and returns the
// widget that holds them. The spacing is given once for the whole flow, and centred is passed to
// the layout for callers such as finalCta whose text is centred too.
QWidget* wrapping(const QList<QWidget*>& parts, int spacing, bool centred) {
    auto* holder = new QWidget;
    auto* layout = new FlowLayout(holder, spacing);
    layout->setCentred(centred);
    for (QWidget* part : parts)
        layout->addWidget(part);
    return holder;
}

// Shows four short figures on a navy strip, without the headings that section() would add.
QWidget* proofStrip() {
    // Four columns from 700 pixels and two below, so the figures form one row or two full rows and
    // none is left alone on a line. The function after it separates only these two cases and needs
    // another branch if a threshold is added.
    auto* figures = new ColumnGridLayout(ColumnGridLayout::thresholds({{700, 4}}, 2), 20,
                                         [](int columns) { return columns == 4 ? 2.9 : 2.2; });
    const std::pair<const char*, const char*> items[] = {{"3", "academic terms"},
                                                         {"30 + 70", "assessment model"},
                                                         {"Basic 2–9", "initial coverage"},
                                                         {"1 platform", "school workflow"}};
    // The pairs are char pointers for the same reason as the feature texts: "Basic 2–9" contains a
    // dash outside ASCII and is converted by page_parts::utf8 below.
    for (const auto& [value, label] : items) {
        auto* figure = new QWidget;
        auto* layout = new QVBoxLayout(figure);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        // This stretch and the one after the labels have equal weight, so value and caption stay
        // together in the middle of a cell that is higher than they are.
        layout->addStretch(1);
        layout->addWidget(centredLabel(page_parts::utf8(value), TextRole::Headline, Tone::OnDark));
        layout->addWidget(
            centredLabel(page_parts::utf8(label), TextRole::BodySmall, Tone::OnNavyMuted));
        layout->addStretch(1);
        figures->addWidget(figure);
    }
    return band(gridOf(figures), QMargins(20, 28, 20, 28),
                page_parts::styled(new QWidget, Surface::NavyBand));
}

// Lays out the feature table as cards. Its 20 entries fill five rows of four, ten rows of two or
// twenty single rows, so adding one entry leaves the last row short in the wider arrangements.
QWidget* featuresSection() {
    auto* grid = new ColumnGridLayout(ColumnGridLayout::thresholds({{1080, 4}, {660, 2}}), 16,
                                      [](int columns) {
                                          // One branch for each column count the thresholds can
                                          // give: 2.25 for a single column, 1.45 for two and 1.0
                                          // for four. A three-column step would silently use the
                                          // last value.
                                          return columns == 1 ? 2.25 : columns == 2 ? 1.45 : 1.0;
                                      });
    for (const page_parts::IconText& feature : features)
        grid->addWidget(featureCard(page_parts::utf8(feature.icon), page_parts::utf8(feature.title),
                                    page_parts::utf8(feature.text)));
    return section(QStringLiteral("COMPLETE SCHOOL WORKSPACE"),
                   QStringLiteral("The core tools your school needs, connected in one platform."),
                   QStringLiteral("From admissions and staffing to assessments, reports, finance, "
                                  "family access and support, Velmora keeps the school workflow "
                                  "together."),
                   gridOf(grid));
}

// Builds the text column with its two buttons and sets it beside the window illustration. The
// first action belongs to the filled download button, the second to the plain text button.
QWidget* windowsSection(Action download, Action readGuide) {
    QLabel* headline = nullptr;
    // A statement of its own because it fills headline. If this call stood inside the downloadRow
    // arguments below, C++ would not fix which argument is evaluated first, and the row could
    // receive a null headline.
    QWidget* copy = downloadCopy(
        QStringLiteral("laptop"), QStringLiteral("VELMORA FOR WINDOWS"),
        QStringLiteral("Your school workspace, now on Windows."),
        QStringLiteral("Use Velmora from a Windows computer with the same school data and the same "
                       "secure hosted-backend experience. It suits school offices, staff rooms "
                       "and dedicated administration computers."),
        {QStringLiteral("Windows 10/11"), releaseName(), QStringLiteral("Portable ZIP")},
        iconButton(QStringLiteral("Download for Windows"), QStringLiteral("download"),
                   ButtonStyle::Filled, Tone::OnAccent, download),
        iconButton(QStringLiteral("Read setup guide"), QStringLiteral("menu_book"),
                   ButtonStyle::Text, Tone::Accent, readGuide),
        QStringLiteral("Download the complete ZIP package. Keep the application together with its "
                       "DLL files and data folder."),
        &headline);
    // The text comes first, so it is on the left when wide and above the illustration when
    // stacked. The pale strip sets this section apart from those on the standard one.
    return band(downloadRow(copy, windowsVisual(), headline), QMargins(20, 76, 20, 76),
                page_parts::styled(new QWidget, Surface::PaleBand));
}

// Follows the same steps as windowsSection, including the separate statement that sets headline
// before the row uses it.
QWidget* androidSection(Action download, Action readManual) {
    QLabel* headline = nullptr;
    QWidget* copy = downloadCopy(
        QStringLiteral("android"), QStringLiteral("VELMORA FOR ANDROID"),
        QStringLiteral("Velmora in the hands of your school team."),
        QStringLiteral("Install the Android version for teachers and school users who need access "
                       "from a phone. It connects to the same Velmora school data and role-based "
                       "experience."),
        {QStringLiteral("Android APK"), releaseName(), QStringLiteral("Mobile ready")},
        iconButton(QStringLiteral("Download Android APK"), QStringLiteral("download"),
                   ButtonStyle::Filled, Tone::OnAccent, download),
        iconButton(QStringLiteral("Read user manual"), QStringLiteral("menu_book"),
                   ButtonStyle::Text, Tone::Accent, readManual),
        QStringLiteral("The APK is for direct Android installation. The AAB is reserved for Google "
                       "Play publishing and is not offered as a direct download."),
        &headline);
    // Here the card comes first, so wide pages show it on the left, the mirror image of the
    // Windows section, and narrow pages show it above the text and its download button.
    return band(downloadRow(androidCard(), copy, headline), QMargins(20, 76, 20, 76));
}

// Shows the three steps side by side when there is room and below each other otherwise, with 800
// as the row's switching width. The numbers are part of the texts, so a reordered step needs its
// number changed as well.
QWidget* workflowSection() {
    auto* row = new ResponsiveRow(800, 16);
    row->addPart(stepCard(QStringLiteral("01"), QStringLiteral("Set up your school"),
                          QStringLiteral("Classes, subjects, staff and students.")));
    row->addPart(stepCard(QStringLiteral("02"), QStringLiteral("Teach and assess"),
                          QStringLiteral("Assignments, attendance, class scores and exams.")));
    row->addPart(stepCard(QStringLiteral("03"), QStringLiteral("Review and report"),
                          QStringLiteral("Results, finalization, analytics and report cards.")));
    return section(QStringLiteral("SIMPLE BY DESIGN"),
                   QStringLiteral("From setup to report cards in a clear flow."),
                   QStringLiteral("Velmora follows the way schools actually work, so teams can "
                                  "adopt it without fighting the software."),
                   row);
}

// Builds its headings itself, because section() fixes a navy title on the standard strip and
// expects a subtitle. This section stands on navy, uses gold and light tones and has no subtitle.
QWidget* rolesSection() {
    auto* inner = new QWidget;
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(
        centredLabel(QStringLiteral("DESIGNED AROUND PEOPLE"), TextRole::SectionLabel, Tone::Gold));
    layout->addWidget(
        narrowed(centredLabel(QStringLiteral("One platform. Different views. The right access."),
                              TextRole::SectionTitle, Tone::OnDark),
                 780));
    // Comes on top of the layout's own spacing of 14, so the gap between title and cards is 14 +
    // 26 = 40 pixels, the same as the gap before the content in section().
    layout->addSpacing(26);
    // The switching width is 780 here and 800 in workflowSection, so between the two widths the
    // roles stand side by side while the steps are still stacked.
    auto* row = new ResponsiveRow(780, 16);
    row->addPart(
        roleCard(QStringLiteral("admin_panel_settings"), QStringLiteral("School Admin"),
                 QStringLiteral("Coordinate people, academics, reports and school operations.")));
    row->addPart(roleCard(
        QStringLiteral("co_present"), QStringLiteral("Teacher"),
        QStringLiteral("See assigned classes and subjects, enter marks and manage daily work.")));
    row->addPart(roleCard(
        QStringLiteral("family_restroom"), QStringLiteral("Family"),
        QStringLiteral("Access permitted learner information and published results securely.")));
    layout->addWidget(row);
    return band(inner, QMargins(20, 76, 20, 76),
                page_parts::styled(new QWidget, Surface::NavyBand));
}

// Places four chips on a gradient panel, which then serves as the content of a standard section.
QWidget* aiSection() {
    auto* panel = page_parts::styled(new QWidget, Surface::SoftGradient);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(28, 28, 28, 28);
    // Goes through chips() and not straight into a grid, so each chip keeps its own width at the
    // left of its cell. The grid has four columns from 760 pixels, two from 400 and one below, and
    // four chips fill every row in all three cases.
    layout->addWidget(chips({checkChip(QStringLiteral("Question generation")),
                             checkChip(QStringLiteral("Question bank")),
                             checkChip(QStringLiteral("Teacher review")),
                             checkChip(QStringLiteral("Printable exams"))},
                            12, ColumnGridLayout::thresholds({{760, 4}, {400, 2}})));
    return section(QStringLiteral("VELMORA AI"),
                   QStringLiteral("Useful AI, kept inside the teacher workflow."),
                   QStringLiteral("Generate question ideas faster while keeping teachers "
                                  "responsible for reviewing and approving what is used."),
                   panel);
}

// Shows four pills in a grid under the standard headings. As in aiSection, four, two or one column
// divide them without a remainder, but the steps lie higher, at 900 and 480, for pills with larger
// icons and margins.
QWidget* securitySection() {
    auto* pills = new ColumnGridLayout(ColumnGridLayout::thresholds({{900, 4}, {480, 2}}), 14);
    pills->addWidget(
        securityPill(QStringLiteral("verified_user"), QStringLiteral("Role-aware access")));
    pills->addWidget(securityPill(QStringLiteral("lock"), QStringLiteral("Secure authentication")));
    pills->addWidget(securityPill(QStringLiteral("shield"), QStringLiteral("School-scoped data")));
    pills->addWidget(securityPill(QStringLiteral("cloud"), QStringLiteral("Cloud-backed records")));
    return section(QStringLiteral("SECURITY & CONTROL"),
                   QStringLiteral("School data should stay school data."),
                   QStringLiteral("Velmora uses role-aware access and school-scoped workflows so "
                                  "users see only what they are permitted to use."),
                   gridOf(pills));
}

// Stacks one card for each entry of the questions table. The cards lie in a plain vertical layout,
// so opening an answer pushes the following ones down instead of covering them.
QWidget* faqSection() {
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (const Question& entry : questions)
        layout->addWidget(faqEntry(entry));
    return section(QStringLiteral("FAQ"), QStringLiteral("Questions schools usually ask first."),
                   QStringLiteral("A quick guide before you get started."), list);
}

// Closes the page with three ways onward. The actions are given in the order of the buttons:
// create an account, Windows, Android.
QWidget* finalCta(Action createAccount, Action windows, Action android) {
    auto* panel = page_parts::styled(new QWidget, Surface::Hero);
    panel->setMaximumWidth(1200);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(32, 40, 32, 40);
    layout->setSpacing(14);
    layout->addWidget(centredLabel(QStringLiteral("Ready to bring your school workflow together?"),
                                   TextRole::Headline, Tone::OnHero));
    layout->addWidget(centredLabel(QStringLiteral("Use Velmora on the web, Windows or Android."),
                                   TextRole::Lead, Tone::OnHeroMuted));
    // This button has no icon, so it is made and connected directly; the connection follows the
    // same pattern as iconButton, with a copied action and the button as context.
    QPushButton* create =
        theme::button(QStringLiteral("Create school account"), ButtonStyle::Light);
    QObject::connect(create, &QPushButton::clicked, create, [createAccount] { createAccount(); });
    // The last argument centres the buttons to match the centred lines above. They share one flow,
    // so on a narrow page they break onto further lines in the order given here.
    layout->addWidget(wrapping({create,
                                iconButton(QStringLiteral("Windows"), QStringLiteral("laptop"),
                                           ButtonStyle::OutlinedOnHero, Tone::OnHero, windows),
                                iconButton(QStringLiteral("Android"), QStringLiteral("android"),
                                           ButtonStyle::OutlinedOnHero, Tone::OnHero, android)},
                               10, true));
    // The top margin is 40 instead of the 76 that the other sections use, while the bottom keeps
    // 76.
    return band(panel, QMargins(20, 40, 20, 76));
}

} // namespace velmora::app::landing
