#include <gtest/gtest.h>

#include "MouseAt.h"

#include "EditorRig.h"
#include "KeyboardRig.h"
#include "Snapshot.h"
#include "ui/frame/AboutPanel.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"


// The first editor of a processor shows the panel for 2000 ms; the next editor shows none.
TEST (AboutPanel, FirstEditorShowsItOnATimerAndTheSecondShowsNone)
{
    testsupport::TempFolder home;
    editorrig::devices();
    OmbrelAudioProcessor processor { home.folder() };
    {
        editorrig::Editor first (processor, true);
        auto* about = dynamic_cast<AboutPanel*> (first.main->getAbout());
        ASSERT_NE (about, nullptr);
        EXPECT_TRUE (about->isVisible());
        EXPECT_TRUE (about->isTimerRunning());
        EXPECT_EQ (about->getCloseMs(), 2000);
        EXPECT_EQ (about->getBounds(), juce::Rectangle<int> (0, 0, 1028, 730));
        EXPECT_EQ (about->getVersionLabel().getText(), "Version: 1.1.0 - 0 3 7");

        // Its fill is translucent: it is not marked opaque, and the editor shows through, darkened.
        EXPECT_FALSE (about->isOpaque());
        const auto img = snapshot::write (*first.editor, "about_panel");
        float brightest = 0.0f;
        for (int y = 0; y < 30; ++y)   // the tab bar, above the version line
            for (int x = 0; x < 1028; ++x)
                brightest = juce::jmax (brightest, img.getPixelAt (x, y).getBrightness());
        EXPECT_GT (brightest, 0.02f) << "the tab bar still shows through";
        EXPECT_LT (brightest, 0.25f) << "darkened";

        // The artwork lies unscaled at ((1028 - 500) / 2, 200): its piano's white keys are bright,
        // the darkened editor on either side is not.
        for (int x : { 400, 700 })
            EXPECT_GT (img.getPixelAt (x, 490).getBrightness(), 0.5f) << x;
        for (int x : { 240, 790 })
            EXPECT_LT (img.getPixelAt (x, 490).getBrightness(), 0.2f) << x;

        // Credit lines start at (1028 - 500) / 2 + 10 = 274 and nothing is drawn left of that.
        int leftOf = 0, from = 0;
        for (int y = 584; y < 632; ++y)
            for (int x = 0; x < 1028; ++x)
                (x < 274 ? leftOf : from) += img.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
        EXPECT_EQ (leftOf, 0);
        EXPECT_GT (from, 100);

        // Nothing of the process is held up: no modal component, so other editors stay usable.
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);

        ASSERT_TRUE (testsupport::pumpUntil ([&first] { return first.main->getAbout() == nullptr; }));
        EXPECT_FALSE (first.main->aboutShown);
    }
    editorrig::Editor second (processor, true);
    EXPECT_EQ (second.main->getAbout(), nullptr);
}

// The ABOUT tab opens it without a timer; a click or the tab again closes it.
TEST (AboutPanel, TheTabTogglesItAndAClickClosesIt)
{
    testsupport::TempFolder home;
    editorrig::devices();
    OmbrelAudioProcessor processor { home.folder() };
    editorrig::Editor e (processor);
    ASSERT_EQ (e.main->getAbout(), nullptr);

    e.main->handleAppBarCommand (MainComp::cmdAbout);
    auto* about = dynamic_cast<AboutPanel*> (e.main->getAbout());
    ASSERT_NE (about, nullptr);
    EXPECT_FALSE (about->isTimerRunning());
    // It lies over everything of its editor, the tab bar included, so it takes every click there.
    EXPECT_EQ (e.main->getComponentAt (16 + 560, 30), about);
    testsupport::pumpFor (100);
    EXPECT_NE (e.main->getAbout(), nullptr);

    about->mouseDown (mouseAt (*about, 500, 500));
    ASSERT_TRUE (testsupport::pumpUntil ([&e] { return e.main->getAbout() == nullptr; }));

    e.main->handleAppBarCommand (MainComp::cmdAbout);
    ASSERT_NE (e.main->getAbout(), nullptr);
    e.main->handleAppBarCommand (MainComp::cmdAbout);
    EXPECT_EQ (e.main->getAbout(), nullptr);
    EXPECT_FALSE (e.main->aboutShown);
}
