#pragma once

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>
#include <vector>

// The editor's embedded artwork (PNG, drawn by tools/artwork into resources/). Every image is read
// through the image cache keyed by the address of its embedded data: the first reader decodes it,
// every later reader (in any editor of any processor) shares the decoded image.
//
//   Id                  size        who draws it / slicing
//   logo                564 x 62    tab bar logo
//   woodSide            22 x 768    side cheeks (opaque)
//   windowTools         54 x 30     window-tool strip: 3 cells of 17 x 15 (pitch 18), normal row, hover row
//   panelTexture        1009 x 114  brushed band of drawBackground (opaque)
//   panelTint           953 x 253   tint overlay of drawBackground (mostly clear)
//   panelCornerTL..BR   7 x 7       drawPanel / drawBackground corners
//   panelEdgeTop/Bottom 50 x 7      stretched along the panel's top and bottom
//   panelEdgeLeft/Right 7 x 50      stretched along the panel's sides
//   frameCornerTL..BL   10 x 10     drawFrame corners
//   frameEdgeTop/Bottom 267 x 4     drawFrame, stretched
//   frameEdgeLeft/Right 4 x 425     drawFrame, stretched
//   knobStrip, knobStripLit 2584 x 46  knob filmstrips: 55 frames of 46 x 46 at a 47-pixel pitch
//   knobBase            48 x 48     knob's cast shadow
//   sliderThumb         36 x 13     vertical slider's cap ("value plate")
//   selectorBox         200 x 22    selector / value box (the selector controls read its top 18 rows)
//   selectorButton      14 x 22     the box's button
//   selectorOverlay     113 x 17    glass over the box (read as 100 x 17)
//   programBox          181 x 22    program box look of the value control
//   ledOff, ledOn       19 x 12     LED styles of the parameter control
//   numberBox           54 x 13     number-box style
//   switchUp, switchDown 34 x 11    two-state switch style
//   checkOff, checkOn, checkDown 20 x 11  set-up overlay's check box
//   rateSlider, rateSliderDown 200 x 18  latency slider body, its pressed-arrows version (arrows 18 wide)
//   plateLarge          58 x 44     mixer channel button plate (opaque)
//   plateSmall          58 x 18     mixer category plate (opaque)
//   keyWhite, keyWhiteDown 25 x 152 piano keys (opaque)
//   keyBlack, keyBlackDown 16 x 100 piano keys (opaque)
//   titleCapLeft/Right  12 x 26     titled group box caps
//   listBackground      246 x 360   object list background (opaque)
//   listThumb           25 x 43     object list scroll thumb (opaque)
//   lcdTiles            4453 x 520  display tiles: 21 columns x 5 rows of 212 x 103 (opaque)
//   aboutArt            500 x 375   about panel picture (opaque)
//   organPanel          976 x 221   program page organ panel (opaque)
//   fxSendPanel         1006 x 604  program page effect-send panel (opaque)
//   drawbarBrown/White/Black 32 x 151  drawbar pictures (handle rows 101..150)
//   meter               3 x 107     mixer activity meter gradient (opaque)
//   keysBar             1216 x 24   keyboard strip's top bar (opaque)
//   wheelWell           81 x 206    wheel recess (opaque)
//   wheelStrip          2378 x 260  wheel filmstrip: 35 frames of 65 x 260 at a 68-pixel pitch from x 1
//   velocityBox         27 x 13     velocity bar's value box
//   octaveMap           269 x 18    octave map: 3.573 pixels per white key (opaque)
//   zoneKeyboard        341 x 14    key-zone keyboard: 35 pixels an octave (opaque)
//   channelDisplay      230 x 80    channel display background (opaque)
//   channelBarCap       6 x 15      channel display fader cap
//   channelLeds         33 x 42     channel display LED column: 11 frames of 3 x 42, frame n lights n
//   channelWheelCap     13 x 17     channel display wheel cap
namespace Artwork
{
    enum class Id
    {
        logo, woodSide, windowTools,
        panelTexture, panelTint, panelCornerTL, panelCornerTR, panelCornerBL, panelCornerBR,
        panelEdgeTop, panelEdgeBottom, panelEdgeLeft, panelEdgeRight,
        frameCornerTL, frameCornerTR, frameCornerBR, frameCornerBL,
        frameEdgeTop, frameEdgeBottom, frameEdgeLeft, frameEdgeRight,
        knobStrip, knobStripLit, knobBase, sliderThumb,
        selectorBox, selectorButton, selectorOverlay, programBox,
        ledOff, ledOn, numberBox, switchUp, switchDown,
        checkOff, checkOn, checkDown, rateSlider, rateSliderDown,
        plateLarge, plateSmall,
        keyWhite, keyWhiteDown, keyBlack, keyBlackDown,
        titleCapLeft, titleCapRight,
        listBackground, listThumb, lcdTiles, aboutArt,
        organPanel, fxSendPanel, drawbarBrown, drawbarWhite, drawbarBlack,
        meter, keysBar, wheelWell, wheelStrip, velocityBox, octaveMap, zoneKeyboard,
        channelDisplay, channelBarCap, channelLeds, channelWheelCap,
        count
    };

    struct Entry
    {
        Id id;
        const char* name;       // the PNG's file name in resources/
        const char* data;       // the embedded bytes; the image cache's key
        int dataSize;
        int width, height;      // the pixel size the widgets are laid out for
        bool opaque;            // drawn behind opaque components: every pixel fully opaque
    };

    const std::vector<Entry>& entries();
    const Entry& entry (Id id);

    // The decoded image, through the image cache keyed by the data's address. Empty when the data
    // does not decode.
    juce::Image get (Id id);

    // Whether the picture is in the image cache now.
    bool isCached (Id id);

    // The decoded image for a thread other than the message thread: the Preload's decoding of it when
    // there is one (waited for), else decoded here. Never reads or fills the image cache.
    juce::Image decoded (Id id);

    // Decodes pictures on threads of their own while the caller goes on building: get() of one of
    // them takes the decoded picture (waiting for it when need be) instead of decoding it again.
    // Pictures already in the cache are left alone. Made and dropped on the message thread, one at a
    // time; what nobody took is put in the cache when it is dropped.
    class Preload
    {
    public:
        explicit Preload (std::initializer_list<Id> ids);
        ~Preload();

        JUCE_DECLARE_NON_COPYABLE (Preload)
    };

    // Draws the source rectangle, cut to the image's own bounds, into the destination rectangle. Some
    // looks read a few rows or columns more than their images hold (a 100 x 18 read of the 113 x 17
    // overlay, 24 rows of a 22-row box); those reads are clamped here. Nothing is drawn for an empty
    // image, source or destination.
    void drawClamped (juce::Graphics& g, const juce::Image& img, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh);

    // Slicing of the strips and sheets.
    constexpr int knobFrameSize = 46, knobFramePitch = 47, knobFrameCount = 55;
    constexpr int wheelFrameWidth = 65, wheelFrameHeight = 260, wheelFramePitch = 68, wheelFirstX = 1, wheelFrameCount = 35;
    constexpr int lcdTileWidth = 212, lcdTileHeight = 103, lcdTileColumns = 21, lcdTileRows = 5;
    constexpr int ledColumnFrameWidth = 3, ledColumnFrames = 11;
}
