// Snapshots of the skin and its widgets, drawn through a real processor's shared skin. The pictures
// are written to build/snapshots for looking at; the probes pin the points that show each look.

#include <gtest/gtest.h>

#include "MouseAt.h"

#include "Snapshot.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "ui/frame/Artwork.h"
#include "ui/frame/EditorSkin.h"
#include "ui/frame/NameSlot.h"
#include "ui/frame/StsCont.h"
#include "ui/frame/StsLabel.h"

#include <memory>
#include <vector>

namespace
{

    // A page-like sheet: the brushed background with every control style at minimum, middle and
    // maximum, each control painting over a captured copy of the background.
    struct ControlSheet : juce::Component
    {
        EditorHost& host;
        juce::Image background;
        std::vector<std::unique_ptr<StsCont>> controls;
        std::vector<std::unique_ptr<juce::Component>> others;

        explicit ControlSheet (EditorHost& h) : host (h)
        {
            setSize (1000, 560);
            background = juce::Image (juce::Image::ARGB, 1000, 560, true);
            {
                juce::Graphics g (background);
                host.getSkin().feelAndLook.drawBackground (g, 0, 0, 1000, 560, 0xff000000);
            }
            setOpaque (true);
        }

        StsCont& add (int style, const juce::String& label, int x, int y, int w, int h, int minimum, int maximum, int v,
                      std::function<void (StsCont&)> before = {})
        {
            auto c = std::make_unique<StsCont> (&host);
            if (before)
                before (*c);
            c->setup (0, label, x, y, w, h, minimum, maximum, style);
            if (style == StsContStyle::twoStateSwitch)
                c->valueCaptions.addArray ({ "PRG", "PRE", "POST" });
            c->setValue (v, juce::String (v));
            c->captureBackground (background);
            addAndMakeVisible (*c);
            controls.push_back (std::move (c));
            return *controls.back();
        }

        void paint (juce::Graphics& g) override { g.drawImageAt (background, 0, 0); }
    };

    struct SkinSnapshots : testing::Test
    {
        std::unique_ptr<OmbrelAudioProcessor> processor = std::make_unique<OmbrelAudioProcessor>();
    };
}

TEST_F (SkinSnapshots, EveryControlStyleAtMinimumMiddleAndMaximum)
{
    ControlSheet sheet (*processor);
    const auto skinOf = [] (Artwork::Id id) { return Artwork::get (id); };
    for (int i = 0; i < 3; ++i)
    {
        const int col = 20 + i * 320;
        const int knobValues[] = { 0, 64, 127 }, panValues[] = { -64, 0, 64 }, levelValues[] = { -96, -36, 24 };
        sheet.add (StsContStyle::knob, "Cutoff", col, 20, 60, 80, 0, 127, knobValues[i]);
        sheet.add (StsContStyle::knob, "Pan", col + 70, 20, 60, 80, -64, 64, panValues[i], [] (StsCont& c) { c.knobLit = true; });
        sheet.add (StsContStyle::knob, "", col + 140, 20, 54, 60, 0, 100, knobValues[i] * 100 / 127);
        sheet.add (StsContStyle::slider, "Level", col, 110, 50, 190, -96, 24, levelValues[i]);
        auto& bar = sheet.add (StsContStyle::drawbar, "", col + 60, 110, 35, 178, 0, 127, knobValues[i]);
        bar.images[0] = skinOf (i == 0 ? Artwork::Id::drawbarBrown : i == 1 ? Artwork::Id::drawbarWhite : Artwork::Id::drawbarBlack);
        auto& toggle = sheet.add (StsContStyle::textToggle, "Brake", col + 110, 110, 52, 40, 0, 127, knobValues[i]);
        toggle.caption = "On/Off";
        auto& pink = sheet.add (StsContStyle::textToggle, "", col + 170, 130, 52, 20, 0, 127, knobValues[i], [] (StsCont& c) { c.altLitColour = 1; });
        pink.caption = "Loud";
        sheet.add (StsContStyle::ledRight, "", col + 110, 170, 30, 14, 0, 1, i == 0 ? 0 : 1);
        sheet.add (StsContStyle::ledBelow, "Alloc.", col + 200, 165, 40, 30, 0, 1, i == 0 ? 0 : 1);
        sheet.add (StsContStyle::numberBox, "Insert", col + 110, 210, 60, 30, 0, 8192, knobValues[i] * 64);
        sheet.add (StsContStyle::twoStateSwitch, "", col + 180, 220, 34, 11, 0, 2, i);
        sheet.add (StsContStyle::selectorBox, "Aux 1 FX", col + 110, 250, 140, 36, 0, 8192, knobValues[i]);
    }
    // A switch shown while held.
    auto& held = sheet.add (StsContStyle::twoStateSwitch, "", 930, 220, 34, 11, 0, 2, 1);
    held.mouseDown (mouseAt (held, 5, 5));
    // The mixer's two plates and a boxed label.
    auto plate = std::make_unique<NameSlot> (NameSlot::largePlate, 0);
    plate->setLines ("BS1:0012", juce::String ("Standard Grand").paddedRight (' ', 20));
    plate->setBounds (20, 320, 58, 44);
    auto category = std::make_unique<NameSlot> (NameSlot::smallPlate, 0);
    category->setName ("E. PIANO");
    category->setBounds (90, 320, 58, 18);
    auto readout = std::make_unique<StsLabel>();
    readout->setFontSpec ("120 ms", "Arial", 12.0f, juce::Colour (0xffffffff));
    readout->setBoxColours();
    readout->setBounds (160, 320, 80, 14);
    for (juce::Component* c : { (juce::Component*) plate.get(), (juce::Component*) category.get(), (juce::Component*) readout.get() })
        sheet.addAndMakeVisible (c);
    sheet.others.push_back (std::move (plate));
    sheet.others.push_back (std::move (category));
    sheet.others.push_back (std::move (readout));

    const auto img = snapshot::write (sheet, "skin-controls");

    // Knob frames: the pointer of the minimum knob points down-left, of the maximum down-right.
    // Knob 1 of the first column sits at kx = 7, frame top 16 (control at 20, 20).
    const auto bright = [&] (int x, int y) { return img.getPixelAt (x, y).getBrightness(); };
    EXPECT_GT (bright (20 + 7 + 23 - 11, 20 + 16 + 23 + 11), 0.7f);          // min: pointer mark lower left
    EXPECT_GT (bright (660 + 7 + 23 + 13, 20 + 16 + 23 + 9), 0.7f);          // max: pointer mark lower right
    EXPECT_GT (bright (410 + 7 + 23, 20 + 16 + 23 - 16), 0.7f);              // pan at 0: pointer straight up
    // Slider thumbs: the cap's black index line at offset + 14 + 6 rows for 24 (offset 1) and -96 (138).
    EXPECT_LT (bright (660 + 18, 110 + 14 + 1 + 6), 0.1f);
    EXPECT_LT (bright (20 + 18, 110 + 14 + 138 + 6), 0.1f);
    EXPECT_GT (bright (20 + 18, 110 + 14 + 1 + 3), 0.05f);                   // no cap at the top for -96
    // Lit LEDs are brighter than unlit ones.
    const int ledX = 110 + (30 - 19) / 2 + 9, ledY = 170 + 1 + 6;
    EXPECT_GT (bright (660 + ledX, ledY), bright (20 + ledX, ledY) + 0.3f);
    // Text toggles: grey outline at 0, blue at 127, pink for the alternative colour.
    EXPECT_EQ (snapshot::argb (img, 20 + 110 + 2, 110 + 20 + 9), 0xff7e7e7eu);
    EXPECT_EQ (snapshot::argb (img, 660 + 110 + 2, 110 + 20 + 9), 0xff0063e8u);
    EXPECT_EQ (snapshot::argb (img, 660 + 170 + 2, 130 + 9), 0xffff80c0u);
    // The held switch is darker than the same switch at rest.
    EXPECT_LT (bright (930 + 3, 220 + 5), bright (340 + 180 + 3, 220 + 5));
    // The plates are opaque and drawn from their pictures.
    EXPECT_EQ (img.getPixelAt (22, 360).getAlpha(), 255);
}

TEST_F (SkinSnapshots, FramePanelBackgroundAndTextPlateComposed)
{
    auto& skin = processor->getSkin();
    juce::Image img (juce::Image::RGB, 720, 480, true);
    {
        juce::Graphics g (img);
        skin.feelAndLook.drawBackground (g, 0, 0, 720, 480, 0xff000000);
        skin.feelAndLook.drawPanel (g, 30, 30, 300, 160, 0);
        StsResor::drawTextPlate (g, 380, 30, 300, 0, "PROGRAM");
        // A display well: frame, then the black box behind a 270 x 140 display.
        skin.feelAndLook.drawFrame (g, 40, 260, 280, 150);
        FeelAndLook::drawDropShadow (g, 45, 265, 280, 150, 270, 140);
        g.drawImage (Artwork::get (Artwork::Id::lcdTiles), 79, 288, 212, 103, 212, 0, 212, 103);
        skin.feelAndLook.drawFrame (g, 400, 290, 280, 120);
    }
    snapshot::writeImage (img, "skin-surfaces");

    // Panel: the dark fill inside its bevel.
    EXPECT_EQ (snapshot::argb (img, 180, 110), 0xff161616u);
    // Text plate: the grey title bar.
    EXPECT_EQ (snapshot::argb (img, 400, 36), 0xffa8a8a8u);
    // The drop shadow box starts 5 pixels left of its inner rectangle and is black.
    EXPECT_EQ (snapshot::argb (img, 40, 260), 0xff000000u);
    // The frame's lit top edge is brighter than the background under it.
    EXPECT_GT (img.getPixelAt (500, 285).getBrightness(), img.getPixelAt (500, 280).getBrightness());
    // The background keeps its border at the bottom right and is opaque metal in the middle.
    EXPECT_LT (img.getPixelAt (719, 479).getBrightness(), 0.2f);
}

TEST_F (SkinSnapshots, MixerPlatesShowNumberAndTwoNameLines)
{
    NameSlot plate (NameSlot::largePlate, 3);
    plate.setBounds (0, 0, 58, 44);
    plate.setLines ("BS1:0012", juce::String ("Grand Piano").paddedRight (' ', 20));
    const auto up = snapshot::write (plate, "plate-large");
    plate.mouseDown (mouseAt (plate, 5, 5));
    const auto down = snapshot::write (plate, "plate-large-pressed");
    NameSlot small (NameSlot::smallPlate, 0);
    small.setBounds (0, 0, 58, 18);
    small.setName ("ORGAN");
    const auto cat = snapshot::write (small, "plate-small");

    // Each line holds lit text pixels; the pressed plate has its sunken edge.
    const auto litIn = [] (const juce::Image& img, int y0, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 6; x < 56; ++x)
                n += img.getPixelAt (x, y).getBrightness() > 0.55f;
        return n;
    };
    EXPECT_GT (litIn (up, 3, 14), 5);
    EXPECT_GT (litIn (up, 17, 28), 5);
    EXPECT_GT (litIn (up, 29, 40), 5);
    EXPECT_EQ (snapshot::argb (down, 20, 0), 0xff000000u);
    EXPECT_EQ (snapshot::argb (down, 57, 20), 0xff777777u);
    EXPECT_NE (snapshot::argb (up, 57, 20), 0xff777777u);
    EXPECT_GT (litIn (cat, 3, 15), 5);
}
