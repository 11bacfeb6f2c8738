// Names shown as they are written, on every page of the route table, against the local backend:
// each route is opened as each role that may open it, in a school whose every name, title, note
// and message ends with markup and an entity ("<b>Bold</b> &amp; <img src=x> <a href=x>link</a>"),
// and everything the page offers is walked: each tab, every button and menu entry and each tab of
// what they open. At every place and after every step:
// - no label in the window (a dialog's, a snack bar's, a tooltip's) draws its text as markup;
// - no button, check box, tab or menu entry takes an "&" of its text for a shortcut's mark;
// - every tooltip that holds markup characters is shown as it is written;
// and the school's names are seen as written. Every document the walk prints or saves (PDF, XLSX,
// CSV) that holds a name holds its markup as written.
#include "app/core/routing/paths.h"
#include "app/routes.h"
#include "app/shell/app_shell.h"
#include "app/widgets/import_file.h"
#include "app/widgets/page/workspace_page.h"
#include "app/widgets/photo_source.h"
#include "app/widgets/support_sheet_parts.h"
#include "app/widgets/support_ticket_detail_sheet.h"
#include "app/widgets/velmora_support_sheet.h"
#include "platform/documents/document_presenter.h"
#include "platform/documents/pdf_document.h"
#include "platform/documents/xlsx_reader.h"
#include "platform/host/plugin_registry.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/image_picker.h"
#include "tests/support/drawn_as_written.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/markup_school.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/pdf_text.h"
#include "tests/support/place_walk.h"
#include "tests/support/portal_school.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QBuffer>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <ostream>

namespace velmora::test {
namespace {

using app::AppRoute;
using app::RouteAccess;

// One route opened by one role.
struct Visit {
    QString role; // "admin", "teacher", "parent" (a portal account), or "visitor" (signed out)
    QString path;
};

void PrintTo(const Visit& visit, std::ostream* out) {
    *out << visit.role.toStdString() << " on " << visit.path.toStdString();
}

std::vector<Visit> everyVisit() {
    std::vector<Visit> visits;
    for (const AppRoute& route : app::appRoutes()) {
        const QString path(route.path);
        switch (route.access) {
        case RouteAccess::Public:
            visits.push_back({QStringLiteral("visitor"), path});
            break;
        case RouteAccess::AllStaff:
        case RouteAccess::SchoolStaff:
            visits.push_back({QStringLiteral("admin"), path});
            visits.push_back({QStringLiteral("teacher"), path});
            break;
        case RouteAccess::Administration:
        case RouteAccess::SchoolAdmin:
            visits.push_back({QStringLiteral("admin"), path});
            break;
        case RouteAccess::SignedIn:
            if (path == app::paths::portal)
                visits.push_back({QStringLiteral("parent"), path});
            break;
        case RouteAccess::Everyone:
            break;
        }
    }
    return visits;
}

std::string nameOf(const ::testing::TestParamInfo<Visit>& info) {
    QString name = info.param.role + info.param.path;
    for (QChar& character : name) {
        if (!character.isLetterOrNumber())
            character = QLatin1Char('_');
    }
    return name.toStdString();
}

// The printing facility, keeping the text of every document it is handed: a PDF as pdftotext
// reads it, a workbook's cells, a CSV file's characters.
class KeptDocuments : public documents::DocumentPresenter {
public:
    KeptDocuments() {
        platform::PluginRegistry::instance().registerPlugin(
            QString::fromLatin1(platform::plugin_names::printing), this);
    }
    ~KeptDocuments() override {
        platform::PluginRegistry::instance().unregisterPlugin(
            QString::fromLatin1(platform::plugin_names::printing));
    }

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

class NamesAsText : public ::testing::TestWithParam<Visit> {
protected:
    void SetUp() override {
        app::setPhotoSource(&m_pictures);
        app::setImportFileDialogs(&m_files);
        if (GetParam().role == QLatin1String("parent")) {
            m_portal =
                std::make_unique<PortalSchool>(PortalSchool::create(QStringLiteral("Hill School")));
            markUpNamesOf(m_portal->school.id);
        } else if (GetParam().role != QLatin1String("visitor")) {
            m_school = std::make_unique<MarkupSchool>(MarkupSchool::create());
        }
        ASSERT_NO_FATAL_FAILURE(openPage());
    }

    void TearDown() override {
        app::setPhotoSource(nullptr);
        app::setImportFileDialogs(nullptr);
    }

    void openPage() {
        const Visit& visit = GetParam();
        QString location = visit.path;
        if (m_school)
            window.signInAs(visit.role == QLatin1String("admin") ? m_school->school.school.admin
                                                                 : m_school->school.teacher);
        if (m_portal) {
            window.signInAs(m_portal->parent);
            location += QStringLiteral("?school=") + m_portal->school.code;
        }
        ASSERT_EQ(window.open(location), visit.path);
        settle();
        chooseWhereNothingIsChosen();
    }

    // Picks, as a user would to see what a page holds, the first entry of each drop-down on it
    // that shows no choice yet (an election, a class), and then of those the choice shows.
    void chooseWhereNothingIsChosen() {
        for (int round = 0; round < 4; ++round) {
            bool chose = false;
            for (QComboBox* box : window.page()->findChildren<QComboBox*>()) {
                if (!box->isVisible() || !box->isEnabled() || !box->currentText().isEmpty())
                    continue;
                for (int index = 0; index < box->count(); ++index) {
                    if (box->itemText(index).isEmpty())
                        continue;
                    box->setCurrentIndex(index);
                    emit box->activated(index);
                    chose = true;
                    break;
                }
                if (chose)
                    break;
            }
            if (!chose)
                return;
            settle();
        }
    }

    // Waits until nothing more goes to the backend and nothing shows that it still reads.
    void settle() {
        QElapsedTimer calm;
        calm.start();
        qsizetype seen = network.requests().size();
        waitUntil(
            [&] {
                if (network.requests().size() != seen || network.unanswered() > 0 || loading() ||
                    showsBusyBar()) {
                    seen = network.requests().size();
                    calm.restart();
                }
                return calm.elapsed() >= 150;
            },
            std::chrono::seconds(20));
    }

    bool showsBusyBar() const {
        for (const QProgressBar* bar : window.window.findChildren<QProgressBar*>()) {
            if (bar->isVisible() && bar->minimum() == bar->maximum())
                return true;
        }
        return false;
    }

    bool loading() const {
        const app::AppShell* shell = window.shell();
        if (shell && shell->isLoading())
            return true;
        QWidget* shown = window.page();
        auto* page = qobject_cast<app::WorkspacePage*>(shown);
        if (!page && shown)
            page = shown->findChild<app::WorkspacePage*>();
        return page && page->isLoading();
    }

    // What the window shows now, as written.
    void look(const std::string& where) {
        SCOPED_TRACE(where);
        QWidget* shown = &window.window;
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
        look("the support sheet");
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
        ASSERT_TRUE(waitUntil(
            [&] { return window.window.findChild<app::SupportTicketDetailSheet*>() != nullptr; }));
        ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("It says the file is busy.")));
        settle();
        look("a ticket opened from the support sheet");
    }

    ForwardingProxy network;
    AppWindow window{1366, 900, network.url()};
    KeptDocuments documents;
    int namesSeen = 0;

private:
    ui::ScriptedImagePicker m_pictures;
    ui::ScriptedFileDialogs m_files;
    std::unique_ptr<MarkupSchool> m_school;
    std::unique_ptr<PortalSchool> m_portal;
};

TEST_P(NamesAsText, EveryPageAndDialogShowsNamesAsWritten) {
    PlaceWalk walk(window, GetParam().path,
                   {[this] { openPage(); }, [this] { settle(); },
                    [this](const std::string& where) { look(where); }});
    ASSERT_NO_FATAL_FAILURE(walk.walk());
    RecordProperty("places", walk.places());
    RecordProperty("steps", walk.steps());
    RecordProperty("opened", walk.opened());
    RecordProperty("documents", int(documents.kept.size()));
    RecordProperty("names seen", namesSeen);
    if (GetParam().path == app::paths::dashboard)
        ASSERT_NO_FATAL_FAILURE(lookAtTheSupportSheet());
    if (GetParam().role != QLatin1String("visitor"))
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

} // namespace
} // namespace velmora::test
