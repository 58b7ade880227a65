/*
 * Maps each artwork Id to its embedded PNG bytes and hands out decoded images, either through
 * JUCE's image cache for the message thread or straight from a decoder for other threads. A
 * Preload starts std::async decodings and parks their shared futures in a per-Id slot array
 * guarded by one mutex. get() and the Preload's destructor drain a slot with takePending, which
 * waits for the decoding and adds the result to the cache under the key getFromMemory uses, so the
 * following getFromMemory finds it instead of decoding again. decoded() only peeks at a slot and
 * leaves it filled. drawClamped is a separate drawing helper that trims source rectangles to the
 * image before drawing.
 */
#include "ui/frame/Artwork.h"

#include <BinaryData.h>

#include <array>
#include <future>
#include <mutex>

namespace Artwork
{
    const std::vector<Entry>& entries()
    {
        using namespace OmbrelData;
        // Built once, on the first call, as a function-local static. The rows must stay in the
        // order of the Id enumerators, because entry() indexes the vector by the enumerator's
        // value.
        static const std::vector<Entry> table {
            { Id::logo, "logo.png", logo_png, logo_pngSize, 564, 62, false },
            { Id::woodSide, "wood_side.png", wood_side_png, wood_side_pngSize, 22, 768, true },
            { Id::windowTools, "window_tools.png", window_tools_png, window_tools_pngSize, 54, 30, false },
            { Id::panelTexture, "panel_texture.png", panel_texture_png, panel_texture_pngSize, 1009, 114, true },
            { Id::panelTint, "panel_tint.png", panel_tint_png, panel_tint_pngSize, 953, 253, false },
            { Id::panelCornerTL, "panel_corner_tl.png", panel_corner_tl_png, panel_corner_tl_pngSize, 7, 7, false },
            { Id::panelCornerTR, "panel_corner_tr.png", panel_corner_tr_png, panel_corner_tr_pngSize, 7, 7, false },
            { Id::panelCornerBL, "panel_corner_bl.png", panel_corner_bl_png, panel_corner_bl_pngSize, 7, 7, false },
            { Id::panelCornerBR, "panel_corner_br.png", panel_corner_br_png, panel_corner_br_pngSize, 7, 7, false },
            { Id::panelEdgeTop, "panel_edge_top.png", panel_edge_top_png, panel_edge_top_pngSize, 50, 7, false },
            { Id::panelEdgeBottom, "panel_edge_bottom.png", panel_edge_bottom_png, panel_edge_bottom_pngSize, 50, 7, false },
            { Id::panelEdgeLeft, "panel_edge_left.png", panel_edge_left_png, panel_edge_left_pngSize, 7, 50, false },
            { Id::panelEdgeRight, "panel_edge_right.png", panel_edge_right_png, panel_edge_right_pngSize, 7, 50, false },
            { Id::frameCornerTL, "frame_corner_tl.png", frame_corner_tl_png, frame_corner_tl_pngSize, 10, 10, false },
            { Id::frameCornerTR, "frame_corner_tr.png", frame_corner_tr_png, frame_corner_tr_pngSize, 10, 10, false },
            { Id::frameCornerBR, "frame_corner_br.png", frame_corner_br_png, frame_corner_br_pngSize, 10, 10, false },
            { Id::frameCornerBL, "frame_corner_bl.png", frame_corner_bl_png, frame_corner_bl_pngSize, 10, 10, false },
            { Id::frameEdgeTop, "frame_edge_top.png", frame_edge_top_png, frame_edge_top_pngSize, 267, 4, false },
            { Id::frameEdgeBottom, "frame_edge_bottom.png", frame_edge_bottom_png, frame_edge_bottom_pngSize, 267, 4, false },
            { Id::frameEdgeLeft, "frame_edge_left.png", frame_edge_left_png, frame_edge_left_pngSize, 4, 425, false },
            { Id::frameEdgeRight, "frame_edge_right.png", frame_edge_right_png, frame_edge_right_pngSize, 4, 425, false },
            { Id::knobStrip, "knob_strip.png", knob_strip_png, knob_strip_pngSize, 2584, 46, false },
            { Id::knobStripLit, "knob_strip_lit.png", knob_strip_lit_png, knob_strip_lit_pngSize, 2584, 46, false },
            { Id::knobBase, "knob_base.png", knob_base_png, knob_base_pngSize, 48, 48, false },
            { Id::sliderThumb, "slider_thumb.png", slider_thumb_png, slider_thumb_pngSize, 36, 13, false },
            { Id::selectorBox, "selbox.png", selbox_png, selbox_pngSize, 200, 22, false },
            { Id::selectorButton, "selbox_button.png", selbox_button_png, selbox_button_pngSize, 14, 22, false },
            { Id::selectorOverlay, "selbox_overlay.png", selbox_overlay_png, selbox_overlay_pngSize, 113, 17, false },
            { Id::programBox, "program_box.png", program_box_png, program_box_pngSize, 181, 22, false },
            { Id::ledOff, "led_off.png", led_off_png, led_off_pngSize, 19, 12, false },
            { Id::ledOn, "led_on.png", led_on_png, led_on_pngSize, 19, 12, false },
            { Id::numberBox, "number_box.png", number_box_png, number_box_pngSize, 54, 13, false },
            { Id::switchUp, "switch_up.png", switch_up_png, switch_up_pngSize, 34, 11, false },
            { Id::switchDown, "switch_down.png", switch_down_png, switch_down_pngSize, 34, 11, false },
            { Id::checkOff, "check_off.png", check_off_png, check_off_pngSize, 20, 11, false },
            { Id::checkOn, "check_on.png", check_on_png, check_on_pngSize, 20, 11, false },
            { Id::checkDown, "check_down.png", check_down_png, check_down_pngSize, 20, 11, false },
            { Id::rateSlider, "rate_slider.png", rate_slider_png, rate_slider_pngSize, 200, 18, false },
            { Id::rateSliderDown, "rate_slider_down.png", rate_slider_down_png, rate_slider_down_pngSize, 200, 18, false },
            { Id::plateLarge, "plate_large.png", plate_large_png, plate_large_pngSize, 58, 44, true },
            { Id::plateSmall, "plate_small.png", plate_small_png, plate_small_pngSize, 58, 18, true },
            { Id::keyWhite, "key_white.png", key_white_png, key_white_pngSize, 25, 152, true },
            { Id::keyWhiteDown, "key_white_down.png", key_white_down_png, key_white_down_pngSize, 25, 152, true },
            { Id::keyBlack, "key_black.png", key_black_png, key_black_pngSize, 16, 100, true },
            { Id::keyBlackDown, "key_black_down.png", key_black_down_png, key_black_down_pngSize, 16, 100, true },
            { Id::titleCapLeft, "title_cap_left.png", title_cap_left_png, title_cap_left_pngSize, 12, 26, false },
            { Id::titleCapRight, "title_cap_right.png", title_cap_right_png, title_cap_right_pngSize, 12, 26, false },
            { Id::listBackground, "list_background.png", list_background_png, list_background_pngSize, 246, 360, true },
            { Id::listThumb, "list_thumb.png", list_thumb_png, list_thumb_pngSize, 25, 43, true },
            { Id::lcdTiles, "lcd_tiles.png", lcd_tiles_png, lcd_tiles_pngSize, 4453, 520, true },
            { Id::aboutArt, "about_art.png", about_art_png, about_art_pngSize, 500, 375, true },
            { Id::organPanel, "organ_panel.png", organ_panel_png, organ_panel_pngSize, 976, 221, true },
            { Id::fxSendPanel, "fxsend_panel.png", fxsend_panel_png, fxsend_panel_pngSize, 1006, 604, true },
            { Id::drawbarBrown, "drawbar_brown.png", drawbar_brown_png, drawbar_brown_pngSize, 32, 151, false },
            { Id::drawbarWhite, "drawbar_white.png", drawbar_white_png, drawbar_white_pngSize, 32, 151, false },
            { Id::drawbarBlack, "drawbar_black.png", drawbar_black_png, drawbar_black_pngSize, 32, 151, false },
            { Id::meter, "meter.png", meter_png, meter_pngSize, 3, 107, true },
            { Id::keysBar, "keys_bar.png", keys_bar_png, keys_bar_pngSize, 1216, 24, true },
            { Id::wheelWell, "wheel_well.png", wheel_well_png, wheel_well_pngSize, 81, 206, true },
            { Id::wheelStrip, "wheel_strip.png", wheel_strip_png, wheel_strip_pngSize, 2378, 260, false },
            { Id::velocityBox, "velocity_box.png", velocity_box_png, velocity_box_pngSize, 27, 13, false },
            { Id::octaveMap, "octave_map.png", octave_map_png, octave_map_pngSize, 269, 18, true },
            { Id::zoneKeyboard, "zone_keyboard.png", zone_keyboard_png, zone_keyboard_pngSize, 341, 14, true },
            { Id::channelDisplay, "chdisp_background.png", chdisp_background_png, chdisp_background_pngSize, 230, 80, true },
            { Id::channelBarCap, "chdisp_cap.png", chdisp_cap_png, chdisp_cap_pngSize, 6, 15, false },
            { Id::channelLeds, "chdisp_leds.png", chdisp_leds_png, chdisp_leds_pngSize, 33, 42, false },
            { Id::channelWheelCap, "chdisp_wheel_cap.png", chdisp_wheel_cap_png, chdisp_wheel_cap_pngSize, 13, 17, false },
        };
        return table;
    }

    const Entry& entry (Id id)
    {
        const auto& table = entries();
        // Checks both that the Id is in range (count itself is not) and that the row at that index
        // carries the same Id, which catches a row inserted or moved out of enum order.
        jassert ((size_t) id < table.size() && table[(size_t) id].id == id);
        return table[(size_t) id];
    }

    namespace
    {
        // The image cache's key of a picture, as getFromMemory makes it.
        juce::int64 cacheKey (const Entry& e)   { return (juce::int64) (juce::pointer_sized_int) e.data; }

        // Decodes the bytes afresh on every call, without touching the cache; the result is an
        // invalid image when the data does not decode.
        juce::Image decode (const Entry& e)     { return juce::ImageFileFormat::loadFrom (e.data, (size_t) e.dataSize); }

        // Decodings under way, per picture; only a Preload fills it.
        std::mutex pendingLock;
        // One slot per Id; an invalid shared_future means no decoding is parked for that picture.
        std::array<std::shared_future<juce::Image>, (size_t) Id::count> pending;

        // Returns a copy of the slot taken under the lock, so the caller can wait on it afterwards
        // without holding the lock and without emptying the slot.
        std::shared_future<juce::Image> pendingDecoding (Id id)
        {
            const std::lock_guard<std::mutex> g (pendingLock);
            return pending[(size_t) id];
        }

        // The picture's decoding under way, if any, waited for and put in the cache. Message thread.
        void takePending (Id id)
        {
            std::shared_future<juce::Image> decoding;
            {
                const std::lock_guard<std::mutex> g (pendingLock);
                // The slot is emptied under the lock but waited on outside it, so decoded() on
                // another thread is not held up for the length of a decode. After this, a second
                // takePending of the same Id finds nothing.
                decoding = std::exchange (pending[(size_t) id], {});
            }
            // A decoding that produced an invalid image is not cached; get() then falls back to
            // getFromMemory's own decode of the same bytes.
            if (decoding.valid())
                if (const auto& image = decoding.get(); image.isValid())
                    juce::ImageCache::addImageToCache (image, cacheKey (entry (id)));
        }
    }

    juce::Image get (Id id)
    {
        const auto& e = entry (id);
        // Must come before getFromMemory: once the preloaded image is in the cache under the
        // data's address, getFromMemory returns it instead of decoding the bytes a second time.
        takePending (id);
        return juce::ImageCache::getFromMemory (e.data, e.dataSize);
    }

    bool isCached (Id id)
    {
        // Only looks the key up and decodes nothing, so Preload can call it for each Id before
        // deciding to start a thread.
        return juce::ImageCache::getFromHashCode (cacheKey (entry (id))).isValid();
    }

    juce::Image decoded (Id id)
    {
        // Waits on a parked decoding but leaves it in its slot, so a later get() can still move it
        // into the cache.
        if (const auto decoding = pendingDecoding (id); decoding.valid())
            return decoding.get();
        // With no parked decoding, or once get() has taken it, the bytes are decoded here in full
        // on every call.
        return decode (entry (id));
    }

    Preload::Preload (std::initializer_list<Id> ids)
    {
        for (const auto id : ids)
        {
            // A picture already in the cache is skipped before any thread is started.
            if (isCached (id))
                continue;
            // The Entry lives in the static table for the rest of the program, so the decoding
            // lambda below can capture it by reference.
            const auto& e = entry (id);
            // Only the decoding leaves the message thread; the cache is filled there.
            std::shared_future<juce::Image> decoding = std::async (std::launch::async, [&e] { return decode (e); });
            // The decoding is launched before the lock is taken, so the lock covers only the slot
            // write. If the slot is already filled (the same Id listed twice), the new future is
            // dropped; as it comes from std::async, releasing its last reference waits for that
            // decoding to finish, so the constructor blocks for it.
            const std::lock_guard<std::mutex> g (pendingLock);
            if (! pending[(size_t) id].valid())
                pending[(size_t) id] = std::move (decoding);
        }
    }

    Preload::~Preload()
    {
        // Walks every slot, not only the Ids this Preload was given. takePending skips empty slots
        // and waits for and caches each filled one, so the destructor returns only when all parked
        // decodings have finished.
        for (size_t i = 0; i < pending.size(); ++i)
            takePending ((Id) i);
    }

    void drawClamped (juce::Graphics& g, const juce::Image& img, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh)
    {
        // An invalid image or a destination with no area draws nothing.
        if (! img.isValid() || dw <= 0 || dh <= 0)
            return;
        // Only the source is trimmed; the destination keeps its size, so the trimmed source is
        // stretched to fill it. Example: a 0, 0, 100 x 18 read of the 113 x 17 overlay becomes 0,
        // 0, 100 x 17, drawn into 100 x 18 pixels.
        const auto src = juce::Rectangle<int> (sx, sy, sw, sh).getIntersection (img.getBounds());
        // A source wholly outside the image, or one with no area, draws nothing.
        if (src.isEmpty())
            return;
        g.drawImage (img, dx, dy, dw, dh, src.getX(), src.getY(), src.getWidth(), src.getHeight());
    }
}
