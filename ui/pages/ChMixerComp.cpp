/*
 * The mixer page. A button bar of channel buttons sits above numChannels strips, whose controls
 * stand for entries of each channel's parameter row. Values come in through setParameter,
 * refreshChannel and refreshProgramSlot: the program entry goes to the channel button and category
 * plate, and the rest go to strip controls. User edits arrive in stsContChanged, which updates the
 * strip and passes the value on to the host. Clicks on chain slots and channel-button events queue
 * in pendingEvents, which is capped at maxPendingEvents with the oldest dropped, followed by a
 * change message.
 */
#include "ui/pages/ChMixerComp.h"

#include "link/roles/ObjectChoice.h"
#include "link/roles/ParameterView.h"
#include "model/ParameterTable.h"
#include "model/ObjProgramEditClass.h"
#include "model/ObjectCategories.h"
#include "ui/frame/EditorHost.h"
#include "ui/frame/EditorSkin.h"
#include "ui/frame/NameSlot.h"
#include "ui/frame/PageEvent.h"
#include "ui/frame/StsCont.h"
#include "ui/pages/MixButt.h"
#include "ui/pages/Mixer_Channel.h"
#include "ui/pages/Vu_Meter.h"

namespace
{
    using Table = ParameterTable;
    // The row entries past this one are not shown on a strip.
    constexpr int lastMirroredEntry = Table::rowProgramHigh;
    // Strip i starts 61·i pixels after the margin, e.g. strip 3 at 183.
    constexpr int stripPitch = 61;
    // A wider page is centred: at 1200 pixels the margin is (1200 − 974) / 2 = 113.
    constexpr int narrowestFullWidth = 974;

    // Clicks on these entries are also passed on as page events.
    bool isChainSlot (int p) noexcept { return p == Table::rowInsertChain || p == Table::rowAux1Chain || p == Table::rowAux2Chain; }
}

ChMixerComp::ChMixerComp (EditorHost& editorHost) : host (editorHost)
{
    // At scale 1 buildPanel reuses the page already cached in the skin.
    scale = 1.0f;
    buildPanel();
    createStrips();
    setSize (pageWidth, pageHeight);
}

ChMixerComp::~ChMixerComp()
{
    for (auto& s : strips)
        s.reset();
    buttonBar.reset();
}

void ChMixerComp::buildPanel()
{
    auto& skin = host.getSkin();
    // A page cached in the skin is shared with its readiness future, so it is composed only once.
    if (scale == 1.0f && skin.mixerPage.isValid())
    {
        pageImage = skin.mixerPage;
        pageReady = skin.mixerPageReady;
        return;
    }

    const int tw = (int) (58.0f * scale), th = (int) (582.0f * scale);
    juce::Image strip (juce::Image::ARGB, tw, th, true);
    {
        juce::Graphics g (strip);
        g.setColour (juce::Colour (0xff5b5b5b));
        g.drawRoundedRectangle (0.0f, 0.0f, 58.0f, 582.0f, 4.0f, 1.0f);
        // Boxes framing the strip's sections.
        for (auto r : { juce::Rectangle<int> (0, 0, 58, 56), { 0, 78, 58, 108 }, { 0, 185, 58, 108 }, { 0, 292, 58, 83 } })
            g.drawRect (r, 1);
        g.setFont (juce::Font ("Arial", 11.0f, juce::Font::plain));
        g.setColour (juce::Colour (0xffbbbbbb));
        g.drawText ("Output", 12, 26, 34, 16, juce::Justification::centred, false);
        g.drawText ("Alloc.", 2, 61, 34, 16, juce::Justification::centred, false);
    }

    // Every pixel of the page is opaque, so it is kept without alpha (the strips draw it as a plain
    // copy), and it is composed in bands of rows side by side, on worker threads: the picture exists
    // now and the strips wait for its pixels only when they first paint.
    constexpr int W = EditorSkin::mixerBackgroundWidth, H = EditorSkin::mixerBackgroundHeight;
    const auto backgroundLater = skin.feelAndLook.backgroundPictureLater (W, H, EditorSkin::mixerBackgroundTint);
    // juce::Image copies share pixels, so compose fills the same image the strips already hold.
    pageImage = juce::Image (juce::Image::RGB, W, H, true);
    auto compose = [page = pageImage, backgroundLater, strip]
    {
        // The wait for the background picture happens inside compose, on the worker when one was
        // started.
        const auto background = backgroundLater.get();
        FeelAndLook::drawInBands (juce::Image::RGB, W, H, FeelAndLook::backgroundBands (W, H), {},
                                  [&background, &strip] (juce::Graphics& g)
        {
            // Without a background picture the page is black.
            if (background.isValid())
                g.drawImageAt (background, 0, 0);
            else
                g.fillAll (juce::Colour (0xff000000));
            // Each channel's frame is stamped at x = 61·i, y = 62, e.g. channel 2 at x = 122.
            for (int i = 0; i < numChannels; ++i)
                g.drawImageAt (strip, stripPitch * i, 62);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x68030403), 40.0f, 232.0f,
                                                     juce::Colour (0x1ac3c3c3), 1168.0f, 616.0f, false));
            g.fillRect (0, 0, 976, 626);
        }, page);
    };
    try
    {
        // std::async throws std::system_error when no thread can be started; the future is shared
        // so every strip can wait on it.
        pageReady = std::async (std::launch::async, compose).share();
    }
    catch (const std::system_error&)
    {
        compose();    // no thread to spare: here
        // A future that is already ready keeps the strips' wait the same whether or not a worker
        // ran.
        std::promise<void> done;
        done.set_value();
        pageReady = done.get_future().share();
    }
    // Only the unscaled page goes into the skin, for later mixer pages to reuse.
    if (scale == 1.0f)
    {
        skin.mixerPage = pageImage;
        skin.mixerPageReady = pageReady;
    }
}

void ChMixerComp::createStrips()
{
    buttonBar = std::make_unique<MixButt>();
    addAndMakeVisible (*buttonBar);
    for (int i = 0; i < numChannels; ++i)
    {
        // Every strip gets the same page image and readiness future.
        strips[(size_t) i] = std::make_unique<Mixer_Channel> (host, i, pageImage, pageReady);
        addAndMakeVisible (*strips[(size_t) i]);
    }
    for (int i = 0; i < numChannels; ++i)
    {
        buttonBar->getChannelButton (i).addChangeListener (this);
        // Nobody acts on a category plate's clicks; the page takes them so they do not pile up.
        strips[(size_t) i]->getCategoryPlate().addChangeListener (this);
    }

    controlsPerStrip = Mixer_Channel::configuredControls;
    const auto& parameters = host.getParameters();
    for (auto& s : strips)
        for (int p = 0; p < controlsPerStrip; ++p)
        {
            auto& c = s->getControl (p);
            c.addListener (this);
            // parameterIndex is the control's place in the channel row, which is also the row
            // entry its value belongs to.
            c.parameterIndex = p;
            c.objectType = parameters.getParameterGroup (p);
            c.channel = s->getChannel();
            // The entries without a place on the strip (program, solo, mute) are not shown.
            c.setVisible (s->getLocalBounds().contains (c.getBounds()));
        }
}

void ChMixerComp::showPage (juce::Rectangle<int> area)
{
    // Narrower than 974 pixels, the margin is 0.
    margin = std::max (0, (area.getWidth() - narrowestFullWidth) / 2);
    setBounds (area);
    // The button bar is at most 974 wide and never reaches past the area's right edge.
    buttonBar->setBounds (margin, 0, juce::jmin (area.getWidth() - margin, narrowestFullWidth), 62);
    // Above the program page the mixer is its button bar alone: the strips show only where they fit.
    const bool stripsFit = area.getHeight() >= 62 + Mixer_Channel::stripHeight;
    for (int i = 0; i < numChannels; ++i)
    {
        strips[(size_t) i]->setBounds (margin + stripPitch * i, 62, Mixer_Channel::stripWidth, Mixer_Channel::stripHeight);
        strips[(size_t) i]->setVisible (stripsFit);
    }
}

void ChMixerComp::setParameter (int index, int value)
{
    const auto& c = host.getParameters();
    // Entries outside the channel group, and unknown indexes, do not concern this page.
    if (! c.hasParameter (index) || c.getParameterGroup (index) != ParameterGroup::channel)
        return;
    const int channel = c.getParameterChannel (index);
    const int p = c.getParameterIndexInGroup (index);
    // Entries past lastMirroredEntry have no control and are dropped.
    if (channel < 0 || channel >= numChannels || p < 0 || p > lastMirroredEntry)
        return;
    if (p == Table::rowProgram)
    {
        refreshProgramSlot (index, value);
        return;
    }
    // The control gets both the number and the host's text for it.
    strips[(size_t) channel]->getControl (p).setValue (value, c.getParameterValueText (index, value));
}

void ChMixerComp::refreshChannel (int channel)
{
    if (channel < 0 || channel >= numChannels)
        return;
    const auto& c = host.getParameters();
    // The strip's values; the program is the channel button's.
    for (int p = Table::rowInsertChain; p <= Table::rowMute; ++p)
    {
        if (p == Table::rowProgram)
            continue;
        const int index = Table::rowIndex (channel, p);
        setParameter (index, c.getParameterValue (index));
    }
}

void ChMixerComp::refreshAllPrograms()
{
    const auto& c = host.getParameters();
    for (int channel = 0; channel < numChannels; ++channel)
    {
        // Each channel's program entry refreshes its button, plate and strip.
        const int index = Table::rowIndex (channel, Table::rowProgram);
        setParameter (index, c.getParameterValue (index));
    }
}

void ChMixerComp::refreshProgramSlot (int index, int value)
{
    const int channel = host.getParameters().getParameterChannel (index);
    if (channel < 0 || channel >= numChannels)
        return;

    const auto& edit = host.getObjects().getProgramEdit (channel);
    auto& button = buttonBar->getChannelButton (channel);
    // e.g. program 7 shows as "0007".
    button.numberText = juce::String (value).paddedLeft ('0', 4);
    button.splitName (edit.getProgramName());
    button.repaint();

    const int category = edit.getCategory();
    auto& plate = strips[(size_t) channel]->getCategoryPlate();
    plate.categoryText = ObjectCategories::getProgramCategoryName (category);
    plate.repaint();

    // A new program brings new values, so the whole strip is refreshed.
    refreshChannel (channel);
}

void ChMixerComp::postChannelEvent (int type, int channel)
{
    // When the queue is full the oldest event is dropped, so it never exceeds maxPendingEvents.
    if ((int) pendingEvents.size() >= maxPendingEvents)
        pendingEvents.erase (pendingEvents.begin());
    // The chain row entry goes in as the event's type, together with the channel.
    pendingEvents.push_back (PageEvent::make (PageEvent::KIND_STRIP_CLICKED, 0, type, channel, 0));
    sendChangeMessage();
}

int ChMixerComp::getMeterLevel (int channel) const
{
    // An out-of-range channel reads as level 0.
    return channel >= 0 && channel < numChannels ? strips[(size_t) channel]->getMeter().getLevel() : 0;
}

void ChMixerComp::raiseMeter (int channel, int level)
{
    if (channel >= 0 && channel < numChannels)
        strips[(size_t) channel]->getMeter().setLevel (level);
}

void ChMixerComp::stsContChanged (StsCont* source, int64_t event)
{
    for (auto& s : strips)
        for (int p = 0; p < controlsPerStrip; ++p)
        {
            // The source is found by a linear search over every strip's controls.
            if (&s->getControl (p) != source)
                continue;

            const int channel = s->getChannel();
            const int entry = Table::rowIndex (channel, p);
            const int kind = PageEvent::kindOf (event);
            const int value = PageEvent::valueOf (event);
            // Only value changes and object choices are applied to the strip and the host; a chain
            // slot posts its event for any kind.
            if (kind == PageEvent::KIND_VALUE_CHANGED || kind == PageEvent::KIND_OBJECT_CHOSEN)
            {
                setParameter (entry, value);
                host.setParameterFromUi (entry, value);
            }
            if (isChainSlot (p))
                postChannelEvent (p, channel);
            return;
        }
}

void ChMixerComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    for (int i = 0; i < numChannels; ++i)
    {
        auto& button = buttonBar->getChannelButton (i);
        if (source == &button)
        {
            // Draining the button's events and sending nothing when it had none avoids an empty
            // change message.
            auto events = button.takePendingEvents();
            if (events.empty())
                return;
            for (auto e : events)
            {
                // The same cap as in postChannelEvent.
                if ((int) pendingEvents.size() >= maxPendingEvents)
                    pendingEvents.erase (pendingEvents.begin());
                pendingEvents.push_back (e);
            }
            sendChangeMessage();
            return;
        }
        auto& plate = strips[(size_t) i]->getCategoryPlate();
        if (source == &plate)
        {
            // The plate's events are taken and discarded.
            plate.takePendingEvents();
            return;
        }
    }
}
