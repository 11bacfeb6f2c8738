/*
 * Tests the helpers that take the application out to the desktop: opening links, the clipboard,
 * file dialogs and the file names they propose. The scripted, recording and in-memory versions are
 * tested beside the system ones. System dialogs block their caller until they are closed, so a
 * test first arms whenFileDialogOpens and then opens the dialog; the callback runs inside that
 * call, inspects the dialog and must reject it, or the call would not return.
 */
#include "platform/ui/clipboard.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/file_names.h"
#include "platform/ui/url_launcher.h"
#include "tests/support/layout_settles.h"
#include "tests/support/widget_finder.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <type_traits>

namespace velmora::test {
namespace {

using namespace ui;

TEST(UrlLauncher, OpensOnlyWebAndMailAddresses) {
    const struct {
        const char* url;
        bool launchable;
    } cases[] = {
        {"https://velmora.app/downloads/", true},
        {"http://127.0.0.1:54321/auth/v1/authorize?provider=google", true},
        {"mailto:support@velmora.app?subject=Help", true},
        {"HTTPS://velmora.app", true},
        {"file:///usr/bin/xterm", false},
        {"io.supabase.velmora://login-callback/", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"mailto:", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UrlLauncher::isLaunchable(QUrl(QString::fromUtf8(c.url))), c.launchable) << c.url;
}

TEST(UrlLauncher, TheRecordingLauncherReportsAFailureLikeAMachineWithoutABrowser) {
    RecordingUrlLauncher launcher;
    EXPECT_TRUE(launcher.openUrl(QUrl(QStringLiteral("https://velmora.app"))));
    // Neither the refused address here nor the failed one below is recorded, so opened keeps one
    // entry.
    EXPECT_FALSE(launcher.openUrl(QUrl(QStringLiteral("file:///etc/passwd"))));
    launcher.succeeds = false;
    EXPECT_FALSE(launcher.openUrl(QUrl(QStringLiteral("https://velmora.app/help"))));
    EXPECT_EQ(launcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://velmora.app"))});

    DesktopUrlLauncher desktop;
    EXPECT_FALSE(desktop.openUrl(QUrl(QStringLiteral("file:///usr/bin/xterm"))));
}

// Links of the application's own scheme reach its own handler, never the desktop; other
// addresses are opened or refused as before.
TEST(UrlLauncher, OwnLinksGoToTheApplicationsOwnHandler) {
    // The handler keeps a reference to this list, so the list is declared before the launchers and
    // outlives them.
    QList<QUrl> handled;
    DesktopUrlLauncher desktop;
    RecordingUrlLauncher recording;
    for (UrlLauncher* launcher :
         {static_cast<UrlLauncher*>(&desktop), static_cast<UrlLauncher*>(&recording)})
        launcher->openOwnLinksWith(QStringLiteral("io.supabase.velmora"),
                                   [&handled](const QUrl& link) { handled.append(link); });
    const QUrl own(QStringLiteral("io.supabase.velmora://teacher-invitation?token=abc"));
    const QUrl ownUpper(QStringLiteral("IO.SUPABASE.VELMORA://teacher-invitation?token=abc"));
    EXPECT_TRUE(desktop.openUrl(own));
    EXPECT_TRUE(desktop.openUrl(ownUpper));
    EXPECT_TRUE(recording.openUrl(own));
    EXPECT_EQ(handled, (QList<QUrl>{own, ownUpper, own}));
    // The recording launcher notes an own link in opened as well as handing it to the handler.
    EXPECT_EQ(recording.opened, QList<QUrl>{own});
    for (const char* refused : {"other.app://teacher-invitation", "file:///usr/bin/xterm"}) {
        EXPECT_FALSE(desktop.openUrl(QUrl(QString::fromLatin1(refused)))) << refused;
        EXPECT_FALSE(recording.openUrl(QUrl(QString::fromLatin1(refused)))) << refused;
    }
    EXPECT_EQ(handled.size(), 3);
}

TEST(Clipboard, SystemAndMemoryClipboardsKeepTheText) {
    SystemClipboard system;
    MemoryClipboard memory;
    for (Clipboard* clipboard :
         {static_cast<Clipboard*>(&system), static_cast<Clipboard*>(&memory)}) {
        clipboard->setText(QStringLiteral("VEL-2026-ɛɔ"));
        EXPECT_EQ(clipboard->text(), QStringLiteral("VEL-2026-ɛɔ"));
    }
}

TEST(FileDialogs, ScriptedDialogsAnswerInOrderAndCancelWhenDry) {
    ScriptedFileDialogs dialogs;
    dialogs.answers = {QStringLiteral("/tmp/marks.csv"), std::nullopt};
    EXPECT_EQ(dialogs.openFile(nullptr, {QStringLiteral("Import marks"), {}, {}}),
              QStringLiteral("/tmp/marks.csv"));
    EXPECT_EQ(dialogs.saveFile(nullptr, {QStringLiteral("Save"), QStringLiteral("a.pdf"), {}}),
              std::nullopt);
    // The two queued answers are used up, so this call counts as cancelled, yet its request is
    // still recorded as the third.
    EXPECT_EQ(dialogs.openFile(nullptr, {}), std::nullopt);
    ASSERT_EQ(dialogs.requests.size(), 3);
    EXPECT_EQ(dialogs.requests[1].suggestedName, QStringLiteral("a.pdf"));
}

// Finds the open file (or print) dialog once it is shown and runs `act` on it.
template <typename Dialog = QFileDialog>
void whenFileDialogOpens(const std::function<void(std::type_identity_t<Dialog>*)>& act) {
    // The timer fires in the event loop the blocking dialog runs, which is how act gets to the
    // dialog. std::type_identity_t keeps the compiler from deducing Dialog from the lambda, so it
    // comes from the default or from the caller's explicit argument.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible()) {
                // Stopping before act keeps a nested event loop inside act from running it a
                // second time. deleteLater is used because this lambda belongs to the timer:
                // deleting the timer at once would destroy the captures while they are in use.
                poll->deleteLater();
                poll->stop();
                act(dialog);
                return;
            }
        }
    });
    poll->start(20);
}

// Every proposed file name is one name that every file system the application runs on takes,
// Windows' included, whatever the title it was made from holds.
TEST(FileNames, AProposedNameIsOneNameEveryFileSystemTakes) {
    // Each é takes two bytes in UTF-8, so the name is 604 bytes long. Within 255 bytes, ".pdf"
    // leaves 251, room for 125 of them, and the checks below ask for at least 100.
    const QString longName = QString(300, QChar(0x00e9)) + QStringLiteral(".pdf");
    // A forbidden character becomes one hyphen and a double quote a single one, so <B>?*| turns
    // into -B----. The suffix is added unless the name already ends with it in either case, and
    // the dot in "A.Kubi" does not count as one. Windows device names get an underscore before the
    // extension, CON but not Console, and a name with nothing left becomes "document".
    const struct {
        const char* name;
        const char* suffix;
        const char* safe;
    } cases[] = {
        {"Fee Statement - Ama/Kofi Mensah", "pdf", "Fee Statement - Ama-Kofi Mensah.pdf"},
        {"Payment Receipt - Abena Appiah-Kubi\\Owusu", "pdf",
         "Payment Receipt - Abena Appiah-Kubi-Owusu.pdf"},
        {"Velmora-Payslip-Kofi_Asare.pdf", "pdf", "Velmora-Payslip-Kofi_Asare.pdf"},
        {"Report.PDF", "pdf", "Report.PDF"},
        {"Fee Statement - Abena A.Kubi", "pdf", "Fee Statement - Abena A.Kubi.pdf"},
        {"Class list \"Basic 7: Gold\" <B>?*|.xlsx", "", "Class list 'Basic 7- Gold' -B----.xlsx"},
        {"  Ama\t Mensah.\n ", "pdf", "Ama Mensah.pdf"},
        {"Ama Mensah. .csv", "", "Ama Mensah.csv"},
        {".hidden statement", "pdf", "hidden statement.pdf"},
        {"../../etc/Ama Mensah.pdf", "", "etc-Ama Mensah.pdf"},
        {"CON", "pdf", "CON_.pdf"},
        {"lpt1.csv", "", "lpt1_.csv"},
        {"Console.csv", "", "Console.csv"},
        {"", "pdf", "document.pdf"},
        {"///", "", "document"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(safeFileName(QString::fromUtf8(c.name), QString::fromUtf8(c.suffix)),
                  QString::fromUtf8(c.safe))
            << c.name;
    const QString cut = safeFileName(longName);
    EXPECT_LE(cut.toUtf8().size(), 255);
    EXPECT_TRUE(cut.endsWith(QStringLiteral(".pdf")));
    EXPECT_TRUE(cut.startsWith(QString(100, QChar(0x00e9))));
}

// The save dialog offers the name as one file name in the folder it opens in: a "/" in a title is
// no folder the dialog would refuse or leave the folder by.
TEST(FileDialogs, TheSaveDialogSuggestsOneFileNameNeverAFolder) {
    SystemFileDialogs dialogs;
    QString suggested;
    whenFileDialogOpens([&suggested](QFileDialog* dialog) {
        // fileNameEdit is the object name inside Qt's own file dialog. A native dialog has no such
        // child, so suggested would stay empty and the last check fail.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            suggested = name->text();
        dialog->reject();
    });
    const auto chosen =
        dialogs.saveFile(nullptr, {QStringLiteral("Save fee statement"),
                                   QStringLiteral("Fee Statement - Ama/Kofi Mensah.pdf"),
                                   {QStringLiteral("PDF (*.pdf)")}});
    EXPECT_EQ(chosen, std::nullopt);
    EXPECT_EQ(suggested, QStringLiteral("Fee Statement - Ama-Kofi Mensah.pdf"));
}

// Over a window as narrow as a phone's, and over a wide one, each dialog of its own window opens
// inside the window, its words drawn whole and its buttons in sight.
TEST(FileDialogs, EachDialogOpensInsideTheWindowItOpensOver) {
    SystemFileDialogs dialogs;
    const FileDialogRequest request{QStringLiteral("Save report card"),
                                    QStringLiteral("Ama Mensah.pdf"),
                                    {QStringLiteral("PDF document (*.pdf)")}};
    const struct {
        const char* what;
        std::function<void(QWidget*)> open;
    } kinds[] = {
        {"save", [&](QWidget* window) { dialogs.saveFile(window, request); }},
        {"open", [&](QWidget* window) { dialogs.openFile(window, request); }},
    };
    for (const int width : {420, 1366}) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(kind.what) + " at " + std::to_string(width));
            QWidget window;
            window.resize(width, 900);
            window.show();
            // The checks sit in the callback; without this flag a dialog that never opened would
            // pass unseen.
            bool opened = false;
            whenFileDialogOpens<QDialog>([&](QDialog* dialog) {
                opened = true;
                EXPECT_TRUE(layoutSettles(dialog));
                // The helpers return lists of offenders; joined and compared with an empty string,
                // a failure names them.
                EXPECT_EQ(windowsPast(&window).join(QLatin1Char('\n')).toStdString(), "");
                EXPECT_EQ(textsDrawnShort(dialog).join(QLatin1Char('\n')).toStdString(), "");
                EXPECT_EQ(cutAtRightEdge(dialog).join(QLatin1Char('\n')).toStdString(), "");
                for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                    if (button->isVisible())
                        EXPECT_TRUE(drawnInView(button)) << visibleText(button).toStdString();
                }
                dialog->reject();
            });
            kind.open(&window);
            EXPECT_TRUE(opened);
        }
    }
}

} // namespace
} // namespace velmora::test
