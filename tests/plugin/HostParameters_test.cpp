#include <gtest/gtest.h>
#include "model/ParameterTable.h"
#include "link/ParameterMessages.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"

#include <limits>
#include <mutex>
#include <set>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    // Stands in for the host's side of the wrapper: records what the processor reports.
    struct HostRecorder : juce::AudioProcessorListener
    {
        struct Report { int index; float value; };

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            const std::lock_guard<std::mutex> g (lock);
            changes.push_back ({ index, value });
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            const std::lock_guard<std::mutex> g (lock);
            gestures.push_back (index);
        }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            const std::lock_guard<std::mutex> g (lock);
            gestureEnds.push_back (index);
        }

        std::vector<Report> takeChanges()
        {
            const std::lock_guard<std::mutex> g (lock);
            return std::exchange (changes, {});
        }
        size_t numChanges()
        {
            const std::lock_guard<std::mutex> g (lock);
            return changes.size();
        }

        std::mutex lock;
        std::vector<Report> changes;
        std::vector<int> gestures, gestureEnds;
    };

    struct HostParameters : ::testing::Test
    {
        testsupport::TempFolder home;
        std::vector<ParameterSend> sent;   // outlives the controller, whose send thread records into it
        OmbrelAudioProcessor processor { home.folder() };
        MidiCntrState& c = processor.getController();
        ParameterTable& table = c.getParameterTable();
        HostRecorder host;
        // What was sent, once the ports' send thread has built everything handed to it.
        std::vector<ParameterSend>& sends() { c.getConnection().getPorts().waitUntilHandedOn(); return sent; }

        void SetUp() override
        {
            c.getParameterLink().onSend = [this] (const ParameterSend& s) { sent.push_back (s); };
            c.setProgramChangeWithAutomation (false);   // the default settings turn it on; cases opt in
            processor.addListener (&host);
            c.drainParameterEvents();
        }
        void TearDown() override { processor.removeListener (&host); }

        float norm (int index, int raw) const
        {
            return ParameterTable::normalise (raw, table.minimum (index), table.maximum (index));
        }

        std::vector<std::pair<int, int>> parameterEvents()
        {
            std::vector<std::pair<int, int>> out;
            for (auto e : c.drainParameterEvents())
                out.emplace_back (ParameterEvent::indexOf (e), ParameterEvent::valueOf (e));
            return out;
        }

        std::vector<ParameterSend> sendsOf (ParameterSend::Route route)
        {
            std::vector<ParameterSend> out;
            for (const auto& s : sends())
                if (s.route == route)
                    out.push_back (s);
            return out;
        }

        // Delivers the change message of queued device-side pairs.
        void drainReports() { testsupport::pumpFor (30); }

        // A host's block: what the host's writes before it selected goes at its start.
        void block()
        {
            juce::AudioBuffer<float> audio (2, 16);
            audio.clear();
            juce::MidiBuffer midi;
            processor.processBlock (audio, midi);
        }
    };
}

TEST_F (HostParameters, CountNamesAndTexts)
{
    EXPECT_EQ (processor.getNumParameters(), 2314);
    EXPECT_EQ (processor.getParameterName (ParameterTable::controllerIndex (2, 74)), "MIDI 74 Ch.3");
    table.setValue (ParameterTable::controllerIndex (2, 7), 99);
    EXPECT_EQ (processor.getParameterText (ParameterTable::controllerIndex (2, 7)), "99");

    // The low half of a program shows the whole number.
    table.setValue (14, 2);
    table.setValue (15, 5);
    EXPECT_TRUE (processor.getParameterText (15).startsWith ("261 "));

    for (int index : { -1, -100, 2314, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
    {
        SCOPED_TRACE (index);
        EXPECT_TRUE (processor.getParameterName (index).isEmpty());
        EXPECT_TRUE (processor.getParameterText (index).isEmpty());
        EXPECT_EQ (processor.getParameter (index), 0.0f);
        processor.setParameter (index, 0.5f);
        processor.beginParameterGesture (index);
        processor.setRawParameterNotifyingHost (index, 3);
    }
    EXPECT_TRUE (host.gestures.empty());
    EXPECT_TRUE (host.takeChanges().empty());
    EXPECT_TRUE (sends().empty());
}

TEST_F (HostParameters, SetParameterRounding)
{
    struct Case { int index; float x; int raw; };
    const Case cases[] =
    {
        { ParameterTable::controllerIndex (2, 7),  0.5f,   64 },    // 63.5 to even
        { ParameterTable::controllerIndex (2, 7), -0.01f,   0 },
        { ParameterTable::controllerIndex (2, 7),  1.01f, 127 },
        { ParameterTable::controllerIndex (2, 7),  1.0f,  127 },
        { ParameterTable::playingMode, 0.75f,   2 },
        { ParameterTable::playingMode, 0.25f,   1 },
        { 9,    0.5f,    0 },    // pan centre
        { 10,   0.0f,  -96 },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (testing::Message() << k.index << " x " << k.x);
        processor.setParameter (k.index, k.x);
        EXPECT_EQ (table.value (k.index), k.raw);
    }
    table.setValue (ParameterTable::controllerIndex (2, 7), 64);
    EXPECT_NEAR (processor.getParameter (ParameterTable::controllerIndex (2, 7)), 0.503937f, 1e-6f);

    // The channel program starts below its minimum; the host still sees a value in 0..1.
    table.setValue (11, 0);
    EXPECT_EQ (processor.getParameter (11), 0.0f);
}

TEST_F (HostParameters, EveryRawValueSurvivesTheHost)
{
    c.setProgramChangeWithAutomation (true);
    std::set<std::pair<int, int>> seen;
    for (int index = 0; index < table.size(); ++index)
    {
        const int kind = table.sendKind (index);
        if (kind == ParameterSendKind::insertChain || kind == ParameterSendKind::aux1Chain
            || kind == ParameterSendKind::aux2Chain || kind == ParameterSendKind::programSelect
            || kind == ParameterSendKind::currentMulti)
            continue;   // the host never changes these
        const int lo = table.minimum (index), hi = table.maximum (index);
        if (! seen.insert ({ lo, hi }).second)
            continue;
        for (int v = lo; v <= hi; ++v)
        {
            table.setValue (index, v);
            const float x = processor.getParameter (index);
            table.setValue (index, v == lo ? hi : lo);
            processor.setParameter (index, x);
            ASSERT_EQ (table.value (index), v) << "index " << index;
        }
    }
    EXPECT_GE (seen.size(), 10u);
}

TEST_F (HostParameters, ProgramLowHalfFollowsTheOption)
{
    table.setValue (14, 2);
    table.setValue (15, 1);

    processor.setParameter (15, norm (15, 5));   // option off: not even stored
    EXPECT_EQ (table.value (15), 1);
    EXPECT_TRUE (sends().empty());

    c.setProgramChangeWithAutomation (true);
    const auto& bank = c.getObjectModel().getProgramBank().store;
    for (int round = 0; round < 2; ++round)      // sent again when the value is unchanged
    {
        processor.setParameter (15, norm (15, 5));
        EXPECT_EQ (table.value (15), 5);
        block();
        ASSERT_EQ (sends().size(), (size_t) round + 1);
        EXPECT_EQ (sends().back().route, ParameterSend::Route::programSelect);
        EXPECT_EQ (sends().back().channel, 0);
        EXPECT_EQ (sends().back().high * 128 + sends().back().low, 261);
        // The channel holds the program the keyboard now holds: its number at once, its image once
        // the message thread has made the selection, and only then are the pages told.
        EXPECT_EQ (table.value (11), 261);
        EXPECT_TRUE (parameterEvents().empty());
        c.getParameterLink().completeRequestedSelections();
        EXPECT_EQ (c.getObjectModel().getProgramEdit (0).getProgramName(), bank.getObjectName (261));
        EXPECT_EQ (parameterEvents(), (std::vector<std::pair<int, int>> { { 11, 261 } }));
    }

    // With the option off, the high half is only stored.
    c.setProgramChangeWithAutomation (false);
    processor.setParameter (14, norm (14, 3));
    block();
    EXPECT_EQ (table.value (14), 3);
    EXPECT_EQ (sends().size(), 2u);
}

TEST_F (HostParameters, MultiHalvesSendTheCombinedMulti)
{
    table.setValue (ParameterTable::multiLow, 10);
    processor.setParameter (ParameterTable::multiHigh, norm (ParameterTable::multiHigh, 1));
    block();
    ASSERT_EQ (sends().size(), 1u);
    EXPECT_EQ (sends()[0].route, ParameterSend::Route::sysexPayload);
    EXPECT_EQ (sends()[0].bytes(), (std::vector<uint8_t> { 0x11, 1, 10 }));
    // The multi becomes the current one here on the message thread, which then tells the pages.
    EXPECT_TRUE (parameterEvents().empty());
    c.getParameterLink().completeRequestedSelections();
    EXPECT_EQ (parameterEvents(), (std::vector<std::pair<int, int>> { { ParameterTable::currentMulti, 138 } }));
    // The multi the host chose is the arrangement's from now on.
    EXPECT_EQ (table.value (ParameterTable::currentMulti), 138);

    processor.setParameter (ParameterTable::multiLow, norm (ParameterTable::multiLow, 20));
    block();
    ASSERT_EQ (sends().size(), 2u);
    EXPECT_EQ (sends()[1].bytes(), (std::vector<uint8_t> { 0x11, 1, 20 }));

    // The highest multi, 8191, is reachable through the halves.
    processor.setParameter (ParameterTable::multiHigh, 1.0f);
    processor.setParameter (ParameterTable::multiLow, 1.0f);
    block();
    EXPECT_EQ (sends().back().bytes(), (std::vector<uint8_t> { 0x11, 63, 127 }));
}

TEST_F (HostParameters, WhatTheHalvesOfABlockSelectIsSentOnceFromBoth)
{
    // Hosts write only the half that changed, in no set order, in their blocks or outside them: each
    // block (or, outside blocks, a quiet moment) sends the channel's program or the multi once, as
    // both halves spell it, and never a number only half written.
    c.setProgramChangeWithAutomation (true);
    constexpr int channel = 1;
    const int high = ParameterTable::rowIndex (channel, ParameterTable::rowProgramHigh), low = high + 1;
    constexpr int mHigh = ParameterTable::multiHigh, mLow = ParameterTable::multiLow;
    struct Write { int index, raw; };
    struct Case { const char* name; std::vector<Write> writes; bool inBlock; std::vector<int> programs, multis; };
    const Case cases[] =
    {
        { "high half only",          { { high, 1 } },                 true,  { 133 }, {} },
        { "low half only",           { { low, 7 } },                  true,  { 7 },   {} },
        { "both, low first",         { { low, 6 }, { high, 2 } },     true,  { 262 }, {} },
        { "both, high first",        { { high, 2 }, { low, 6 } },     true,  { 262 }, {} },
        { "high half outside blocks", { { high, 3 } },                false, { 389 }, {} },
        { "multi, high half only",   { { mHigh, 1 } },                true,  {},      { 138 } },
        { "multi, both halves",      { { mLow, 20 }, { mHigh, 2 } },  true,  {},      { 276 } },
        { "multi outside blocks",    { { mHigh, 3 }, { mLow, 1 } },   false, {},      { 385 } },
    };
    processor.prepareToPlay (48000.0, 16);
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        table.setValue (high, 0);
        table.setValue (low, 5);
        table.setValue (mHigh, 0);
        table.setValue (mLow, 10);
        sends().clear();

        for (const auto& w : k.writes)
            processor.setParameter (w.index, norm (w.index, w.raw));
        EXPECT_TRUE (sends().empty()) << "nothing before the block ends";
        if (k.inBlock)
            block();
        else
            ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! sends().empty(); }));
        testsupport::pumpFor (50);   // nothing more follows, from the timer either
        block();

        std::vector<int> programs, multis;
        for (const auto& s : sends())
            if (s.route == ParameterSend::Route::programSelect && s.channel == channel)
                programs.push_back (s.high * 128 + s.low);
            else if (s.route == ParameterSend::Route::sysexPayload && s.bytes().size() == 3 && s.bytes()[0] == 0x11)
                multis.push_back (s.bytes()[1] * 128 + s.bytes()[2]);
        EXPECT_EQ (programs, k.programs);
        EXPECT_EQ (multis, k.multis);
        EXPECT_EQ (sends().size(), k.programs.size() + k.multis.size());
        c.getParameterLink().completeRequestedSelections();
        if (! k.programs.empty())
            EXPECT_EQ (table.value (ParameterTable::rowIndex (channel, ParameterTable::rowProgram)), k.programs.back());
        if (! k.multis.empty())
            EXPECT_EQ (table.value (ParameterTable::currentMulti), k.multis.back());
    }
}

TEST_F (HostParameters, StoredOnlyAndIgnoredKinds)
{
    for (int index : { 0, 3, 6, ParameterTable::rowIndex (9, ParameterTable::rowAux1Chain) })   // effect chains of a channel: ignored
    {
        const int before = table.value (index);   // as program 1's common block set it
        processor.setParameter (index, 0.5f);
        EXPECT_EQ (table.value (index), before) << index;
    }
    // The program number and the current multi: their halves choose them.
    processor.setParameter (11, norm (11, 500));
    EXPECT_EQ (table.value (11), 1);
    const int multiBefore = table.value (ParameterTable::currentMulti);
    processor.setParameter (ParameterTable::currentMulti, norm (ParameterTable::currentMulti, 40));
    EXPECT_EQ (table.value (ParameterTable::currentMulti), multiBefore);
    EXPECT_TRUE (sends().empty());
    EXPECT_TRUE (parameterEvents().empty());

    // Anything else: stored, sent, posted; the same value again does nothing.
    processor.setParameter (ParameterTable::controllerIndex (2, 7), norm (ParameterTable::controllerIndex (2, 7), 20));
    processor.setParameter (ParameterTable::controllerIndex (2, 7), norm (ParameterTable::controllerIndex (2, 7), 20));
    ASSERT_EQ (sends().size(), 1u);
    EXPECT_EQ (sends()[0].bytes(), (std::vector<uint8_t> { 0xB2, 7, 20 }));
    EXPECT_EQ (parameterEvents(), (std::vector<std::pair<int, int>> { { ParameterTable::controllerIndex (2, 7), 20 } }));
}

TEST_F (HostParameters, DeviceSideChangeReachesTheHostOnceAndNeverEchoes)
{
    const int index = ParameterTable::controllerIndex (2, 74);
    c.handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (3, 74, 40));
    c.handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (3, 74, 40));
    ASSERT_TRUE (testsupport::pumpUntil ([this] { return host.numChanges() >= 1; }));
    drainReports();

    const auto changes = host.takeChanges();
    ASSERT_EQ (changes.size(), 1u);
    EXPECT_EQ (changes[0].index, index);
    EXPECT_NEAR (changes[0].value, 40.0f / 127.0f, 1e-6f);
    EXPECT_EQ (host.gestures, (std::vector<int> { index }));
    EXPECT_EQ (table.value (index), 40);
    EXPECT_TRUE (sends().empty());

    // The host playing the recorded value back changes nothing either.
    processor.setParameter (index, changes[0].value);
    EXPECT_TRUE (sends().empty());

    // One gesture is open at a time: a further change joins it, or begins another once it ended.
    const auto lastChange = juce::Time::getMillisecondCounter();
    c.handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (3, 74, 41));
    ASSERT_TRUE (testsupport::pumpUntil ([this] { return host.numChanges() >= 1; }));
    EXPECT_EQ (host.gestures.size(), host.gestureEnds.size() + 1);

    // Once the keyboard has been quiet for a while, the gesture ends.
    ASSERT_TRUE (testsupport::pumpUntil ([this] { return host.gestureEnds.size() == host.gestures.size(); }));
    EXPECT_GE (juce::Time::getMillisecondCounter() - lastChange, OmbrelAudioProcessor::gestureQuietMs);
    EXPECT_EQ (host.gestureEnds.back(), index);
}

TEST_F (HostParameters, ProgramPickedInTheEditorGoesThroughTheHost)
{
    c.setProgramChangeWithAutomation (true);
    const int index = ParameterTable::rowIndex (2, ParameterTable::rowProgram);
    processor.setParameterFromUi (index, 300);
    EXPECT_EQ (table.value (index), 300);
    EXPECT_TRUE (sends().empty());

    ASSERT_TRUE (testsupport::pumpUntil ([this] { return host.numChanges() >= 2; }));
    const auto changes = host.takeChanges();
    ASSERT_EQ (changes.size(), 2u);
    EXPECT_EQ (changes[0].index, ParameterTable::rowIndex (2, ParameterTable::rowProgramHigh));
    EXPECT_EQ (changes[1].index, ParameterTable::rowIndex (2, ParameterTable::rowProgramLow));
    ASSERT_EQ (sends().size(), 1u);
    EXPECT_EQ (sends()[0].channel, 2);
    EXPECT_EQ (sends()[0].high * 128 + sends()[0].low, 300);
}

TEST_F (HostParameters, AProgramPickedInTheEditorIsNotUndoneByTheHostsOlderHalfBeforeItsGestureEnds)
{
    // A host lane still playing the channel's older low half (it hears the pick's gesture begin only
    // later) changes neither the keyboard nor the channel; once the gesture has ended at the host, its
    // writes count again.
    c.setProgramChangeWithAutomation (true);
    constexpr int channel = 2;
    const int low = ParameterTable::rowIndex (channel, ParameterTable::rowProgramLow);
    const int number = ParameterTable::rowIndex (channel, ParameterTable::rowProgram);
    c.getObjectChoice().chooseProgram (channel, 40, ObjectChoice::Report::asHalves);
    const auto older = [&] { processor.setParameter (low, norm (low, 36)); block(); };

    older();   // before the pick's halves were even reported
    ASSERT_TRUE (testsupport::pumpUntil ([this] { return host.numChanges() >= 2; }));
    older();   // reported, its gesture open
    const auto selects = [&]
    {
        std::vector<int> programs;
        for (const auto& s : sendsOf (ParameterSend::Route::programSelect))
            programs.push_back (s.high * 128 + s.low);
        return programs;
    };
    EXPECT_EQ (selects(), (std::vector<int> { 40 }));
    EXPECT_EQ (table.value (number), 40);
    EXPECT_EQ (table.value (low), 40);

    ASSERT_TRUE (testsupport::pumpUntil ([this] { return host.gestureEnds.size() >= 2; }));
    older();
    EXPECT_EQ (selects(), (std::vector<int> { 40, 36 }));
    EXPECT_EQ (table.value (number), 36);
}

TEST_F (HostParameters, KeyboardModeSwitch)
{
    processor.setKeyboardMode (2);
    EXPECT_TRUE (c.isInputPaused());
    EXPECT_EQ (c.getPlayingMode(), 2);
    EXPECT_EQ (table.value (ParameterTable::playingMode), 2);
    ASSERT_EQ (sends().size(), 1u);
    EXPECT_EQ (sends()[0].bytes(), ParameterMessages::buildAddressSequence (0, 12, 0, 0, 0, 11, 2));
    EXPECT_EQ (host.gestures, (std::vector<int> { ParameterTable::playingMode }));
    const auto changes = host.takeChanges();
    ASSERT_EQ (changes.size(), 1u);
    EXPECT_EQ (changes[0].value, 1.0f);

    processor.setKeyboardMode (3);
    EXPECT_EQ (table.value (ParameterTable::playingMode), 2);
    EXPECT_EQ (sends().size(), 1u);
}

TEST_F (HostParameters, RenamingAProgramMakesItCurrentWithoutSending)
{
    processor.changeProgramName (7, "Stage");
    EXPECT_EQ (processor.getCurrentProgram(), 7);
    drainReports();
    EXPECT_TRUE (sends().empty());
    EXPECT_TRUE (host.takeChanges().empty());
}

TEST_F (HostParameters, AnArrangementSendsItsModeThenItsMultiThenItsProgramSelects)
{
    // Whatever mode the keyboard was in, an arrangement puts it in its own: the mode first, in MULTI
    // mode its multi next, then the channels' program selects (only with the option).
    struct Case { int mode; bool option; };
    for (const auto [mode, option] : { Case { 1, false }, Case { 1, true }, Case { 2, false }, Case { 2, true } })
    {
        SCOPED_TRACE (testing::Message() << "mode " << mode << ", option " << option);
        processor.setKeyboardMode (3 - mode);
        c.setProgramChangeWithAutomation (option);
        drainReports();
        sends().clear();
        host.takeChanges();
        c.drainMidiEvents();
        c.drainParameterEvents();

        auto record = ArrangementRecord::makeDefault (5);
        for (const auto& f : ArrangementRecord::fields())
            if (f.parameterIndex == ParameterTable::playingMode)
                record.setValue (f, mode);
            else if (f.parameterIndex == ParameterTable::currentMulti)
                record.setValue (f, 300);
        processor.applyArrangement (record);
        EXPECT_EQ (c.getPlayingMode(), mode);
        EXPECT_TRUE (c.isInputPaused());
        ASSERT_TRUE (testsupport::pumpUntil ([this] { return host.numChanges() >= 36; }));
        drainReports();

        std::vector<std::vector<uint8_t>> expected { ParameterMessages::buildAddressSequence (0, 12, 0, 0, 0, 11, mode) };
        if (mode == 2)
            expected.push_back ({ 0x11, 300 / 128, 300 % 128 });
        std::vector<std::vector<uint8_t>> got;
        int selects = 0;
        for (const auto& s : sends())
        {
            if (s.route != ParameterSend::Route::programSelect)
                got.push_back (s.bytes());
            else
            {
                EXPECT_EQ (s.channel, selects++);
                EXPECT_EQ (s.high * 128 + s.low, 1);
            }
        }
        EXPECT_EQ (got, expected) << "the mode, then in MULTI mode the multi, once each";
        EXPECT_EQ (selects, option ? 16 : 0);
        ASSERT_FALSE (sends().empty());
        EXPECT_NE (sends().front().route, ParameterSend::Route::programSelect);

        // The host reads the arrangement's mode and the multi whole and in halves; the pages hear of
        // the mode, and in MULTI mode of the multi once it is current here.
        EXPECT_EQ (table.value (ParameterTable::playingMode), mode);
        EXPECT_EQ (table.value (ParameterTable::currentMulti), 300);
        EXPECT_EQ (table.value (ParameterTable::multiHigh), 300 / 128);
        EXPECT_EQ (table.value (ParameterTable::multiLow), 300 % 128);
        const auto changes = host.takeChanges();
        EXPECT_EQ (changes.size(), 36u);   // the mode, the multi and its halves, two halves per channel
        EXPECT_EQ (changes.front().index, ParameterTable::playingMode);
        EXPECT_EQ (c.drainMidiEvents().back(), MidiEventCode::pack (MidiEventCode::KIND_MODE_CHANGED, 0, 0, 0));
        c.getParameterLink().completeRequestedSelections();
        const auto events = parameterEvents();
        EXPECT_NE (std::find (events.begin(), events.end(), std::pair<int, int> (ParameterTable::playingMode, mode)), events.end());
        EXPECT_EQ (std::find (events.begin(), events.end(), std::pair<int, int> (ParameterTable::currentMulti, 300)) != events.end(),
                   mode == 2);
    }
}

TEST_F (HostParameters, ArrangementsChosenInARowReportAndSelectOnlyTheLastOnesPrograms)
{
    c.setProgramChangeWithAutomation (true);
    auto programsOf = [this] (int slot)
    {
        processor.setCurrentProgram (slot);
        std::vector<int> programs;
        for (int ch = 0; ch < ParameterTable::numChannels; ++ch)
            programs.push_back (table.value (ParameterTable::rowIndex (ch, ParameterTable::rowProgram)));
        return programs;
    };
    // Two arrangements whose channels hold other programs.
    const auto first = programsOf (0);
    int other = 1;
    while (other < 64 && programsOf (other) == first)
        ++other;
    ASSERT_LT (other, 64);
    const auto last = programsOf (other);
    drainReports();
    sends().clear();
    host.takeChanges();

    // The host picks one and then the other before the plug-in's message thread comes round.
    processor.setCurrentProgram (0);
    processor.setCurrentProgram (other);
    ASSERT_TRUE (testsupport::pumpUntil ([this] { return host.numChanges() >= 33; }));
    drainReports();

    for (const auto& change : host.takeChanges())
    {
        const int ch = table.channel (change.index);
        if (table.sendKind (change.index) == ParameterSendKind::programLow)
        {
            EXPECT_EQ (change.value, norm (change.index, last[(size_t) ch] % 128)) << "channel " << ch;
        }
        else if (table.sendKind (change.index) == ParameterSendKind::programHigh)
        {
            EXPECT_EQ (change.value, norm (change.index, last[(size_t) ch] / 128)) << "channel " << ch;
        }
    }
    const auto selects = sendsOf (ParameterSend::Route::programSelect);
    ASSERT_EQ (selects.size(), 16u);
    for (const auto& select : selects)
        EXPECT_EQ (select.high * 128 + select.low, last[(size_t) select.channel]) << "channel " << select.channel;
    for (int ch = 0; ch < ParameterTable::numChannels; ++ch)
        EXPECT_EQ (table.value (ParameterTable::rowIndex (ch, ParameterTable::rowProgram)), last[(size_t) ch]);
}


TEST_F (HostParameters, CableMessageReportsAnEditToTheHost)
{
    EXPECT_EQ (processor.cableMessage (96, ParameterTable::controllerIndex (2, 7), 33), ParameterTable::controllerIndex (2, 7));
    EXPECT_EQ (table.value (ParameterTable::controllerIndex (2, 7)), 33);
    ASSERT_EQ (sends().size(), 1u);
    EXPECT_EQ (sends()[0].bytes(), (std::vector<uint8_t> { 0xB2, 7, 33 }));
    EXPECT_EQ (host.gestures, (std::vector<int> { ParameterTable::controllerIndex (2, 7) }));
    EXPECT_EQ (host.takeChanges().size(), 1u);

    EXPECT_EQ (processor.cableMessage (95, ParameterTable::controllerIndex (2, 7), 40), ParameterTable::controllerIndex (2, 7));
    EXPECT_EQ (table.value (ParameterTable::controllerIndex (2, 7)), 33);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
