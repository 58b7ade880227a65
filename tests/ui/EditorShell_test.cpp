#include <gtest/gtest.h>

#include "model/ParameterTable.h"
#include "Snapshot.h"
#include "TestPages.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "plugin/OmbrelAudioProcessorEditor.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"
#include "ui/frame/MainComp.h"

TEST (EditorShell, DefaultEditorAndALitTab)
{
    testsupport::TempFolder home;
    OmbrelAudioProcessor processor { home.folder() };
    processor.getController().getSession().setAboutShown (true);   // the frame itself, not the first editor's splash
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1028);
    EXPECT_EQ (editor->getHeight(), 730);
    auto* main = dynamic_cast<OmbrelAudioProcessorEditor&> (*editor).getMainComp();

    // The identity request from the build shows with the next event.
    processor.getController().postEvent (0);
    ASSERT_TRUE (testsupport::pumpUntil ([main] { return main->getFooter()->getStatusText() == "OFF-LINE"; }));

    auto img = snapshot::write (*editor, "editor_default");

    // Side panels: wood, opaque, darker than the band's brushed metal is light.
    for (int x : { 8, 1019 })
    {
        const auto wood = img.getPixelAt (x, 400);
        EXPECT_GT (wood.getRed(), wood.getBlue() + 30) << x;
    }
    // Page area background below the band, seen in the gap between the mixer's eighth and ninth strips.
    EXPECT_EQ (snapshot::argb (img, 16 + 11 + 61 * 7 + 59, 400), MainComp::backgroundColour);
    // Tab outlines: PROGRAM lit for the keyboard's program mode, every other tab idle grey.
    const int tabX[] = { 42, 143, 477, 542, 252, 347, 607 };
    for (int x : tabX)
        EXPECT_EQ (snapshot::argb (img, 16 + x + 2, 28), x == 42 ? StsBut::outlineLit : StsBut::outlineIdle) << x;
    // Footer: white text inside the status box (16 + 10.., 710 + 3..17), nothing to its right.
    int white = 0;
    for (int y = 710 + 3; y < 710 + 17; ++y)
        for (int x = 26; x < 120; ++x)
            white += snapshot::argb (img, x, y) == 0xffffffffu ? 1 : 0;
    EXPECT_GT (white, 20);
    for (int x = 130; x < 400; ++x)
        EXPECT_EQ (snapshot::argb (img, x, 715), MainComp::backgroundColour) << x;
    // The logo's chrome lettering in the band at (W - 261, 23, 225, 24).
    int bright = 0;
    for (int y = 23; y < 47; ++y)
        for (int x = 767; x < 992; ++x)
            bright += img.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
    EXPECT_GT (bright, 200);

    main->setMode (2);
    img = snapshot::write (*editor, "editor_multi_lit");
    EXPECT_EQ (snapshot::argb (img, 16 + 42 + 2, 28), StsBut::outlineIdle);
    EXPECT_EQ (snapshot::argb (img, 16 + 143 + 2, 28), StsBut::outlineLit);
    EXPECT_EQ (processor.getController().getParameterLink().getParameterValue (ParameterTable::playingMode), 2);
}

TEST (EditorShell, WithStandInPages)
{
    testsupport::TempFolder home;
    OmbrelAudioProcessor processor { home.folder() };
    processor.getController().getSession().setAboutShown (1);
    testpages::Log log;
    OmbrelAudioProcessorEditor editor (processor, testpages::make (log));
    editor.getMainComp()->handleAppBarCommand (MainComp::cmdKeys);
    auto img = snapshot::write (editor, "editor_pages");
    // The mixer stand-in fills the page area, the strip lies in front of it at the bottom.
    EXPECT_EQ (snapshot::argb (img, 500, 100), 0xff203040u);
    EXPECT_EQ (snapshot::argb (img, 500, 600), 0xff808080u);
    EXPECT_EQ (snapshot::argb (img, 500, 715), 0xff808080u);
}

// Hosts ask for the size before they open the editor, and the framework makes an editor for the
// question and another for the opening: the first builds nothing but its frame, so the next one
// builds the pages and shows the splash (on screen; the hosted editor tests put it there).
TEST (EditorShell, TheEditorMadeForTheSizeQuestionBuildsNothingAndTheNextShowsTheSplash)
{
    testsupport::TempFolder home;
    OmbrelAudioProcessor processor { home.folder() };
    {
        std::unique_ptr<juce::AudioProcessorEditor> sizeOnly (processor.createEditor());
        EXPECT_EQ (sizeOnly->getWidth(), 1028);
        EXPECT_EQ (sizeOnly->getHeight(), 730);
        EXPECT_FALSE (dynamic_cast<OmbrelAudioProcessorEditor&> (*sizeOnly).isMainCompBuilt());
    }
    EXPECT_FALSE (processor.getController().getSession().isAboutShown());

    std::unique_ptr<juce::AudioProcessorEditor> opened (processor.createEditor());
    auto& editor = dynamic_cast<OmbrelAudioProcessorEditor&> (*opened);
    auto* main = editor.getMainComp();
    ASSERT_TRUE (editor.isMainCompBuilt());
    EXPECT_NE (main->getAbout(), nullptr);
    EXPECT_EQ (main->getBounds(), juce::Rectangle<int> (0, 0, 1028, 730));
    EXPECT_TRUE (processor.getController().getSession().isAboutShown());
}
