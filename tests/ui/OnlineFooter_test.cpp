#include <gtest/gtest.h>

#include <cstdlib>

#include "Snapshot.h"
#include "store/SafeWrite.h"
#include "store/PortFile.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "plugin/OmbrelAudioProcessorEditor.h"
#include "plugin/PluginMidiDevices.h"
#include "emulator/EmulatorDevices.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"
#include "emulator/EmulatedKeyboard.h"
#include "ui/frame/MainComp.h"

namespace
{
    // White pixels of the footer's status box.
    int footerTextPixels (const juce::Image& img)
    {
        int white = 0;
        for (int y = 706 + 3; y < 706 + 17; ++y)
            for (int x = 16 + 10; x < 16 + 510; ++x)
                white += img.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
        return white;
    }
}

// The editor sends the identity request as it is built; the emulated keyboard's reply puts the
// model's line in the footer.
TEST (OnlineFooter, TheEditorGoesOnLineAfterTheIdentityExchange)
{
    testsupport::TempFolder home;
    setenv (PluginMidiDevices::emulatorVariable, "1", 1);
    PluginMidiDevices::get();
    auto* keyboard = EmulatorDevices::keyboard();
    ASSERT_NE (keyboard, nullptr);
    keyboard->setIdentity ({});
    const juce::String name (EmulatedKeyboard::defaultPortName);
    SafeWrite::writeBlockToFile (PortFile::encode ({ name, name, "NONE" }), home.folder().portFile());

    {
        OmbrelAudioProcessor processor { home.folder() };
        ASSERT_TRUE (processor.getController().getConnection().getPorts().isOutputOpen());
        processor.getController().getSession().setAboutShown (1);   // the footer in plain view, without the splash
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        auto* main = dynamic_cast<OmbrelAudioProcessorEditor&> (*editor).getMainComp();

        ASSERT_TRUE (testsupport::pumpUntil ([main] { return main->getFooter()->getStatusText() == "ZENTROVA TZ5: ON-LINE"; }));
        EXPECT_TRUE (processor.getController().getConnection().isDeviceMatch());
        const auto online = snapshot::write (*editor, "editor_online");

        // A keyboard that stays silent: the next poll shows OFF-LINE, and it stays so.
        keyboard->setIdentity ({ 0x46, 0x00, 0x01, 0x00, false });
        processor.getController().getConnection().pollKeyboard();
        ASSERT_TRUE (testsupport::pumpUntil ([main] { return main->getFooter()->getStatusText() == "OFF-LINE"; }));
        testsupport::pumpFor (50);
        EXPECT_EQ (main->getFooter()->getStatusText(), "OFF-LINE");
        const auto offline = snapshot::write (*editor, "editor_offline");

        // The longer line draws more text.
        EXPECT_GT (footerTextPixels (online), footerTextPixels (offline) + 20);
        editor.reset();
    }
    keyboard->setIdentity ({});
    unsetenv (PluginMidiDevices::emulatorVariable);
}
