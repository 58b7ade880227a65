#include <gtest/gtest.h>

#include "HostedKeyboard.h"
#include "MouseAt.h"
#include "Snapshot.h"
#include "ui/frame/LCD_Comp.h"
#include "ui/frame/NameSlot.h"
#include "ui/frame/StsBut.h"
#include "ui/pages/ChMixerComp.h"
#include "ui/pages/MixButt.h"
#include "ui/pages/ProgPanel.h"
#include "ui/selectors/PrgSelClass.h"
#include "ui/selectors/StpSelClass.h"
#include "ui/pages/ZonesArray.h"
#include "ui/frame/ZetCont.h"
#include "ui/setup/RecTrn.h"

#include <algorithm>
#include <set>

// Every page and window of the editor, at the smallest, the default and the largest size the editor
// allows, painted through a context that watches the text: no text is cut by its box or shortened
// without an ellipsis, no control lies outside the editor or its parent, and no control that takes
// clicks lies under another one. Each picture is written as a snapshot (layout_<size>_<view>.png).
namespace
{
    // What was laid out for drawing last, and how much of it was drawn.
    struct TextRun
    {
        juce::String text;
        int inked = 0;        // characters that leave ink
        int drawn = 0;        // glyphs drawn since the layout
        bool ellipsis = false;
        int echoed = 0;       // characters looked at one by one after the layout
    };

    struct TextWatch
    {
        TextRun run;
        std::vector<std::string>* faults = nullptr;

        // A run drawn in part is a text cut short: fine with an ellipsis, a fault without one.
        void close()
        {
            if (faults != nullptr && run.drawn > 0 && run.drawn < run.inked && ! run.ellipsis)
                faults->push_back ("'" + run.text.toStdString() + "' shortened without an ellipsis ("
                                   + std::to_string (run.drawn) + " of " + std::to_string (run.inked) + ")");
            run = {};
        }

        void laidOut (const juce::String& text)
        {
            // The framework then looks at each character of the text on its own, in order.
            if (text.length() == 1 && run.echoed < run.text.length() && run.text[run.echoed] == text[0])
            {
                ++run.echoed;
                return;
            }
            // The framework lays out its two dots right after the text it shortens.
            if (text == ".." && run.text.isNotEmpty() && run.drawn == 0)
            {
                run.ellipsis = true;
                return;
            }
            close();
            run.text = text;
            for (auto c : text)
                run.inked += juce::CharacterFunctions::isWhitespace (c) ? 0 : 1;
        }
    };

    TextWatch watch;

    // The system's typeface, telling the watch what is laid out.
    struct WatchedTypeface : juce::Typeface
    {
        explicit WatchedTypeface (juce::Typeface::Ptr t) : juce::Typeface (t->getName(), t->getStyle()), inner (t) {}
        float getAscent() const override                 { return inner->getAscent(); }
        float getDescent() const override                { return inner->getDescent(); }
        float getHeightToPointsFactor() const override   { return inner->getHeightToPointsFactor(); }
        float getStringWidth (const juce::String& s) override { return inner->getStringWidth (s); }
        void getGlyphPositions (const juce::String& s, juce::Array<int>& g, juce::Array<float>& x) override
        {
            watch.laidOut (s);
            inner->getGlyphPositions (s, g, x);
        }
        bool getOutlineForGlyph (int glyph, juce::Path& p) override { return inner->getOutlineForGlyph (glyph, p); }
        juce::EdgeTable* getEdgeTableForGlyph (int glyph, const juce::AffineTransform& t, float h) override
        {
            return inner->getEdgeTableForGlyph (glyph, t, h);
        }
        bool isHinted() const override                   { return inner->isHinted(); }
        juce::Typeface::Ptr inner;
    };

    struct WatchedLook : juce::LookAndFeel_V4
    {
        juce::Typeface::Ptr getTypefaceForFont (const juce::Font& f) override
        {
            return new WatchedTypeface (juce::LookAndFeel_V4::getTypefaceForFont (f));
        }
    };

    // Draws as the software renderer does; checks the ink of every glyph against the clip it is drawn in.
    struct WatchingContext : juce::LowLevelGraphicsContext
    {
        explicit WatchingContext (juce::Image& image) : inner (image) {}
        juce::LowLevelGraphicsSoftwareRenderer inner;
        std::vector<std::string>* faults = nullptr;
        std::vector<juce::Rectangle<float>> inks;   // every glyph drawn, where the context drew it

        bool isVectorDevice() const override                          { return false; }
        void setOrigin (juce::Point<int> p) override                  { inner.setOrigin (p); }
        void addTransform (const juce::AffineTransform& t) override   { inner.addTransform (t); }
        float getPhysicalPixelScaleFactor() override                  { return inner.getPhysicalPixelScaleFactor(); }
        bool clipToRectangle (const juce::Rectangle<int>& r) override { return inner.clipToRectangle (r); }
        bool clipToRectangleList (const juce::RectangleList<int>& r) override { return inner.clipToRectangleList (r); }
        void excludeClipRectangle (const juce::Rectangle<int>& r) override { inner.excludeClipRectangle (r); }
        void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override { inner.clipToPath (p, t); }
        void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override { inner.clipToImageAlpha (i, t); }
        bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return inner.clipRegionIntersects (r); }
        juce::Rectangle<int> getClipBounds() const override           { return inner.getClipBounds(); }
        bool isClipEmpty() const override                             { return inner.isClipEmpty(); }
        void saveState() override                                     { inner.saveState(); }
        void restoreState() override                                  { inner.restoreState(); }
        void beginTransparencyLayer (float o) override                { inner.beginTransparencyLayer (o); }
        void endTransparencyLayer() override                          { inner.endTransparencyLayer(); }
        void setFill (const juce::FillType& f) override               { inner.setFill (f); }
        void setOpacity (float o) override                            { inner.setOpacity (o); }
        void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override { inner.setInterpolationQuality (q); }
        void fillRect (const juce::Rectangle<int>& r, bool replace) override { inner.fillRect (r, replace); }
        void fillRect (const juce::Rectangle<float>& r) override      { inner.fillRect (r); }
        void fillRectList (const juce::RectangleList<float>& r) override { inner.fillRectList (r); }
        void fillPath (const juce::Path& p, const juce::AffineTransform& t) override { inner.fillPath (p, t); }
        void drawImage (const juce::Image& i, const juce::AffineTransform& t) override { inner.drawImage (i, t); }
        void drawLine (const juce::Line<float>& l) override           { inner.drawLine (l); }
        void setFont (const juce::Font& f) override                   { inner.setFont (f); }
        const juce::Font& getFont() override                          { return inner.getFont(); }

        void drawGlyph (int glyph, const juce::AffineTransform& t) override
        {
            ++watch.run.drawn;
            const auto& font = inner.getFont();
            juce::Path outline;
            font.getTypefacePtr()->getOutlineForGlyph (glyph, outline);
            const auto ink = outline.getBoundsTransformed (juce::AffineTransform::scale (font.getHeight() * font.getHorizontalScale(),
                                                                                          font.getHeight()).followedBy (t));
            inks.push_back (ink);
            // A quarter of a pixel is rounding, not a cut.
            if (faults != nullptr && ! ink.isEmpty() && ! inner.getClipBounds().toFloat().expanded (0.25f).contains (ink))
            {
                if (getenv ("WALK_DEBUG")) fprintf (stderr, "GLYPH [%s] %d ink %s clip %s\n", watch.run.text.toRawUTF8(), glyph, ink.toString().toRawUTF8(), inner.getClipBounds().toString().toRawUTF8());
                faults->push_back ("'" + watch.run.text.toStdString() + "' cut by its box");
            }
            inner.drawGlyph (glyph, t);
        }
    };

    // The framework keeps the last 128 layouts of each way of drawing text and draws them again
    // without laying them out: drawing as many others first makes each text of a view laid out.
    void flushTextLayouts()
    {
        juce::Image scratch (juce::Image::RGB, 8, 8, false);
        juce::Graphics g (scratch);
        for (int i = 0; i < 130; ++i)
        {
            const auto s = "flush " + juce::String (i);
            g.drawText (s, juce::Rectangle<float> (0.0f, 0.0f, 4.0f, 4.0f), juce::Justification::centred, false);
            g.drawSingleLineText (s, 0, 4);
            g.drawFittedText (s, 0, 0, 4, 4, juce::Justification::centred, 1);
        }
    }

    std::string describe (const juce::Component& c)
    {
        auto name = std::string (typeid (c).name());
        return name + (c.getName().isNotEmpty() ? " " + c.getName().toStdString() : std::string())
               + (c.getTitle().isNotEmpty() ? " " + c.getTitle().toStdString() : std::string());
    }

    bool takesClicks (const juce::Component& c)
    {
        bool self = false, children = false;
        c.getInterceptsMouseClicks (self, children);
        return self;
    }

    // A keyboard's black keys lie over its white keys, and the keyboard strip floats over the page.
    bool overlapsByDesign (const juce::Component& under, const juce::Component& over)
    {
        const auto name = [] (const juce::Component& c) { return juce::String (typeid (c).name()); };
        return name (over).contains ("KeyBrd") || (name (under).contains ("PianoKey")
                                                  && (name (over).contains ("PianoKey") || name (over).contains ("KeyOverlay")));
    }

    // Controls outside the editor or their parent (their inside is not looked at then), and
    // clickable controls under a later sibling that takes the clicks instead.
    void checkPlaces (juce::Component& editor, juce::Component& c, std::vector<std::string>& faults)
    {
        const auto inEditor = editor.getLocalArea (&c, c.getLocalBounds().toFloat());
        if (! editor.getLocalBounds().toFloat().expanded (0.5f).contains (inEditor))
        {
            faults.push_back (describe (c) + " outside the editor at " + inEditor.toString().toStdString());
            return;
        }
        if (auto* parent = c.getParentComponent(); parent != nullptr && parent != &editor
            && ! parent->getLocalBounds().contains (c.getBounds()))
        {
            faults.push_back (describe (c) + " outside its parent " + describe (*parent) + " at " + c.getBounds().toString().toStdString());
            return;
        }

        std::vector<juce::Component*> shown;
        for (auto* child : c.getChildren())
            if (child->isVisible() && ! child->getBounds().isEmpty())
                shown.push_back (child);
        // A window over the whole parent covers what lies behind it on purpose.
        const auto window = [&] (const juce::Component* w) { return w->getBounds().contains (c.getLocalBounds()); };
        const auto behindWindow = [&] (size_t i)
        {
            return std::any_of (shown.begin() + (std::ptrdiff_t) i, shown.end(), [&] (auto* w) { return window (w); });
        };
        for (size_t i = 0; i < shown.size(); ++i)
        {
            checkPlaces (editor, *shown[i], faults);
            if (! takesClicks (*shown[i]) || behindWindow (i))
                continue;
            for (size_t j = i + 1; j < shown.size(); ++j)
                // (A window over a whole page covers it on purpose too.)
                if (! window (shown[j]) && takesClicks (*shown[j]) && shown[j]->getBounds().intersects (shown[i]->getBounds())
                    && ! shown[j]->getBounds().contains (shown[i]->getBounds())
                    && ! overlapsByDesign (*shown[i], *shown[j]))
                    faults.push_back (describe (*shown[i]) + " under " + describe (*shown[j]) + " at "
                                      + shown[i]->getBounds().getIntersection (shown[j]->getBounds()).toString().toStdString());
        }
    }

    struct LayoutWalk : HostedKeyboard
    {
        WatchedLook look;
        std::vector<std::string> faults;

        void SetUp() override
        {
            juce::LookAndFeel::setDefaultLookAndFeel (&look);
            juce::Typeface::clearTypefaceCache();
            HostedKeyboard::SetUp();
        }

        void TearDown() override
        {
            HostedKeyboard::TearDown();
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
            juce::Typeface::clearTypefaceCache();
        }

        // Paints the editor through the watching context, checks it and writes the snapshot.
        void look_at (const juce::String& name)
        {
            ASSERT_TRUE (testsupport::pumpUntilIdle());
            std::vector<std::string> found;
            flushTextLayouts();
            juce::Image image (juce::Image::RGB, editor->getWidth(), editor->getHeight(), true);
            {
                WatchingContext context (image);
                context.faults = &found;
                watch.faults = &found;
                watch.run = {};
                juce::Graphics g (context);
                editor->paintEntireComponent (g, true);
                watch.close();
                watch.faults = nullptr;
            }
            for (auto* child : editor->getChildren())
                if (child->isVisible())
                    checkPlaces (*editor, *child, found);
            snapshot::writeImage (image, "layout_" + name);
            // One line for each distinct fault.
            std::set<std::string> seen;
            for (auto& f : found)
                if (seen.insert (f).second)
                    faults.push_back (name.toStdString() + ": " + f);
        }
    };

    void click (juce::Component& c, int x = 5, int y = 5)
    {
        c.mouseDown (mouseAt (c, x, y));
        c.mouseUp (mouseAt (c, x, y));
    }
}

TEST_F (LayoutWalk, EveryViewFitsAtTheSmallestDefaultAndLargestSize)
{
    // The editor's own limits and its default size.
    struct Size { int w, h; const char* name; };
    for (auto size : { Size { 452, 150, "smallest" }, Size { 1028, 730, "default" }, Size { 1233, 1092, "largest" } })
    {
        SCOPED_TRACE (size.name);
        processor->getController().getSession().setKeyboardShown (false);
        openEditor();
        editor->setSize (size.w, size.h);
        ASSERT_EQ (editor->getWidth(), size.w);
        ASSERT_EQ (editor->getHeight(), size.h);
        const juce::String at (size.name);

        main->handleAppBarCommand (MainComp::cmdMixer);
        look_at (at + "_mixer");

        // A channel's program page, as its button on the mixer opens it.
        auto& mixer = dynamic_cast<ChMixerComp&> (*main->getMixer());
        click (mixer.getButtonBar().getChannelButton (0), 10, 10);
        ASSERT_TRUE (testsupport::pumpUntil ([&]
        {
            auto* page = dynamic_cast<PrgSelClass*> (main->getProgramPage());
            return page != nullptr && page->isVisible() && page->getPageProgram() > 0 && ! page->isRefreshArmed();
        }));
        look_at (at + "_program");
        auto& programPage = dynamic_cast<PrgSelClass&> (*main->getProgramPage());
        click (programPage.getLcd());
        ASSERT_TRUE (programPage.isPanelOpen());
        look_at (at + "_program_list");
        click (programPage.getProgramPanel().getCloseButton());

        main->handleAppBarCommand (MainComp::cmdMulti);
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return main->getMultiPage() != nullptr && main->getMultiPage()->isVisible(); }));
        look_at (at + "_multi");

        main->handleAppBarCommand (MainComp::cmdControls);
        ASSERT_NE (main->getControls(), nullptr);
        look_at (at + "_controls");

        main->handleAppBarCommand (MainComp::cmdMixer);
        main->handleAppBarCommand (MainComp::cmdKeys);
        look_at (at + "_keys");

        main->handleAppBarCommand (MainComp::cmdMidi);
        ASSERT_NE (main->getSetupOverlay(), nullptr);
        look_at (at + "_midi_setup");
        main->openConnectionCheck (true);
        ASSERT_NE (main->getConnectionCheck(), nullptr);
        look_at (at + "_connection_check");
        main->openConnectionCheck (false);
        main->showMidiSetup (false);
        main->handleAppBarCommand (MainComp::cmdKeys);

        for (int mode : { 2012, 2013 })
        {
            main->openTransferWindow (true, mode);
            auto* window = dynamic_cast<RecTrn*> (main->getTransferWindow());
            ASSERT_NE (window, nullptr);
            window->clickButton (138);
            look_at (at + (mode == 2012 ? "_receive" : "_transmit"));
            main->openTransferWindow (false, 0);
        }

        main->openPage (102, true, 0);
        look_at (at + "_about");
        main->openPage (102, false);

        rig.reset();
    }

    for (auto& f : faults)
        ADD_FAILURE() << f;
}

// A key-zone note box draws its note left of its arrow: "G#-1" keeps its last character clear.
TEST_F (LayoutWalk, ANoteBoxKeepsItsTextClearOfItsArrow)
{
    openEditor();
    main->handleAppBarCommand (MainComp::cmdMulti);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return main->getMultiPage() != nullptr && main->getMultiPage()->isVisible(); }));
    auto& low = dynamic_cast<StpSelClass&> (*main->getMultiPage()).getZoneRows().getLow (0);
    low.setValue (8);
    ASSERT_EQ (low.getValueText(), "G#-1");

    juce::Image image (juce::Image::ARGB, low.getWidth(), low.getHeight(), true);
    WatchingContext context (image);
    {
        juce::Graphics g (context);
        low.paintEntireComponent (g, true);
    }
    ASSERT_FALSE (context.inks.empty());
    const int arrowLeft = low.getWidth() - 14;
    for (auto& ink : context.inks)
        EXPECT_LE (ink.getRight(), (float) arrowLeft + 0.25f) << "a character under the arrow at " << ink.toString();
    snapshot::writeImage (image, "layout_note_box");
}
