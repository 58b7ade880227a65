// The two image panels of the program page: which controls each binds, where they sit and the
// picture painted under them.

#include "ui/selectors/PrgSelClass.h"

#include "link/roles/ParameterView.h"
#include "model/ParameterTable.h"
#include "ui/frame/Artwork.h"
#include "ui/frame/StsCont.h"

namespace
{
    // One of the seven channel controls, with its slot on the organ panel and its slot on the
    // effect-send panel.
    struct ChannelControl
    {
        const char* caption;
        int entry;                       // index among the channel's 16 entries
        int style;
        juce::Rectangle<int> organ, fxSend;
    };

    // In the organ panel's order of creation; the effect-send panel swaps "Aux 2 FX" and "Aux 1 Send".
    const ChannelControl channelControls[] = {
        { "Level",      ParameterTable::rowLevel,     StsContStyle::slider,      { 10, 200, 50, 180 },  { 320, 10, 50, 180 } },
        { "Pan",        ParameterTable::rowPan,       StsContStyle::knob,        { 5, 400, 60, 80 },    { 390, 115, 60, 80 } },
        { "Insert",     ParameterTable::rowInsertChain, StsContStyle::selectorBox, { 90, 200, 140, 36 }, { 480, 10, 140, 36 } },
        { "Aux 1 FX",   ParameterTable::rowAux1Chain, StsContStyle::selectorBox, { 90, 260, 140, 36 },  { 480, 65, 140, 36 } },
        { "Aux 2 FX",   ParameterTable::rowAux2Chain, StsContStyle::selectorBox, { 90, 320, 140, 36 },  { 650, 65, 140, 36 } },
        { "Aux 1 Send", ParameterTable::rowAux1Level, StsContStyle::knob,        { 90, 400, 60, 80 },   { 520, 115, 60, 80 } },
        { "Aux 2 Send", ParameterTable::rowAux2Level, StsContStyle::knob,        { 170, 400, 60, 80 },  { 690, 115, 60, 80 } },
    };
    // These orders hold indices into channelControls. A control's bound index is its position in
    // the order, so the two aux controls swap indices between the panels.
    constexpr int organOrder[] = { 0, 1, 2, 3, 4, 5, 6 };
    constexpr int fxSendOrder[] = { 0, 1, 2, 3, 5, 4, 6 };

    // Drawbar i sits at x = 360 + 66 × i; for example, the last drawbar (i = 8) is at x 888.
    constexpr int drawbarX0 = 360, drawbarPitch = 66, drawbarY = 212, drawbarW = 35, drawbarH = 178;
    // Each switch sits 10 px left of its drawbar, for example at x 350 for the first one, and is
    // wider than the drawbar.
    constexpr int switchY = 130, switchW = 52, switchH = 34;
    // The organ picture is drawn from x 100, so it ends at 100 + 976 = 1076.
    constexpr int organBackgroundWidth = 976, organBackgroundHeight = 221, organTop = 12, organLeftPart = 100;
    // The featureless strip of the organ background that widens the picture beyond its own width.
    constexpr int organFillerSourceX = 956, organFillerSourceW = 10;

    // Brown for the sub-octave pair, black for the fifths-and-thirds, white for the octaves.
    Artwork::Id drawbarPicture (int i)
    {
        // Drawbars 0 and 1 are brown; 4, 6 and 7 are black; all the others are white.
        if (i < 2)
            return Artwork::Id::drawbarBrown;
        return (i == 4 || i == 6 || i == 7) ? Artwork::Id::drawbarBlack : Artwork::Id::drawbarWhite;
    }

    int centreX (const juce::Rectangle<int>& r) noexcept { return r.getX() + r.getWidth() / 2; }
}

const std::array<const char*, 9> PrgSelClass::drawbarFootages { "16'", "5 1/3'", "8'", "4'", "2 2/3'", "2'", "1 3/5'", "1 1/3'", "1'" };
// The drawbars' controller numbers, in the same order as the footages, turned into parameter
// indices by ParameterTable::controllerIndex.
const std::array<int, 9> PrgSelClass::drawbarControllers { 12, 13, 22, 23, 24, 25, 26, 27, 28 };
const std::array<const char*, 9> PrgSelClass::switchLabels { "Brake", "On/Off", "Chor/Vib", "Depth", "On/Off", "Loud/Soft", "Decay F/S", "Pitch H/L", "Key Click" };
const std::array<int, 9> PrgSelClass::switchControllers { 80, 81, 82, 83, 85, 86, 87, 89, 90 };

void PrgSelClass::hideAllControls()
{
    for (auto& c : controls)
        c->setVisible (false);
    // Resetting the count makes the next bindControl reuse the pool from control 0.
    boundControlCount = 0;
}

StsCont& PrgSelClass::bindControl (int parameterIndex, const juce::String& caption, juce::Rectangle<int> slot,
                                   int minimum, int maximum, int style)
{
    // The next free pool control is used. The organ panel binds 7 + 9 + 9 = 25 of the 50 controls,
    // and the effect-send panel binds 7.
    const int i = boundControlCount++;
    auto& control = *controls[(size_t) i];
    control.setup (parameterIndex, caption, slot.getX(), slot.getY(), slot.getWidth(), slot.getHeight(), minimum, maximum, style);
    control.parameterIndex = parameterIndex;
    control.objectType = parameters().getParameterGroup (parameterIndex);
    control.channel = pageChannel;
    // slots keeps each bound control's rectangle, which the painters use to place labels and
    // brackets.
    slots[(size_t) i] = slot;
    control.setVisible (true);
    return control;
}

void PrgSelClass::buildChannelControls (bool organLayout)
{
    const auto& view = parameters();
    hideAllControls();
    for (int n : organLayout ? organOrder : fxSendOrder)
    {
        const auto& cc = channelControls[n];
        const int q = ParameterTable::rowIndex (pageChannel, cc.entry);
        // The flags are set on the control that bindControl is about to take, because
        // boundControlCount only advances inside bindControl.
        auto& next = *controls[(size_t) boundControlCount];
        next.knobLit = cc.entry == ParameterTable::rowPan;
        next.altLitColour = 0;
        auto& control = bindControl (q, cc.caption, organLayout ? cc.organ : cc.fxSend, view.getParameterMinimum (q), view.getParameterMaximum (q), cc.style);
        // slotControlIndex records the chain selectors' control indices: 2, 3 and 4 on the organ
        // panel, and 2, 3 and 5 on the effect-send panel.
        if (cc.entry == ParameterTable::rowInsertChain)      slotControlIndex[0] = boundControlCount - 1;
        else if (cc.entry == ParameterTable::rowAux1Chain)   slotControlIndex[1] = boundControlCount - 1;
        else if (cc.entry == ParameterTable::rowAux2Chain)   slotControlIndex[2] = boundControlCount - 1;
        // The effect-send panel's picture is already drawn when its controls are set up.
        if (! organLayout)
            control.captureBackground (composedImage);
    }
}

void PrgSelClass::buildOrganControls()
{
    const auto& view = parameters();
    // Each drawbar's control index is remembered so its switch can be placed from the drawbar's
    // slot.
    std::array<int, 9> drawbarIndex {};
    for (int i = 0; i < 9; ++i)
    {
        const juce::Rectangle<int> slot (drawbarX0 + drawbarPitch * i, drawbarY, drawbarW, drawbarH);
        drawbarIndex[(size_t) i] = boundControlCount;
        auto& bar = bindControl (ParameterTable::controllerIndex (pageChannel, drawbarControllers[(size_t) i]), {},
                                 slot, 0, 127, StsContStyle::drawbar);
        bar.altLitColour = 0;
        bar.images[0] = Artwork::get (drawbarPicture (i));
    }

    // With seven channel controls, the drawbars take indices 7 to 15 and the switches start at 16.
    firstSwitchIndex = boundControlCount;
    for (int i = 0; i < 9; ++i)
    {
        const auto bar = slots[(size_t) drawbarIndex[(size_t) i]];
        const int q = ParameterTable::controllerIndex (pageChannel, switchControllers[(size_t) i]);
        auto& sw = bindControl (q, switchLabels[(size_t) i], { bar.getX() - 10, switchY, switchW, switchH }, 0, 127,
                                StsContStyle::textToggle);
        sw.objectType = view.getParameterGroup (q);
        // The switches report channel 0: only the first channel's page shows their edits before the
        // controller's own change event comes back.
        sw.channel = 0;
        sw.altLitColour = 1;
    }
}

// Controls are bound before the picture is painted, because paintDrawbarPanel reads the drawbar
// and switch slots for its footages and brackets.
void PrgSelClass::buildOrganPanel()
{
    panelBackground = Artwork::get (Artwork::Id::organPanel);
    buildChannelControls (true);
    buildOrganControls();
    showImagePanel();
    // The controls moved even when the picture did not change.
    captureBoundBackgrounds();
}

void PrgSelClass::buildFxSendPanel()
{
    // The picture does not depend on the controls, so it is composed first and each channel
    // control captures it as it is bound.
    panelBackground = Artwork::get (Artwork::Id::fxSendPanel);
    showImagePanel();
    buildChannelControls (false);
}

juce::Rectangle<int> PrgSelClass::organFillerArea (int pageWidth)
{
    // The picture ends at the background's right edge; a wider page continues it with a plain strip
    // from there to its own edge.
    const int pictureRight = organLeftPart + organBackgroundWidth;
    // For example, a 1200 px page gets a filler of {1076, 12, 124, 221}; a 1000 px page gets none.
    if (pageWidth <= pictureRight)
        return {};
    return { pictureRight, organTop, pageWidth - pictureRight, organBackgroundHeight };
}

void PrgSelClass::paintDrawbarPanel()
{
    juce::Graphics g (composedImage);
    const int W = pageWidth;
    g.fillAll (juce::Colour (fillColour));

    g.setColour (juce::Colours::black);
    // The left 100 px come from the background's own left edge, and the full background follows
    // from x 100.
    Artwork::drawClamped (g, panelBackground, 0, organTop, organLeftPart, organBackgroundHeight, 0, 0, organLeftPart, organBackgroundHeight);
    Artwork::drawClamped (g, panelBackground, organLeftPart, organTop, organBackgroundWidth, organBackgroundHeight,
                          0, 0, organBackgroundWidth, organBackgroundHeight);
    if (const auto filler = organFillerArea (W); ! filler.isEmpty())
        Artwork::drawClamped (g, panelBackground, filler.getX(), filler.getY(), filler.getWidth(), filler.getHeight(),
                              organFillerSourceX, 0, organFillerSourceW, organBackgroundHeight);

    const juce::Colour ink (0xff2cadd3);
    g.setFont (juce::Font ("Arial", "Regular", 13.0f));
    g.setColour (ink);
    // With no organ controls bound, firstSwitchIndex can be below 9, and the footages are then
    // skipped.
    const int firstDrawbar = firstSwitchIndex - 9;
    for (int i = 0; i < 9 && firstDrawbar >= 0; ++i)
    {
        const auto bar = slots[(size_t) (firstDrawbar + i)];
        g.drawText (drawbarFootages[(size_t) i], bar.getX() - 2, 390, bar.getWidth(), 12, juce::Justification::centred, false);
    }

    // Brackets over the vibrato switches and the percussion switches, their titles between the arms.
    auto bracket = [&] (int left, int right, int top, int arm, const char* title)
    {
        // Lines rise from y 197 up to top at the centres of the outer switches, arms run inward at
        // y 196, and the title is centred between them. For example, switches 1 and 3 have centres
        // 442 and 574.
        const int a = centreX (slots[(size_t) (firstSwitchIndex + left)]);
        const int b = centreX (slots[(size_t) (firstSwitchIndex + right)]);
        g.fillRect (a, top, 1, 197 - top);
        g.fillRect (b, top, 1, 197 - top);
        g.fillRect (a, 196, arm + 1, 1);
        g.fillRect (b - arm, 196, arm + 1, 1);
        g.drawText (title, a, 188, b - a, 12, juce::Justification::centred, false);
    };
    bracket (1, 3, 182, 16, "Chorus / Vibrato");
    bracket (4, 7, 186, 54, "Percussion");
}

void PrgSelClass::paintFxSendPanel()
{
    juce::Graphics g (composedImage);
    const int W = pageWidth;
    g.fillAll (juce::Colour (fillColour));
    g.setColour (juce::Colours::black);
    // The top 142 source rows fill the top 198 rows; a wider page stretches a 10 px strip from x
    // 960, and a 24-row band from source row 142 spans the full width below.
    Artwork::drawClamped (g, panelBackground, 0, 0, 960, 198, 0, 0, 960, 142);
    if (W > 960)
        Artwork::drawClamped (g, panelBackground, 960, 0, W - 960, 198, 960, 0, 10, 142);
    Artwork::drawClamped (g, panelBackground, 0, 198, W, 24, 0, 142, 100, 24);
}
