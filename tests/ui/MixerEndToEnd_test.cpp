#include "HostedKeyboard.h"
#include "MouseAt.h"
#include "Snapshot.h"
#include "ui/frame/StsCont.h"
#include "ui/frame/NameSlot.h"
#include "ui/pages/ChMixerComp.h"
#include "ui/pages/MixButt.h"
#include "ui/pages/Mixer_Channel.h"
#include "ui/selectors/PrgSelClass.h"
#include "ui/frame/LCD_Comp.h"
#include "link/BulkReceiveEngine.h"
#include "model/ObjectCategories.h"
#include "support/ControllerPump.h"
#include "support/TestSupport.h"
#include "model/ParameterTable.h"
#include <cstring>

namespace
{
    // The plug-in as a host runs it, with its editor and the mixer page in view.
    struct MixerEndToEnd : HostedKeyboard
    {
        void SetUp() override
        {
            HostedKeyboard::SetUp();
            openEditor();
            ASSERT_NE (main->getMixer(), nullptr);
        }

        ChMixerComp& mixer() { return dynamic_cast<ChMixerComp&> (*main->getMixer()); }
    };
}

TEST_F (MixerEndToEnd, HostAutomationOfALevelMovesTheStripSlider)
{
    const int level = ParameterTable::rowIndex (4, ParameterTable::rowLevel);   // channel 5's level, -96..24
    auto& slider = mixer().getStrip (4).getControl (10);
    struct Case { float normalised; int shown; };
    for (auto c : { Case { 1.0f, 24 }, Case { 0.0f, -96 }, Case { 0.5f, -36 } })
    {
        processor->setParameter (level, c.normalised);
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return slider.getValue() == c.shown; })) << c.normalised;
        EXPECT_EQ (slider.getValueText(), processor->getController().getParameterLink().getParameterValueText (level, c.shown));
    }
}

TEST_F (MixerEndToEnd, DraggingALevelReachesTheHostAndTheKeyboardOnce)
{
    HostEar ear;
    processor->addListener (&ear);
    flush();
    keyboard->received().clear();

    const int level = ParameterTable::rowIndex (2, ParameterTable::rowLevel);
    auto& slider = mixer().getStrip (2).getControl (10);
    slider.mouseDown (mouseAt (slider, 17, 60));
    slider.mouseDrag (mouseAt (slider, 17, 46));    // 24 - truncate (40 * 120 / 137) = -11
    slider.mouseUp (mouseAt (slider, 17, 46));

    auto& controller = processor->getController();
    EXPECT_EQ (controller.getParameterLink().getParameterValue (level), -11);
    ASSERT_EQ (ear.changes.size(), 1u);
    EXPECT_EQ (ear.changes[0].first, level);
    EXPECT_NEAR (ear.changes[0].second, (-11.0f + 96.0f) / 120.0f, 1.0e-6f);

    // The level's edit goes on the strip's channel; the session's other traffic is not counted.
    const auto levelEdits = [this]
    {
        std::vector<ReceivedAddressSequence> out;
        for (auto& s : keyboard->received().addressSequences())
            if (s.channel == 2)
                out.push_back (s);
        return out;
    };
    // The edit goes out after the output's delay: wait for it, then make sure of what else went.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! levelEdits().empty(); }));
    flush();
    const auto sequences = levelEdits();
    ASSERT_EQ (sequences.size(), 1u);
    EXPECT_EQ (sequences[0].value, -11);

    // The page shows the accepted value, and its own refresh from the controller's event sends nothing.
    ASSERT_TRUE (testsupport::pumpUntilEventsDelivered (controller, *main));
    EXPECT_EQ (slider.getValue(), -11);
    EXPECT_EQ (ear.changes.size(), 1u);
    flush();
    EXPECT_EQ (levelEdits().size(), 1u);
    processor->removeListener (&ear);
}

TEST_F (MixerEndToEnd, ChannelButtonPicksTheChannelOnTheKeyboardInProgramMode)
{
    auto& controller = processor->getController();
    ASSERT_EQ (controller.getPlayingMode(), 1);
    keyboard->received().clear();
    auto& button = mixer().getButtonBar().getChannelButton (5);
    button.mouseDown (mouseAt (button, 10, 10));
    button.mouseUp (mouseAt (button, 10, 10));

    ASSERT_TRUE (testsupport::pumpUntil ([&] { return controller.getMidiChannel() == 5; }));
    flush();
    const auto picks = keyboard->received().ofKind (ReceivedMidi::Kind::channelSelect);
    ASSERT_EQ (picks.size(), 1u);
    EXPECT_EQ (picks[0].value, 5);

    // The channel's program page opens under the mixer, which stays in view as a strip.
    auto* page = dynamic_cast<PrgSelClass*> (main->getProgramPage());
    ASSERT_NE (page, nullptr);
    EXPECT_TRUE (page->isVisible());
    EXPECT_EQ (page->getPageChannel(), 5);
    EXPECT_TRUE (mixer().isVisible());
    EXPECT_EQ (mixer().getHeight(), 62);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return page->getPageProgram() == controller.getParameterLink().getParameterValue (ParameterTable::rowIndex (5, ParameterTable::rowProgram)); }));
}

TEST_F (MixerEndToEnd, FullPageSnapshot)
{
    auto& controller = processor->getController();
    for (int ch = 0; ch < 16; ++ch)
    {
        processor->setParameterFromUi (ParameterTable::rowIndex (ch, ParameterTable::rowLevel), -40 + ch * 4);
        processor->setParameterFromUi (ParameterTable::rowIndex (ch, ParameterTable::rowPan), -64 + ch * 8);
        processor->setParameterFromUi (ParameterTable::rowIndex (ch, ParameterTable::rowAux1Level), ch * 6);
        processor->setParameterFromUi (ParameterTable::rowIndex (ch, ParameterTable::rowAux2Level), 120 - ch * 7);
        processor->setParameterFromUi (ParameterTable::rowIndex (ch, ParameterTable::rowAux1Out), ch % 2);
        mixer().raiseMeter (ch, 20 + ch * 7);
    }
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return mixer().getStrip (15).getControl (10).getValue() == 20; }));
    main->handleAppBarCommand (MainComp::cmdMixer);
    ASSERT_EQ (editor->getWidth(), 1028);
    ASSERT_EQ (editor->getHeight(), 730);
    const auto img = snapshot::write (*editor, "mixer_page");
    ASSERT_EQ (img.getWidth(), 1028);
    juce::ignoreUnused (controller);

    // Each strip's slice of the page background sits where the strip is drawn: its outline's grey
    // shows along the strip's left edge, and not in the gap between two strips.
    const int margin = mixer().getMargin();
    const auto at = [&] (int x, int y) { return img.getPixelAt (16 + margin + x, 64 + y); };
    EXPECT_GT (at (0, 62 + 300).getBrightness(), at (59, 62 + 300).getBrightness());
}

// The host selects a channel's program through its two halves: the keyboard gets it, and the mixer's
// plate shows the program the keyboard now holds, number and name, also after PROGRAM and MIXER.
TEST_F (MixerEndToEnd, AProgramTheHostSelectsShowsWithItsNameAndStays)
{
    auto& c = processor->getController();
    auto& table = c.getParameterTable();
    c.setProgramChangeWithAutomation (true);
    constexpr int channel = 3, program = 261;
    const int high = ParameterTable::rowIndex (channel, ParameterTable::rowProgramHigh), low = ParameterTable::rowIndex (channel, ParameterTable::rowProgramLow), number = ParameterTable::rowIndex (channel, ParameterTable::rowProgram);
    auto& plate = mixer().getButtonBar().getChannelButton (channel);
    const auto name = c.getObjectModel().getProgramBank().store.getObjectName (program);
    NameSlot expected (NameSlot::largePlate, 0);
    expected.splitName (name);
    ASSERT_NE (expected.nameLine1, plate.nameLine1);

    clearReceived();
    // A host that resumed the plug-in and writes outside its blocks: the program goes once it is quiet.
    processor->prepareToPlay (48000.0, 64);
    processor->setParameter (high, ParameterTable::normalise (program / 128, table.minimum (high), table.maximum (high)));
    processor->setParameter (low, ParameterTable::normalise (program % 128, table.minimum (low), table.maximum (low)));
    const auto shows = [&] { return plate.numberText == "0261" && plate.nameLine1 == expected.nameLine1 && plate.nameLine2 == expected.nameLine2; };
    ASSERT_TRUE (testsupport::pumpUntil (shows, 5000)) << plate.numberText << " " << plate.nameLine1 << " " << plate.nameLine2;
    flush();
    const auto selects = keyboard->received().ofKind (ReceivedMidi::Kind::channelValue);
    ASSERT_FALSE (selects.empty());
    EXPECT_EQ (selects.back().value, program);
    EXPECT_EQ (c.getParameterLink().getParameterValue (number), program);
    EXPECT_TRUE (processor->getParameterText (low).startsWith ("261 "));

    for (int command : { MainComp::cmdMixer, MainComp::cmdProgram, MainComp::cmdMixer })
    {
        main->handleAppBarCommand (command);
        testsupport::pumpFor (100);
        EXPECT_TRUE (shows()) << command << ": " << plate.numberText << " " << plate.nameLine1;
        EXPECT_EQ (c.getParameterLink().getParameterValue (number), program) << command;
        EXPECT_EQ (c.getObjectModel().getProgramEdit (channel).getProgramName(), name);
    }
}

// A receive the keyboard refuses takes the program's local copy away (the keyboard does not hold it):
// the channel that plays it shows the number alone on its plate and its program page, as the host's
// text does, and no category (the category table's text for none).
TEST_F (MixerEndToEnd, AProgramARefusedReceiveTookAwayShowsItsNumberAlone)
{
    auto& c = processor->getController();
    constexpr int channel = 2, program = 4150;
    const int number = ParameterTable::rowIndex (channel, ParameterTable::rowProgram);
    std::vector<uint8_t> copy { 'L', 'o', 'c', 'a', 'l', ' ', 'c', 'o', 'p', 'y' };
    copy.resize (200, ' ');
    copy[30] = 1;   // a category
    ASSERT_TRUE (c.getObjectModel().getProgramBank().store.replaceObject (program, juce::MemoryBlock (copy.data(), copy.size())));
    keyboard->objects().removeObject (138, program);

    auto& plate = mixer().getButtonBar().getChannelButton (channel);
    auto& category = mixer().getStrip (channel).getCategoryPlate();
    c.getObjectChoice().chooseProgram (channel, program, ObjectChoice::Report::asEvent);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return plate.numberText == "4150" && plate.nameLine1 == "Local"; }))
        << plate.numberText << " " << plate.nameLine1;
    ASSERT_TRUE (category.categoryText.isNotEmpty());

    BulkReceiveEngine engine (c.getTransfers().getReceiveTarget());
    ASSERT_TRUE (engine.startRange (138, program, program));
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! engine.isRunning(); }));
    ASSERT_EQ (engine.getProgress().absent, 1);

    EXPECT_EQ (processor->getParameterText (number), "4150 ");
    ASSERT_TRUE (testsupport::pumpUntilEventsDelivered (c, *main));
    EXPECT_EQ (plate.numberText, "4150");
    EXPECT_EQ (plate.nameLine1 + plate.nameLine2, juce::String()) << "the plate shows the program's name still";
    EXPECT_EQ (category.categoryText, ObjectCategories::getProgramCategoryName (0)) << "the category plate shows a category";

    // The channel's program page, opened from its plate.
    plate.mouseDown (mouseAt (plate, 10, 10));
    plate.mouseUp (mouseAt (plate, 10, 10));
    PrgSelClass* page = nullptr;
    ASSERT_TRUE (testsupport::pumpUntil ([&]
    {
        page = dynamic_cast<PrgSelClass*> (main->getProgramPage());
        return page != nullptr && page->isVisible() && page->getPageChannel() == channel && page->getPageProgram() == program;
    }));
    EXPECT_EQ (page->getLcd().getNameText(), juce::String());
    EXPECT_EQ (page->getLcd().getNumberText(), "4150");
}

// Programs received from the keyboard, short ones among them, and one it does not hold: the channel's
// mixer plates and its program page show the same name and category, by one rule (a name only for
// an image longer than 24 bytes, a category only from a byte the image holds), and for the program
// the banks lack nothing at all, not even the engine's word.
TEST_F (MixerEndToEnd, AProgramShowsTheSameNameAndCategoryOnTheMixerAndItsProgramPage)
{
    auto& c = processor->getController();
    // An image as the keyboard holds it: the name's 20 bytes, then the data; byte 30 the category.
    const auto image = [] (const char* name, size_t size, uint8_t category)
    {
        std::vector<uint8_t> bytes (size, 0);
        for (size_t i = 0; i < 20; ++i)
            bytes[i] = (uint8_t) (i < strlen (name) ? name[i] : ' ');
        if (size > 30)
            bytes[30] = category;
        return bytes;
    };
    struct Case { int program; size_t size; const char* held; const char* name; int category; const char* engine; };
    const Case cases[] = {
        { 4096, 40, "WALK ONE",      "WALK ONE",  32, "IRBE" },
        { 4097, 24, "TWENTY FOUR",   "",          0,  "IRBE" },   // too short to be named
        { 4098, 25, "TWENTY FIVE",   "TWENTY FIVE", 0, "IRBE" },  // named, but ends before its category
        { 4099, 31, "THIRTY ONE",    "THIRTY ONE", 5, "IRBE" },
        { 4100, 0,  nullptr,         "",          0,  "" },       // the keyboard holds none
    };
    for (const auto& k : cases)
    {
        if (k.held != nullptr)
            keyboard->objects().putImage (138, k.program, image (k.held, k.size, (uint8_t) k.category));
        else
            keyboard->objects().removeObject (138, k.program);
    }
    BulkReceiveEngine engine (c.getTransfers().getReceiveTarget());
    ASSERT_TRUE (engine.startRange (138, 4096, 4100));
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! engine.isRunning(); }));
    ASSERT_EQ (engine.getProgress().stored, 4);
    ASSERT_EQ (engine.getProgress().absent, 1);
    ASSERT_EQ (c.getObjectModel().getProgramBank().store.getObjectSize (4096), 40);

    int channel = 0;
    for (const auto& k : cases)
    {
        const auto what = juce::String (k.program) + " (" + juce::String ((int) k.size) + " bytes)";
        auto& plate = mixer().getButtonBar().getChannelButton (channel);
        auto& categoryPlate = mixer().getStrip (channel).getCategoryPlate();
        NameSlot expected (NameSlot::largePlate, 0);
        // The keyboard pads names to 20 characters.
        expected.splitName (*k.name != 0 ? juce::String (k.name).paddedRight (' ', 20) : juce::String());
        const auto categoryText = ObjectCategories::getProgramCategoryName (k.category);

        c.getObjectChoice().chooseProgram (channel, k.program, ObjectChoice::Report::asEvent);
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return plate.numberText == juce::String (k.program); })) << what;
        ASSERT_TRUE (testsupport::pumpUntilEventsDelivered (c, *main));
        EXPECT_EQ (plate.nameLine1, expected.nameLine1) << what;
        EXPECT_EQ (plate.nameLine2, expected.nameLine2) << what;
        EXPECT_EQ (categoryPlate.categoryText, categoryText) << what;

        // The channel's program page, opened from its plate.
        plate.mouseDown (mouseAt (plate, 10, 10));
        plate.mouseUp (mouseAt (plate, 10, 10));
        PrgSelClass* page = nullptr;
        ASSERT_TRUE (testsupport::pumpUntil ([&]
        {
            page = dynamic_cast<PrgSelClass*> (main->getProgramPage());
            return page != nullptr && page->isVisible() && page->getPageChannel() == channel
                && page->getPageProgram() == k.program && ! page->isRefreshArmed();
        })) << what;
        EXPECT_EQ (page->getLcd().getNumberText(), juce::String (k.program)) << what;
        EXPECT_EQ (page->getLcd().getNameText().trimEnd(), juce::String (k.name)) << what;
        EXPECT_EQ (page->getLcd().infoText1, categoryText) << what;
        EXPECT_EQ (page->getLcd().infoText3, juce::String (k.engine)) << what;
        ++channel;
    }
}
