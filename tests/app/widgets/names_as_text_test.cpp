// Names shown as they are written, on every page of the route table, against the local backend:
// each route is opened as each role that may open it, as the hurried user's width walk opens it,
// in its school with every name, title, note and message ending with markup and an entity
// ("<b>Bold</b> &amp; <img src=x> <a href=x>link</a>"), and everything the page offers is walked:
// each tab, every button and menu entry and each tab of what they open. At every place and after
// every step:
// - no label in the window (a dialog's, a snack bar's, a tooltip's) draws its text as markup;
// - no button, check box, tab or menu entry takes an "&" of its text for a shortcut's mark;
// - every tooltip that holds markup characters is shown as it is written;
// and the school's names are seen as written. Every document the walk prints or saves (PDF, XLSX,
// CSV) that holds a name holds its markup as written.
#include "app/widgets/support_sheet_parts.h"
#include "platform/documents/pdf_document.h"
#include "platform/documents/xlsx_reader.h"
#include "tests/app/widgets/hurried_widths.h"
#include "tests/support/drawn_as_written.h"
#include "tests/support/markup_school.h"
#include "tests/support/pdf_text.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

namespace velmora::test {
namespace {

// The printing facility, keeping the text of every document it is handed: a PDF as pdftotext
// reads it, a workbook's cells, a CSV file's characters.
class KeptDocuments : public documents::DocumentPresenter {
public:
    // Each document's name and text.
    QList<std::pair<QString, QString>> kept;

    QCoro::Task<bool> print(documents::PdfDocument document, QString name, QWidget*) override {
        keepPdf(name, document.toPdf());
        co_return true;
    }
    QCoro::Task<bool> printOnChosenFormat(QString name, LayoutRequest layout, QWidget*) override {
        const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
        keepPdf(name, layout(a4).toPdf());
        co_return true;
    }
    QCoro::Task<void> preview(documents::PdfDocument document, QWidget*) override {
        keepPdf(QStringLiteral("preview"), document.toPdf());
        co_return;
    }
    QCoro::Task<bool> save(QByteArray bytes, QString name, QWidget*) override {
        if (name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            keepPdf(name, bytes);
        else if (name.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
            kept.append({name, cellsOf(bytes)});
        else
            kept.append({name, QString::fromUtf8(bytes)});
        co_return true;
    }
    QCoro::Task<bool> saveTitled(QByteArray bytes, QString name, QString, QWidget*) override {
        co_return co_await save(bytes, name, nullptr);
    }
    QCoro::Task<bool> printPages(QString name, QString, PagePainter paint, QWidget*) override {
        QByteArray pdf;
        {
            QBuffer output(&pdf);
            output.open(QIODevice::WriteOnly);
            QPdfWriter writer(&output);
            paint(writer);
        }
        keepPdf(name, pdf);
        co_return true;
    }

private:
    void keepPdf(const QString& name, const QByteArray& pdf) {
        const QString path = m_folder.filePath(QStringLiteral("kept.pdf"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(pdf);
        file.close();
        kept.append({name, pdfText(path)});
    }

    static QString cellsOf(const QByteArray& workbook) {
        QStringList cells;
        for (const documents::XlsxSheet& sheet :
             documents::XlsxReader::read(workbook, {quint64(64) << 20})) {
            for (const documents::XlsxSheet::Entry& entry : sheet.entries())
                cells.append(entry.cell.value.toString());
        }
        return cells.join(QLatin1Char('\n'));
    }

    QTemporaryDir m_folder;
};

// The hurried user's width walk on the window as it opens, in its school with every name marked
// up, looking at how names are drawn where that walk looks at how much room they get.
class NamesAsText : public HurriedUserAtEveryWidth {
protected:
    NamesAsText() { longLists = false; }

    void furnishMore() override {
        if (const DashboardSchool* made = school())
            markUpEveryName(*made);
        if (const PortalSchool* made = portal())
            markUpNamesOf(made->school.id);
    }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(HurriedUserAtEveryWidth::SetUp());
        // In place of the system's print and save dialogs.
        platform::PluginRegistry::instance().registerPlugin(
            QString::fromLatin1(platform::plugin_names::printing), &documents);
        chooseWhereNothingIsChosen();
    }

    void pageOpenedAnew() override {
        chooseWhereNothingIsChosen();
        findTheSchoolInTheConsole();
    }

    // The operator's console lists every school of the platform: the operator looks for this
    // one by its code, as for any school a caller names.
    void findTheSchoolInTheConsole() {
        if (GetParam().role != QLatin1String("operator") || !school())
            return;
        for (QLineEdit* field : window.page()->findChildren<QLineEdit*>()) {
            if (field->isVisible() &&
                field->placeholderText() == QLatin1String("Search schools…")) {
                field->setText(school()->school.code);
                settle();
            }
        }
    }

    qsizetype documentsHandedOn() const override { return documents.kept.size(); }

    // Picks, as a user would to see what a page holds, the first entry of each drop-down on it
    // that shows no choice yet (an election), and then of those the choice shows.
    void chooseWhereNothingIsChosen() {
        for (int round = 0; round < 4; ++round) {
            bool chose = false;
            for (QComboBox* box : window.page()->findChildren<QComboBox*>()) {
                if (!box->isVisible() || !box->isEnabled() || !box->currentText().isEmpty())
                    continue;
                for (int index = 0; index < box->count() && !chose; ++index) {
                    if (box->itemText(index).isEmpty())
                        continue;
                    box->setCurrentIndex(index);
                    emit box->activated(index);
                    chose = true;
                }
                if (chose)
                    break;
            }
            if (!chose)
                return;
            settle();
        }
    }

    // What the window of root shows now, as written.
    void expectDrawnWhole(QWidget* root, const std::string& where) override {
        SCOPED_TRACE(where);
        QWidget* shown = root->window();
        EXPECT_EQ(labelsDrawnAsMarkup(shown).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(textsLosingAnAmpersand(shown).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(tooltipsDrawnAsMarkup(shown).join(QLatin1Char('\n')).toStdString(), "");
        if (showsText(shown, markupTail().trimmed()))
            ++namesSeen;
    }

    // Over the dashboard, the sheet the help button opens for support, and the administrator's
    // ticket opened from it: their subjects, descriptions and messages.
    void lookAtTheSupportSheet() {
        for (QToolButton* button : window.shell()->findChildren<QToolButton*>()) {
            if (button->isVisible() && button->toolTip() == QLatin1String("Help and support"))
                button->click();
        }
        auto* menu = window.shell()->findChild<QMenu*>(QStringLiteral("shellHelpMenu"));
        ASSERT_NE(menu, nullptr);
        menu->actions().at(1)->trigger();
        menu->close();
        app::VelmoraSupportSheet* sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            sheet = window.window.findChild<app::VelmoraSupportSheet*>();
            return sheet && sheet->isVisible() && !sheet->isLoading();
        }));
        settle();
        expectDrawnWhole(sheet, "the support sheet");
        // The administrator's own ticket.
        if (GetParam().role != QLatin1String("admin"))
            return;
        app::SupportTicketEntry* ticket = nullptr;
        for (app::SupportTicketEntry* entry : sheet->findChildren<app::SupportTicketEntry*>()) {
            if (entry->isVisible() && entry->accessibleName().contains(QLatin1String("Printer")))
                ticket = entry;
        }
        ASSERT_NE(ticket, nullptr);
        clickWidget(ticket);
        ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("It says the file is busy.")));
        settle();
        expectDrawnWhole(sheet, "a ticket opened from the support sheet");
    }

    KeptDocuments documents;
    int namesSeen = 0;
};

TEST_P(NamesAsText, EveryPageAndDialogShowsNamesAsWritten) {
    ASSERT_NO_FATAL_FAILURE(walkPlace({}));
    closeWhatOpened();
    if (GetParam().path == app::paths::dashboard)
        ASSERT_NO_FATAL_FAILURE(lookAtTheSupportSheet());
    RecordProperty("places", m_places);
    RecordProperty("steps", m_steps);
    RecordProperty("opened", m_opened);
    RecordProperty("documents", int(documents.kept.size()));
    RecordProperty("names seen", namesSeen);
    // The operator's pages but the console hold nothing of a school's.
    const bool holdsNames = GetParam().role == QLatin1String("operator")
                                ? GetParam().path == app::paths::dashboard
                                : GetParam().role != QLatin1String("visitor");
    if (holdsNames)
        EXPECT_GT(namesSeen, 0) << "the school's names were never in sight";
    // A name in a document, markup and all: the word of its bold tag with the tag, the entity and
    // the picture's tag beside it (a long cell may wrap between them).
    for (const auto& [name, text] : documents.kept) {
        if (!text.contains(QLatin1String("Bold")))
            continue;
        for (const char* written : {"<b>Bold</b>", "&amp;", "<img src=x>"})
            EXPECT_TRUE(text.contains(QLatin1String(written)))
                << name.toStdString() << " lost " << written << ":\n"
                << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, NamesAsText, ::testing::ValuesIn(everyVisit()), nameOf);
INSTANTIATE_TEST_SUITE_P(PlatformOperator, NamesAsText, ::testing::ValuesIn(everyOperatorVisit()),
                         nameOf);

} // namespace
} // namespace velmora::test
