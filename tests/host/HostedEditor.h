#pragma once

#include <gtest/gtest.h>

#include "VstTestHost.h"
#include "X11Session.h"
#include "store/DataFolder.h"
#include "store/SafeWrite.h"
#include "store/PortFile.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace hostededitor
{
    constexpr int width = 1028, height = 730;

    // The number of pixels of a picture that the plug-in has drawn (not the parent's black).
    inline int drawnPixels (const std::vector<unsigned char>& rgb)
    {
        int n = 0;
        for (size_t i = 0; i < rgb.size(); i += 3)
            n += (rgb[i] | rgb[i + 1] | rgb[i + 2]) != 0 ? 1 : 0;
        return n;
    }

    // The same picture but for edges drawn again at another sub-pixel place or under another clip (a
    // page shown again after it was parked, a part repainted alone): no byte apart by more than a shade.
    inline bool looksLike (const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
    {
        if (a.empty() || a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs ((int) a[i] - (int) b[i]) > 8)
                return false;
        return true;
    }

    // The splash darkens the whole editor: left of its artwork no pixel is brighter than the darkened
    // mixer, whose strip outlines and captions there are bright without it.
    inline bool showsSplash (const std::vector<unsigned char>& rgb)
    {
        int brightest = 0;
        for (int y = 80; y < 540; ++y)
            for (int x = 20; x < 250; ++x)
            {
                const auto* p = &rgb[(size_t) (y * width + x) * 3];
                brightest = std::max ({ brightest, (int) p[0], (int) p[1], (int) p[2] });
            }
        return brightest < 0x30;
    }

    // Idles the open editor until its first picture is on screen (bounded); that picture.
    inline std::vector<unsigned char> firstPicture (VstTestHost& host, X11Session& x11)
    {
        std::vector<unsigned char> rgb;
        for (int i = 0; i < 400; ++i)
        {
            if (x11.capture (host.editorParent(), width, height, rgb) && drawnPixels (rgb) > width * height / 2)
                return rgb;
            host.idleFor (25);
        }
        return {};
    }

    // The first editor of a plug-in instance shows the splash for two seconds; tests of what lies
    // under it close it as a user does, with a click (on the left side panel, where a click does
    // nothing once the splash is gone), or let it go by itself without pointer input.
    inline ::testing::AssertionResult closeSplash (VstTestHost& host, X11Session& x11)
    {
        auto rgb = firstPicture (host, x11);
        if (rgb.empty())
            return ::testing::AssertionFailure() << "the editor drew no picture";
        if (! showsSplash (rgb))
            return ::testing::AssertionSuccess();
        if (x11.movePointer (5, 365))
        {
            host.idleFor (50);
            x11.pressButton (true);
            host.idleFor (50);
            x11.pressButton (false);
        }
        for (int i = 0; i < 400; ++i)
        {
            host.idleFor (25);
            if (x11.capture (host.editorParent(), width, height, rgb) && ! showsSplash (rgb))
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the splash stayed";
    }
}

// The emulated keyboard's ports saved as the chosen ones, the built plug-in loaded into our host,
// started at 48 kHz and its editor open in an X11 parent window, the first editor's splash closed.
inline ::testing::AssertionResult openHostedEditorOnEmulatedPorts (VstTestHost& host, X11Session& x11)
{
    const juce::String port ("TZ5 Emulated Keyboard");
    SafeWrite::writeBlockToFile (PortFile::encode ({ port, port, "NONE" }), DataFolder::forCurrentUser().portFile());
    if (! host.load (OMBREL_VST_PATH))
        return ::testing::AssertionFailure() << host.error();
    host.open (48000.0, 512);
    host.resume();
    if (! host.openEditor (x11))
        return ::testing::AssertionFailure() << "the editor did not open";
    return hostededitor::closeSplash (host, x11);
}
