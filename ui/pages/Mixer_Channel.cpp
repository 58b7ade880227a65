/*
 * Builds one channel's mixer strip over a slice of the shared page image: fifteen control slots
 * and a meter, all added hidden, and a visible category plate. The first fourteen slots are set up
 * from the layout table, and each takes its range from the host's parameter entry for this channel
 * and row; the fifteenth is created but never set up. Painting waits on the page's future, then
 * draws the slice, or a dark fill when there is no image.
 */
#include "ui/pages/Mixer_Channel.h"

#include "link/roles/ParameterView.h"
#include "model/ParameterTable.h"
#include "ui/frame/EditorHost.h"
#include "ui/frame/NameSlot.h"
#include "ui/frame/StsCont.h"
#include "ui/pages/Vu_Meter.h"

namespace
{
    struct ControlLayout
    {
        const char* caption;
        int x, y, w, h;
        int style;
    };

    // The strip's controls by entry p of the channel. Ranges come from the parameter table.
    constexpr ControlLayout layouts[Mixer_Channel::configuredControls] = {
        { "Insert", 2,    2,   54, 26,  202 },   // insert effect chain
        { "",       12,   40,  34, 11,  203 },   // insert output
        { "",       36,   64,  14, 8,   101 },   // effect allocation
        { "Aux 1",  2,    82,  54, 26,  202 },   // aux 1 effect chain
        { "",       2,    110, 54, 60,  3 },     // aux 1 send
        { "",       12,   170, 34, 11,  203 },   // aux 1 output
        { "Aux 2",  2,    190, 54, 26,  202 },   // aux 2 effect chain
        { "",       2,    218, 54, 60,  3 },     // aux 2 send
        { "",       12,   278, 34, 11,  203 },   // aux 2 output
        { "Pan",    2,    294, 54, 76,  3 },     // pan
        { "",       18,   384, 34, 180, 4 },     // level
        { "",       -100, -100, 10, 10, 0 },     // program: shown on the channel button instead
        { "",       -100, 348, 30, 14,  1 },     // solo
        { "",       -100, 368, 30, 14,  1 },     // mute
    };
}

Mixer_Channel::Mixer_Channel (EditorHost& host, int channelIndex, const juce::Image& pageImage, std::shared_future<void> pageReady)
    : channel (channelIndex), stripReady (std::move (pageReady))
{
    setOpaque (true);
    // The slice uses the same 61-pixel pitch and 62-pixel top as the channel-button bar, so
    // channel 2 reads from x 122.
    if (pageImage.isValid())
        stripImage = pageImage.getClippedImage ({ 61 * channel, 62, stripWidth, stripHeight });

    meter = std::make_unique<Vu_Meter>();
    addChildComponent (*meter);
    for (auto& c : controls)
    {
        c = std::make_unique<StsCont> (&host);
        addChildComponent (*c);
    }
    meter->setDefaultBounds();

    const auto& parameters = host.getParameters();
    for (int p = 0; p < configuredControls; ++p)
    {
        const auto& l = layouts[p];
        // Each control p reads the bounds of its own parameter entry, so its range follows the
        // table rather than the layout.
        const int entry = ParameterTable::rowIndex (channel, p);
        auto& c = *controls[(size_t) p];
        if (p == ParameterTable::rowPan)
            c.knobLit = true;
        c.setup (p, l.caption, l.x, l.y, l.w, l.h, parameters.getParameterMinimum (entry), parameters.getParameterMaximum (entry), l.style);
        // Only the output switches (style 203) get these three value captions.
        if (l.style == 203)
            c.valueCaptions.addArray ({ "PRG", "PRE", "POST" });
        c.labelColour = juce::Colour (0xffdddddd);
    }

    categoryPlate = std::make_unique<NameSlot> (1, 0);
    addAndMakeVisible (*categoryPlate);
    categoryPlate->setBounds (0, stripHeight - 18, 58, 18);

    setSize (stripWidth, stripHeight);
}

Mixer_Channel::~Mixer_Channel() = default;

void Mixer_Channel::paint (juce::Graphics& g)
{
    // A default-constructed future is not valid and waiting on it is undefined, so only a future
    // that was given is waited on.
    if (stripReady.valid())
        stripReady.wait();
    if (stripImage.isValid())
        g.drawImageAt (stripImage, 0, 0);
    else
        g.fillAll (juce::Colour (0xff161616));
}
