/*
 * Shows the controls panel for one channel at a time: columns of sliders, knobs and toggles, each
 * bound through slotEntry to that channel's entry in ParameterTable. It also holds a grid of
 * channel buttons and one display per channel for slider bars, pitch bend and modulation. Picking
 * a channel, by button or by display, rebinds every slot and reloads its values. Edits from the
 * controls go to the host, and updateParameter routes incoming values either to the bound controls
 * or to another channel's display bars. Captions and the box are drawn once into an image that
 * paint places at the page margins.
 */
#include "ui/pages/kontrols.h"

#include "link/roles/ParameterView.h"
#include "model/MidiChannel.h"
#include "model/ParameterTable.h"
#include "ui/frame/Artwork.h"
#include "ui/frame/EditorHost.h"
#include "ui/frame/EditorSkin.h"
#include "ui/frame/PageEvent.h"
#include "ui/frame/StsBut.h"
#include "ui/frame/StsCont.h"
#include "ui/frame/StsLabel.h"
#include "ui/pages/ChannelCntrClass.h"

namespace
{
    // Panel positions of column k's controls.
    juce::Rectangle<int> sliderHome (int k) { return { 70 + 66 * k, 126, 40, 178 }; }
    juce::Rectangle<int> knobHome (int k)   { return { 56 + 66 * k, 46, 66, 60 }; }
    juce::Rectangle<int> toggleHome (int k) { return { 68 + 66 * k, 330, 40, 30 }; }

    const char* const knobCaptions[] { "FILTER 1", "FILTER 2", "ATTACK", "RELEASE", "MOTION", "FX 1", "FX 2", "DELAY", "REVERB" };
    const char* const sliderCaptions[] { "16'", "5 1/3'", "8'", "4'", "2 2/3'", "2'", "1 3/5'", "1 1/3'", "1'" };
    const char* const toggleCaptions[] { "BRAKE", "ON/OFF", "CHOR/VIB", "DEPTH", "ON/OFF", "LOUD/SOFT", "DECAY F/S", "PITCH H/L", "KEY CLICK" };
    constexpr int displayRowsTop = 430;
}

// Slot numbers index controlsIndexTable directly, so the slot count here must match the table's.
static_assert (kontrols::numSlots == ParameterTable::numControlsSlots);

int kontrols::slotEntry (int slot, int channel) noexcept
{
    // Each channel's entries sit controllersPerChannel apart: slot s of channel 2 is the table
    // entry plus twice that stride.
    return ParameterTable::controlsIndexTable[(size_t) slot] + ParameterTable::controllersPerChannel * channel;
}

kontrols::kontrols (EditorHost& h) : host (h)
{
    setOpaque (false);

    for (int k = 0; k < numColumns; ++k)
    {
        sliders[(size_t) k] = std::make_unique<StsCont> (&host);
        toggles[(size_t) k] = std::make_unique<StsCont> (&host);
        knobs[(size_t) k] = std::make_unique<StsCont> (&host);
        addChildComponent (*sliders[(size_t) k]);
        addChildComponent (*toggles[(size_t) k]);
        addChildComponent (*knobs[(size_t) k]);
    }
    for (int k = 0; k < numColumns; ++k)
    {
        // Column k uses slot k for its slider, 9 + k for its knob and 18 + k for its toggle, the
        // order getSlot reads back. Every control starts on channel 0, with range 0..127 and no
        // label.
        const auto setupAt = [] (StsCont& c, int slot, juce::Rectangle<int> r, int style)
        {
            c.setup (slotEntry (slot, 0), "", r.getX(), r.getY(), r.getWidth(), r.getHeight(), 0, 127, style);
        };
        setupAt (*sliders[(size_t) k], k, sliderHome (k), StsContStyle::slider);
        setupAt (*knobs[(size_t) k], 9 + k, knobHome (k), StsContStyle::knob);
        setupAt (*toggles[(size_t) k], 18 + k, toggleHome (k), StsContStyle::textToggle);
        toggles[(size_t) k]->caption = juce::String (k + 1);
    }
    for (int k = 0; k < 4; ++k)
        toggles[(size_t) k]->altLitColour = 1;

    // The sliders still stand at their panel positions: each keeps the part of the panel under it.
    background = renderBackground (host);
    for (auto& s : sliders)
        s->captureBackground (background);

    // The label shows the hovered parameter's short name; showPage moves it below the channel
    // buttons.
    nameLabel = std::make_unique<StsLabel>();
    nameLabel->setFontSpec ("", "Arial", 12.0f, juce::Colour (0xffbbbbbb));
    nameLabel->setBounds (754, 212, 200, 14);
    addAndMakeVisible (*nameLabel);

    for (auto& s : sliders)
    {
        s->setVisible (true);
        s->addListener (this);
    }
    for (int k = 0; k < numColumns; ++k)
    {
        knobs[(size_t) k]->setVisible (true);
        knobs[(size_t) k]->addListener (this);
        toggles[(size_t) k]->setVisible (true);
        toggles[(size_t) k]->addListener (this);
    }

    // Binding sets each slot's parameter index, channel and group before any value is shown.
    bindControls (0);
    for (int s = 0; s < numSlots; ++s)
        getSlot (s).hoverReports = true;

    for (int i = 0; i < numChannels; ++i)
    {
        auto b = std::make_unique<StsBut> (juce::String (MidiChannel::toMidiChannel (i)), 0, false, 12.0f, 20);
        addAndMakeVisible (*b);
        b->addListener (this);
        // The buttons form a grid four wide, with cells 56 by 36 px: button 5 sits at (56, 36)
        // before showPage offsets it.
        b->homeX = 56 * (i % 4);
        b->homeY = 36 * (i / 4);
        b->setButtonBounds (b->homeX, b->homeY, 50, 36);
        channelButtons[(size_t) i] = std::move (b);
    }
    for (int i = 0; i < numChannels; ++i)
    {
        channelDisplays[(size_t) i] = std::make_unique<ChannelCntrClass> (i);
        addAndMakeVisible (*channelDisplays[(size_t) i]);
        channelDisplays[(size_t) i]->addChangeListener (this);
    }
}

kontrols::~kontrols() = default;

// Slots below numColumns are sliders, the next numColumns are knobs, and every higher slot is a
// toggle; the slot must be below numSlots.
StsCont& kontrols::getSlot (int slot) const
{
    if (slot < numColumns)
        return *sliders[(size_t) slot];
    if (slot < 2 * numColumns)
        return *knobs[(size_t) (slot - numColumns)];
    return *toggles[(size_t) (slot - 2 * numColumns)];
}

void kontrols::bindControls (int channel)
{
    const auto& c = host.getParameters();
    for (int s = 0; s < numSlots; ++s)
    {
        const int p = slotEntry (s, channel);
        auto& control = getSlot (s);
        control.parameterIndex = p;
        control.channel = channel;
        // Only the binding changes here; setChannel shows the values afterwards.
        control.objectType = c.getParameterGroup (p);
    }
}

void kontrols::setChannel (int channel)
{
    // Out-of-range channels are clamped, so a channel past the end selects the last one.
    channel = juce::jlimit (0, numChannels - 1, channel);
    // The old button is deselected before currentChannel moves. When the same channel is picked
    // again, it is deselected and then selected back.
    auto& previous = *channelButtons[(size_t) currentChannel];
    if (previous.isSelected())
    {
        previous.setSelected (false);
        previous.repaint();
    }
    currentChannel = channel;
    auto& chosen = *channelButtons[(size_t) channel];
    if (! chosen.isSelected())
    {
        chosen.setSelected (true);
        chosen.repaint();
    }
    bindControls (channel);

    const auto& c = host.getParameters();
    const auto show = [&c] (StsCont& control)
    {
        const int v = c.getParameterValue (control.parameterIndex);
        // Values here are shown with their plain number as text, while updateParameter uses the
        // table's value text.
        control.setValue (v, juce::String (v));
    };
    for (auto& s : sliders)
        show (*s);
    for (int k = 0; k < numColumns; ++k)
    {
        show (*knobs[(size_t) k]);
        show (*toggles[(size_t) k]);
    }
}

void kontrols::showPage (juce::Rectangle<int> area)
{
    const int w = area.getWidth(), h = area.getHeight();
    // The panel is centred horizontally; a page narrower than the panel gives a negative margin.
    marginX = (w - panelWidth) / 2;
    marginY = 20;
    pageWidth = w;
    pageHeight = h;

    for (int k = 0; k < numColumns; ++k)
    {
        sliders[(size_t) k]->setBounds (sliderHome (k).translated (marginX, marginY));
        knobs[(size_t) k]->setBounds (knobHome (k).translated (marginX, marginY));
        toggles[(size_t) k]->setBounds (toggleHome (k).translated (marginX, marginY));
    }
    // Channel buttons sit to the right of the box, 700 px in and 60 px down from the panel's
    // corner.
    for (auto& b : channelButtons)
        b->setButtonBounds (b->homeX + marginX + 700, b->homeY + marginY + 60, 50, 36);

    setBounds (area);

    // The four rows of displays share the height left below the panel, at half size at most.
    const int rowsTop = marginY + displayRowsTop;
    const float rowPitch = (float) juce::jmax (0, h - rowsTop) / 4.0f;
    // Example: a height of 700 leaves rowPitch = (700 - 450) / 4 = 62.5 and a scale of (62.5 - 4)
    // / 160 = 0.37. At a height of 800 the scale would be 0.52, but it is limited to 235/460 and
    // then to 0.5.
    const float displayScale = juce::jlimit (0.1f, 0.5f, juce::jmin ((rowPitch - 4.0f) / 160.0f, 235.0f / 460.0f));
    // Display i goes in column i % 4, 239 px apart, and in row i / 4.
    for (int i = 0; i < numChannels; ++i)
        channelDisplays[(size_t) i]->placeAt (marginX + 239 * (i % 4), rowsTop + (int) (rowPitch * (float) (i / 4)), displayScale);

    // Below the channel buttons; its height does not follow the panel's margin.
    nameLabel->setBounds (marginX + 754, 228, 160, 24);
}

void kontrols::refreshAll()
{
    const auto& c = host.getParameters();
    for (int ch = 0; ch < numChannels; ++ch)
        for (int s = 0; s < numSlots; ++s)
        {
            // Every slot of every channel is routed, so the current channel's controls and all
            // other channels' slider bars are redrawn.
            const int p = slotEntry (s, ch);
            updateParameter (p, c.getParameterValue (p));
        }
}

void kontrols::setPitchBend (int channel, int value)
{
    // Channels outside 0..numChannels - 1 are ignored.
    if (channel >= 0 && channel < numChannels)
        channelDisplays[(size_t) channel]->setBar (ChannelCntrClass::pitchIndex, value);
}

void kontrols::setModWheel (int channel, int value)
{
    if (channel >= 0 && channel < numChannels)
        channelDisplays[(size_t) channel]->setBar (ChannelCntrClass::modIndex, value);
}

void kontrols::updateParameter (int p, int v)
{
    const auto& c = host.getParameters();
    // A parameter missing from the table counts as channel 0.
    const int channel = c.hasParameter (p) ? c.getParameterChannel (p) : 0;
    if (channel < 0 || channel >= numChannels)
        return;

    if (channel == currentChannel)
    {
        const auto text = c.getParameterValueText (p, v);
        for (int k = 0; k < numColumns; ++k)
            if (sliders[(size_t) k]->parameterIndex == p)
            {
                // A matching slider also drives bar k on this channel's display.
                sliders[(size_t) k]->setValue (v, text);
                channelDisplays[(size_t) channel]->setBar (k, v);
            }
        for (int k = 0; k < numColumns; ++k)
        {
            if (knobs[(size_t) k]->parameterIndex == p)
                knobs[(size_t) k]->setValue (v, text);
            if (toggles[(size_t) k]->parameterIndex == p)
                toggles[(size_t) k]->setValue (v, text);
        }
        return;
    }
    // Other channels show only their slider bars.
    for (int s = 0; s < numColumns; ++s)
        if (p == slotEntry (s, channel))
        {
            // Only the slider slots are searched, so knob and toggle values of other channels
            // change nothing on screen; the first match ends the search.
            channelDisplays[(size_t) channel]->setBar (s, v);
            return;
        }
}

void kontrols::stsContChanged (StsCont*, int64_t e)
{
    // One 64-bit event carries the kind, parameter, value and channel, and PageEvent reads each
    // back.
    const int kind = PageEvent::kindOf (e);
    const int p = PageEvent::argumentOf (e);
    const int v = PageEvent::valueOf (e);
    switch (kind)
    {
        case StsCont::dragged:
        case StsCont::toggled:
            // The page's own controls update only for edits on the shown channel, but the host
            // gets every drag or toggle.
            if (PageEvent::channelOf (e) == currentChannel)
                updateParameter (p, v);
            host.setParameterFromUi (p, v);
            break;
        case StsCont::entered:
            // Hovering over a control names its parameter in the label; leaving the control clears
            // it.
            nameLabel->setText (host.getParameters().getParameterShortName (p));
            break;
        case StsCont::left:
            nameLabel->setText ("");
            break;
        default:
            // The wheel edits nothing here.
            break;
    }
}

void kontrols::stsbutClicked (StsBut* source, int)
{
    // A click from anything other than a channel button does nothing.
    for (int i = 0; i < numChannels; ++i)
        if (channelButtons[(size_t) i].get() == source)
        {
            setChannel (i);
            return;
        }
}

void kontrols::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A change message from a channel display selects that channel, just as its button does.
    for (int i = 0; i < numChannels; ++i)
        if (channelDisplays[(size_t) i].get() == source)
        {
            setChannel (i);
            return;
        }
}

void kontrols::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff191919));
    // Built once: nothing on the panel changes while the page exists.
    if (! background.isValid())
        background = renderBackground (host);
    // The image is drawn unscaled, at the margins that showPage computed.
    g.drawImageAt (background, marginX, marginY);
}

juce::Image kontrols::renderBackground (EditorHost& host)
{
    // The image starts cleared to transparent, one panel in size.
    juce::Image img (juce::Image::ARGB, panelWidth, panelHeight, true);
    juce::Graphics g (img);
    host.getSkin().feelAndLook.drawBackground (g, 0, 0, panelWidth, panelHeight, 0xff000000);

    g.setColour (juce::Colour (0xffdddddd));
    for (int k = 0; k < numColumns; ++k)
    {
        g.setFont (juce::Font ("Arial", 12.0f, juce::Font::plain));
        // Captions sit under each part of column k: knobs end at y 106, and sliders end at 304
        // with their captions at 306. Toggle captions are at 320, above the toggles at 330.
        g.drawText (knobCaptions[k], 56 + 66 * k, 106, 66, 12, juce::Justification::centred, true);
        g.setFont (juce::Font ("Arial", "Italic", 12.0f));
        g.drawText (sliderCaptions[k], 56 + 66 * k, 306, 66, 12, juce::Justification::centred, true);
        // Toggle captions keep the italic font set for the slider captions.
        g.drawText (toggleCaptions[k], 56 + 66 * k, 320, 66, 12, juce::Justification::centred, true);
    }

    g.setFont (juce::Font ("Arial", "Bold", 12.0f));
    g.setColour (juce::Colour (0xffc0c0c0));
    g.drawText ("Channels:", 700, 40, 90, 14, juce::Justification::topLeft, false);

    // The titled box around the controls: as the shared text plate, but 360 high.
    g.setColour (juce::Colour (0xff000000));
    // The two caps close the grey title strip at x 42 and x 650; the strip fills the space between
    // them, from 54 to 650.
    g.drawImage (Artwork::get (Artwork::Id::titleCapLeft), 42, 20, 12, 26, 0, 0, 12, 26);
    g.drawImage (Artwork::get (Artwork::Id::titleCapRight), 650, 20, 12, 26, 0, 0, 12, 26);
    g.setColour (juce::Colour (0xffa8a8a8));
    g.fillRect (54, 20, 596, 14);
    g.setColour (juce::Colour (0xffb1b1b1));
    // The box is 620 by 360 from (42, 20), so its bottom edge runs along y 380.
    g.drawRoundedRectangle (42.0f, 20.0f, 620.0f, 360.0f, 12.0f, 1.9f);
    g.setFont (juce::Font ("Arial", "Regular", 12.0f));
    g.setColour (juce::Colour (0xff000000));
    g.drawText ("CONTROL", 42, 20, 620, 14, juce::Justification::centred, true);

    // Hides the middle of the box's bottom edge, where the switch groups are named.
    img.moveImageSection (142, 374, 10, 390, 420, 10);

    g.setColour (juce::Colour (0xffb1b1b1));
    const auto line = [&g] (int x1, int y1, int x2, int y2)
    {
        g.drawLine ((float) x1, (float) y1, (float) x2, (float) y2, 1.9f);
    };
    // Short brackets end the edge on each side of the two group names: 154..286 for CHORUS/VIBRATO
    // and 352..550 for PERCUSION, each end turning up 10 px.
    line (154, 380, 154, 370);
    line (154, 380, 164, 380);
    line (286, 380, 276, 380);
    line (286, 380, 286, 370);
    line (352, 380, 352, 370);
    line (352, 380, 402, 380);
    line (550, 380, 500, 380);
    line (550, 380, 550, 370);
    g.setFont (juce::Font ("Arial", "Italic", 12.0f));
    g.setColour (juce::Colour (0xffdddddd));
    // Each name is centred in its bracket span, over the covered part of the edge.
    g.drawText ("CHORUS/VIBRATO", 154, 370, 132, 20, juce::Justification::centred, true);
    g.drawText ("PERCUSION", 352, 370, 198, 20, juce::Justification::centred, true);
    return img;
}
