#include <gtest/gtest.h>

#include "store/DataFolder.h"
#include "link/MidiCntrState.h"
#include "model/FactoryRecords.h"
#include "support/TestSupport.h"

namespace
{
    const std::pair<int, juce::File (*)()> bankFiles[] = { { 138, DataFolder::programDataFile },
                                                           { 155, DataFolder::setupDataFile },
                                                           { 156, DataFolder::fxChainDataFile } };
}

TEST (BankFiles, FirstStartUsesTheRecordsAndShutdownWritesThemBack)
{
    testsupport::TempHome home;
    {
        MidiCntrState controller;
        EXPECT_EQ (controller.rv8.getProgramBank().store.getIdList (4, 0).size(), 1189);
        EXPECT_EQ (controller.rv8.getSetupBank().store.getIdList (4, 0).size(), 14);
        EXPECT_EQ (controller.rv8.getFxChainBank().store.getIdList (4, 0).size(), 1917);
        EXPECT_TRUE (controller.rv8.keyMapBank.store.getIdList (0, 0).isEmpty());
    }
    for (auto [type, file] : bankFiles)
        EXPECT_EQ (DataFolder::readFileToBlock (file()), FactoryRecords::get (type)) << type;
}

TEST (BankFiles, ReceivedObjectsSurviveARestart)
{
    testsupport::TempHome home;
    juce::MemoryBlock image (300, true);
    image.copyFrom ("Received Program    ", 0, 20);
    juce::MemoryBlock chain (120, true);
    chain.copyFrom ("Received Chain      ", 0, 20);
    {
        MidiCntrState controller;
        controller.rv8.getProgramBank().store.replaceObject (500, image);
        controller.rv8.getProgramBank().store.replaceObject (8000, image);
        controller.rv8.getFxChainBank().store.replaceObject (8192, chain);
    }
    const auto chainFileSize = DataFolder::readFileToBlock (DataFolder::fxChainDataFile()).getSize();
    {
        MidiCntrState controller;
        EXPECT_EQ (controller.rv8.getProgramBank().store.getObject (500), image);
        EXPECT_EQ (controller.rv8.getProgramBank().store.getObject (8000), image);
        EXPECT_EQ (controller.rv8.getProgramBank().store.getObjectName (8000), "Received Program    ");
        EXPECT_EQ (controller.rv8.getFxChainBank().store.getObject (8192), chain);
        // Receiving the last chain again replaces it; the file does not grow.
        controller.rv8.getFxChainBank().store.replaceObject (8192, chain);
    }
    EXPECT_EQ (DataFolder::readFileToBlock (DataFolder::fxChainDataFile()).getSize(), chainFileSize);
}

TEST (BankFiles, ShutdownRewritesOnlyTheBanksThatChangedOrWentMissing)
{
    testsupport::TempHome home;
    { MidiCntrState firstStart; }

    const juce::Time longAgo (2001, 0, 1, 12, 0);
    for (auto [type, file] : bankFiles)
        ASSERT_TRUE (file().setLastModificationTime (longAgo)) << type;
    ASSERT_TRUE (DataFolder::setupDataFile().deleteFile());

    juce::MemoryBlock image (300, true);
    image.copyFrom ("Changed Chain       ", 0, 20);
    {
        MidiCntrState controller;
        controller.rv8.getFxChainBank().store.replaceObject (7, image);
    }

    EXPECT_EQ (DataFolder::programDataFile().getLastModificationTime(), longAgo) << "unchanged: left alone";
    EXPECT_EQ (DataFolder::readFileToBlock (DataFolder::setupDataFile()), FactoryRecords::get (155)) << "missing: written again";
    EXPECT_NE (DataFolder::fxChainDataFile().getLastModificationTime(), longAgo) << "changed: written";
    MidiCntrState reread;
    EXPECT_EQ (reread.rv8.getFxChainBank().store.getObject (7), image);
}

TEST (BankFiles, DamagedFilesFallBackToTheRecords)
{
    juce::MemoryBlock garbage (4 * 1024 * 1024);
    juce::Random (5).fillBitsRandomly (garbage.getData(), garbage.getSize());
    const auto programRecords = FactoryRecords::get (138);

    const juce::MemoryBlock damaged[] = {
        juce::MemoryBlock (programRecords.getData(), programRecords.getSize() - 200),   // truncated
        juce::MemoryBlock ("x", 1),
        FactoryRecords::get (156),                                                      // foreign
        garbage,
    };
    for (const auto& bytes : damaged)
    {
        testsupport::TempHome home;
        for (auto [type, file] : bankFiles)
            DataFolder::writeBlockToFile (bytes, file());
        MidiCntrState controller;
        for (auto [type, file] : bankFiles)
            EXPECT_EQ (controller.rv8.getBank (type)->store.getData(), FactoryRecords::get (type)) << type;
    }
}
