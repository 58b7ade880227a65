#include <gtest/gtest.h>

#include "store/DataFolder.h"
#include "link/MidiCntrState.h"
#include "model/FactoryRecords.h"
#include "support/TestSupport.h"

namespace
{
    const std::pair<int, juce::File (DataFolder::*)() const> bankFiles[] = { { 138, &DataFolder::programDataFile },
                                                                             { 155, &DataFolder::setupDataFile },
                                                                             { 156, &DataFolder::fxChainDataFile } };
}

TEST (BankFiles, FirstStartUsesTheRecordsAndShutdownWritesThemBack)
{
    testsupport::TempFolder home;
    {
        MidiCntrState controller { home.folder() };
        EXPECT_EQ (controller.getObjectModel().getProgramBank().store.getIdList (4, 0).size(), 1189);
        EXPECT_EQ (controller.getObjectModel().getSetupBank().store.getIdList (4, 0).size(), 14);
        EXPECT_EQ (controller.getObjectModel().getFxChainBank().store.getIdList (4, 0).size(), 1917);
        EXPECT_TRUE (controller.getObjectModel().keyMapBank.store.getIdList (0, 0).isEmpty());
    }
    for (auto [type, file] : bankFiles)
        EXPECT_EQ (DataFolder::readFileToBlock ((home.folder().*file)()), FactoryRecords::get (type)) << type;
}

TEST (BankFiles, ReceivedObjectsSurviveARestart)
{
    testsupport::TempFolder home;
    juce::MemoryBlock image (300, true);
    image.copyFrom ("Received Program    ", 0, 20);
    juce::MemoryBlock chain (120, true);
    chain.copyFrom ("Received Chain      ", 0, 20);
    {
        MidiCntrState controller { home.folder() };
        controller.getObjectModel().getProgramBank().store.replaceObject (500, image);
        controller.getObjectModel().getProgramBank().store.replaceObject (8000, image);
        controller.getObjectModel().getFxChainBank().store.replaceObject (8192, chain);
    }
    const auto chainFileSize = DataFolder::readFileToBlock (home.folder().fxChainDataFile()).getSize();
    {
        MidiCntrState controller { home.folder() };
        EXPECT_EQ (controller.getObjectModel().getProgramBank().store.getObject (500), image);
        EXPECT_EQ (controller.getObjectModel().getProgramBank().store.getObject (8000), image);
        EXPECT_EQ (controller.getObjectModel().getProgramBank().store.getObjectName (8000), "Received Program    ");
        EXPECT_EQ (controller.getObjectModel().getFxChainBank().store.getObject (8192), chain);
        // Receiving the last chain again replaces it; the file does not grow.
        controller.getObjectModel().getFxChainBank().store.replaceObject (8192, chain);
    }
    EXPECT_EQ (DataFolder::readFileToBlock (home.folder().fxChainDataFile()).getSize(), chainFileSize);
}

TEST (BankFiles, ShutdownRewritesOnlyTheBanksThatChangedOrWentMissing)
{
    testsupport::TempFolder home;
    const auto& folder = home.folder();
    { MidiCntrState firstStart { folder }; }

    const juce::Time longAgo (2001, 0, 1, 12, 0);
    for (auto [type, file] : bankFiles)
        ASSERT_TRUE ((folder.*file)().setLastModificationTime (longAgo)) << type;
    ASSERT_TRUE (folder.setupDataFile().deleteFile());

    juce::MemoryBlock image (300, true);
    image.copyFrom ("Changed Chain       ", 0, 20);
    {
        MidiCntrState controller { folder };
        controller.getObjectModel().getFxChainBank().store.replaceObject (7, image);
    }

    EXPECT_EQ (folder.programDataFile().getLastModificationTime(), longAgo) << "unchanged: left alone";
    EXPECT_EQ (DataFolder::readFileToBlock (folder.setupDataFile()), FactoryRecords::get (155)) << "missing: written again";
    EXPECT_NE (folder.fxChainDataFile().getLastModificationTime(), longAgo) << "changed: written";
    MidiCntrState reread { folder };
    EXPECT_EQ (reread.getObjectModel().getFxChainBank().store.getObject (7), image);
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
        testsupport::TempFolder home;
        for (auto [type, file] : bankFiles)
            DataFolder::writeBlockToFile (bytes, (home.folder().*file)());
        MidiCntrState controller { home.folder() };
        for (auto [type, file] : bankFiles)
            EXPECT_EQ (controller.getObjectModel().getBank (type)->store.getData(), FactoryRecords::get (type)) << type;
    }
}
