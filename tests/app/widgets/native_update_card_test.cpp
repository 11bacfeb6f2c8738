// The patch card on the about page, over a scripted code-push updater and over the build's own,
// which has no code-push service.
#include "app/core/app/native_patch_service.h"
#include "app/widgets/native_update_card.h"
#include "platform/updates/code_push_updater.h"
#include "platform/updates/scripted_code_push_updater.h"
#include "tests/support/run_task.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QPointer>
#include <gtest/gtest.h>

using namespace velmora;
using app::NativeUpdateCard;
using app::app::NativePatchService;
using updates::PatchCheckResult;
using updates::ScriptedCodePushUpdater;

namespace {

// Used both to press the buttons and to prove one is absent. A label that no longer matches the
// card would make the checks for a missing download button pass for nothing.
const QString checkLabel = QStringLiteral("Check for updates");
const QString downloadLabel = QStringLiteral("Download update");

// A shown card over a scripted updater the test keeps a handle on.
struct CardFixture {
    // Ownership goes to the service and with it to the card. This handle only observes and turns
    // null when the updater is destroyed.
    QPointer<ScriptedCodePushUpdater> updater;
    std::unique_ptr<NativeUpdateCard> card;

    // The script runs before the card exists, so the card's first read already meets the scripted
    // patches and errors.
    explicit CardFixture(std::function<void(ScriptedCodePushUpdater&)> script = {}) {
        auto scripted = std::make_unique<ScriptedCodePushUpdater>();
        if (script)
            script(*scripted);
        // Taken before the move below, which leaves scripted empty.
        updater = scripted.get();
        card = std::make_unique<NativeUpdateCard>(
            std::make_unique<NativePatchService>(std::move(scripted)));
        card->resize(640, 360);
        card->show();
        // Waits out the first read, so that no test looks at a half-filled card. The failure
        // sentence ends the wait too. It is an EXPECT because a fatal gtest assertion cannot be
        // used in a constructor: after a timeout the test is marked failed but runs on.
        EXPECT_TRUE(test::waitUntil(
            [this] { return !shows("Reading installed patch…") || shows("Could not read"); }));
    }
    // Part of a sentence is enough, as with "Could not read". The literals are decoded as UTF-8
    // because some hold an ellipsis character.
    bool shows(const char* text) const {
        return test::showsText(card.get(), QString::fromUtf8(text));
    }
    // Returns once the card is no longer busy, so what a test reads next is the outcome and not a
    // progress state. A failed ASSERT leaves only this function, and the calling test goes on.
    void click(const QString& label) {
        ASSERT_TRUE(test::clickText(card.get(), label)) << label.toStdString();
        ASSERT_TRUE(test::waitUntil([this] { return !card->isBusy(); }));
    }
};

} // namespace

TEST(NativeUpdateCard, ThisBuildHasNoPatchServiceAndNeverOffersADownload) {
    NativeUpdateCard card; // the build's own updater
    card.show();
    ASSERT_TRUE(test::waitUntil([&] {
        return test::showsText(&card, QStringLiteral("Patch updates unavailable in this build."));
    }));
    EXPECT_TRUE(test::showsText(&card, QStringLiteral("Installed release: 2.0.0+6")));
    ASSERT_TRUE(test::clickText(&card, checkLabel));
    // The answer to the check is awaited first, so the missing download button below is not merely
    // one that has yet to appear.
    ASSERT_TRUE(test::waitUntil([&] {
        return test::showsText(&card, QStringLiteral("Patch updates are unavailable in this build. "
                                                     "Install the official Velmora release."));
    }));
    EXPECT_FALSE(test::findWidgetByText(&card, downloadLabel));

    // The same answer from the service itself, without a card: nothing to read, and a check that
    // reports unavailable instead of failing.
    NativePatchService service;
    EXPECT_FALSE(test::runTask(service.read()).available);
    EXPECT_EQ(test::runTask(service.check()), app::app::NativePatchStatus::unavailable);
}

TEST(NativeUpdateCard, ShowsThePatchLinesForEachState) {
    struct Case {
        const char* name;
        std::optional<int> current;
        std::optional<int> next;
        QStringList shown;
        QStringList hidden;
    };
    // The restart line depends on the next patch differing from the running one, not on there
    // being a next patch. None and none hides it, none and 2 announces "Patch 2", and 3 and none
    // announces a return to the base release.
    const QList<Case> cases = {
        {"base release",
         std::nullopt,
         std::nullopt,
         {"Running patch: Base release"},
         {"Ready after restart: ", "Save your work, then fully close and reopen Velmora to "
                                   "activate the update."}},
        {"patch waits",
         std::nullopt,
         2,
         {"Running patch: Base release", "Ready after restart: Patch 2",
          "Save your work, then fully close and reopen Velmora to activate the update."},
         {}},
        {"back to the base release",
         3,
         std::nullopt,
         {"Running patch: 3", "Ready after restart: Base release"},
         {}},
    };
    for (const Case& c : cases) {
        CardFixture fixture([&](ScriptedCodePushUpdater& updater) {
            updater.currentPatch = c.current;
            updater.nextPatch = c.next;
        });
        for (const QString& text : c.shown)
            EXPECT_TRUE(test::showsText(fixture.card.get(), text))
                << c.name << ": " << text.toStdString();
        // The absence counts because the fixture has already waited for the read to end. "Ready
        // after restart: " stops before its value, so it rules out the line for any patch.
        for (const QString& text : c.hidden)
            EXPECT_FALSE(test::showsText(fixture.card.get(), text))
                << c.name << ": " << text.toStdString();
        // No check has been made yet, so no download is offered, not even where a patch already
        // waits.
        EXPECT_FALSE(test::findWidgetByText(fixture.card.get(), downloadLabel)) << c.name;
    }
}

TEST(NativeUpdateCard, CheckThenDownloadEndsInARestartHint) {
    // Running and next patch are both 1, so nothing waits at first. The download moves the next
    // patch to 2, which brings up the restart line and takes the download button away.
    CardFixture fixture([](ScriptedCodePushUpdater& updater) {
        updater.currentPatch = 1;
        updater.nextPatch = 1;
        updater.checkResult = PatchCheckResult::available;
        updater.downloadedPatch = 2;
    });
    fixture.click(checkLabel);
    EXPECT_TRUE(fixture.shows("A new patch is available. Choose Download update."));
    fixture.click(downloadLabel);
    EXPECT_TRUE(fixture.shows("Update downloaded. Save your work, then fully close and reopen "
                              "Velmora."));
    EXPECT_TRUE(fixture.shows("Ready after restart: Patch 2"));
    EXPECT_FALSE(test::findWidgetByText(fixture.card.get(), downloadLabel));
    // One check and one download leave two entries, both on the stable track.
    EXPECT_EQ(fixture.updater->tracks, QStringList({"stable", "stable"}));
}

TEST(NativeUpdateCard, EachOutcomeHasItsOwnSentence) {
    struct Case {
        const char* name;
        std::function<void(ScriptedCodePushUpdater&)> script;
        bool download; // check first, then download
        const char* message;
        // Whether the download button is there after the last click of the case.
        bool downloadShown;
    };
    const QList<Case> cases = {
        {"up to date", [](ScriptedCodePushUpdater&) {}, false,
         "You are running the latest available patch for this release.", false},
        {"available while a patch already waits",
         [](ScriptedCodePushUpdater& u) {
             // Patch 4 waits while none runs, so the card asks for a restart and offers no
             // download, although the check reports one available.
             u.nextPatch = 4;
             u.checkResult = PatchCheckResult::available;
         },
         false, "An update is ready. Save your work, then fully close and reopen Velmora.", false},
        {"check fails",
         [](ScriptedCodePushUpdater& u) { u.checkError = QStringLiteral("offline"); }, false,
         "Could not check for updates. Check your internet connection and retry.", false},
        {"download changes nothing",
         [](ScriptedCodePushUpdater& u) { u.checkResult = PatchCheckResult::available; }, true,
         "No new patch is ready yet. A background download may still be running; check again "
         "shortly.",
         false},
        {"download fails",
         [](ScriptedCodePushUpdater& u) {
             // The check has to succeed first, since only an available patch brings up the button
             // whose download then fails. Unlike a download that changes nothing, a failed one
             // keeps its button for another try.
             u.checkResult = PatchCheckResult::available;
             u.updateError = QStringLiteral("disk full");
         },
         true,
         "The update could not be confirmed. Check your connection and retry Check for "
         "updates.",
         true},
    };
    for (const Case& c : cases) {
        CardFixture fixture(c.script);
        fixture.click(checkLabel);
        if (c.download)
            fixture.click(downloadLabel);
        EXPECT_TRUE(fixture.shows(c.message)) << c.name;
        // Compares both ways: a button that is missing fails the case just as one too many does.
        EXPECT_EQ(test::findWidgetByText(fixture.card.get(), downloadLabel) != nullptr,
                  c.downloadShown)
            << c.name;
        // After every outcome, failures included, the user can still check again.
        EXPECT_TRUE(test::findWidgetByText(fixture.card.get(), checkLabel)) << c.name;
    }
}

TEST(NativeUpdateCard, AFailedReadSaysSoAndLeavesTheButtonsUsable) {
    // The error is set before the card is built, so it strikes the card's first read and no button
    // is pressed.
    CardFixture fixture([](ScriptedCodePushUpdater& u) { u.readError = QStringLiteral("io"); });
    EXPECT_TRUE(fixture.shows("Could not read the installed patch. Try checking again."));
    EXPECT_TRUE(test::findWidgetByText(fixture.card.get(), checkLabel)->isEnabled());
}
