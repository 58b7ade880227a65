// The controller's object model in use: start-up fills the edits and the current multi, program
// selection copies images and refreshes the channel's tables and controller lists, replies from the
// keyboard land in the model and status replies in the transfer record.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "link/MidiCntrState.h"
#include "support/ModelImages.h"
#include "support/TestFolders.h"

using namespace modelimages;

namespace
{
    Bytes toBytes (const juce::MemoryBlock& b)
    {
        const auto* p = static_cast<const uint8_t*> (b.getData());
        return Bytes (p, p + b.getSize());
    }

    // The first program of the bank with an assignment that a channel list takes.
    int programWithListedAssignments (MidiCntrState& c)
    {
        auto& bank = c.getObjectModel().getProgramBank();
        for (int id = 2; id < 8191; ++id)
        {
            if (! bank.hasObject (id) || bank.getPostVptBlockSize (id) <= 4 || bank.getVptAreaSize (id) < 20)
                continue;
            const auto block = toBytes (bank.getPostVptBlock (id));
            for (size_t r = 4; r + 3 < block.size(); r += 4)
            {
                const int sub = block[r], controller = (int8_t) block[r + 3];
                if ((sub >= 1 && sub <= 4) && controller > 0 && controller != 32)
                    return id;
            }
        }
        return 0;
    }
}

class ControllerModel : public ::testing::Test
{
protected:
    testsupport::TempFolder home;
    MidiCntrState c { home.folder() };
};

TEST_F (ControllerModel, StartUpFillsTheEditsAndTheCurrentMulti)
{
    const auto program1 = toBytes (c.getObjectModel().getProgramBank().store.getObject (1));
    ASSERT_FALSE (program1.empty());
    for (int ch = 0; ch < 16; ++ch)
        EXPECT_EQ (c.getObjectModel().getProgramEdit (ch).getProgramImage(), program1) << ch;

    // Row entries 0 (insert chain) and 10 (level) come from the common block.
    const auto common = c.getObjectModel().getProgramEdit (0).getCommonBytes();
    EXPECT_EQ (c.getParameterTable().value (ParameterTable::rowIndex (3, ParameterTable::rowInsertChain)), common[84] * 256 + common[85]);
    EXPECT_EQ (c.getParameterTable().value (ParameterTable::rowIndex (3, ParameterTable::rowLevel)), (int) (int8_t) common[55]);

    EXPECT_EQ (c.getObjectModel().getCurrentMulti().getImage(), toBytes (c.getObjectModel().getSetupBank().store.getObject (1)));
    EXPECT_GE (c.getObjectModel().getCurrentMulti().getZoneCount(), 1);
}

TEST_F (ControllerModel, SelectingAProgramRefreshesTablesAndLists)
{
    const int id = programWithListedAssignments (c);
    ASSERT_GT (id, 0) << "the built-in programs should hold one with assignments";
    const auto image = toBytes (c.getObjectModel().getProgramBank().store.getObject (id));

    std::array<int, 128> before {};
    for (int cc = 0; cc < 128; ++cc)
        before[(size_t) cc] = c.getParameterTable().value (ParameterTable::controllerIndex (5, cc));

    c.getParameterLink().selectChannelObject (id, 5);
    auto& edit = c.getObjectModel().getProgramEdit (5);
    EXPECT_EQ (edit.getProgramImage(), image);
    EXPECT_EQ (c.getObjectModel().getProgramEdit (4).getProgramImage(), toBytes (c.getObjectModel().getProgramBank().store.getObject (1)));

    ObjProgramEditClass reference;
    reference.setProgramImage (image);
    reference.parseProgramImage();
    const auto& h = edit.getLayerHolder();
    EXPECT_EQ (h.getListCount (4), reference.getLayerHolder().getListCount (4));
    EXPECT_EQ (h.getAssignCount(), reference.getLayerHolder().getAssignCount());

    // Each controller is listed once, from the first record naming it, with that record's text and
    // value written into the controller's entry of the table; a record without a value (0xFF, shown
    // as "---") leaves the controller's value as it was.
    const auto& r = reference.getLayerHolder();
    std::map<int, std::pair<juce::String, int>> expected;
    for (int b = 0; b < r.getAssignCount(); ++b)
    {
        const int controller = r.getSecondController (b), sub = r.getSubSystem (b);
        if (controller > 0 && controller != 32 && sub >= 1 && sub <= 4 && ! expected.count (controller))
            expected[controller] = { r.getAssignText (b), r.getAssignValue (b) };
    }
    ASSERT_FALSE (expected.empty());
    int listed = 0;
    for (int l = 0; l < 4; ++l)
        for (int i = 0; i < c.getChannelLists().getCount (l, 5); ++i)
        {
            const int controller = c.getChannelLists().getEntry (l, 5, i);
            ASSERT_TRUE (expected.count (controller)) << controller;
            const int index = ParameterTable::controllerIndex (5, controller);
            EXPECT_EQ (c.getParameterTable().nameCode (index), expected[controller].first);
            const int value = expected[controller].second;
            EXPECT_EQ (c.getParameterTable().value (index), value >= 0 ? value : before[(size_t) controller]) << controller;
            ++listed;
        }
    EXPECT_EQ (listed, (int) expected.size());

    // A program the bank does not hold leaves the edit with no image, so nothing of the last one
    // shows: no name, and the row reads as an empty common block does.
    ASSERT_FALSE (c.getObjectModel().getProgramBank().hasObject (8190));
    c.getParameterLink().selectChannelObject (8190, 5);
    EXPECT_TRUE (edit.getProgramImage().empty());
    EXPECT_EQ (edit.getProgramName(), juce::String());
    EXPECT_EQ (c.getParameterTable().value (ParameterTable::rowIndex (5, ParameterTable::rowLevel)), 0);
    EXPECT_EQ (c.getParameterTable().value (ParameterTable::rowIndex (5, ParameterTable::rowInsertChain)), 0);
    EXPECT_EQ (c.getParameterTable().value (ParameterTable::rowIndex (5, ParameterTable::rowProgram)), 8190);
    EXPECT_EQ (h.getAssignCount(), 0);
}

TEST_F (ControllerModel, RepliesLandInTheModelAndStatusInTheRecord)
{
    Bytes part4 (128, 0);
    part4[8 * 2 + 3] = 77;
    c.getObjectModel().handleObjectMessage (reply (4, 0, 3, 0, pack7 (part4)));
    EXPECT_EQ (c.getObjectModel().getMaster().getChannelProgram (2), 77);

    const Bytes status { 0x07, 0x46, 0x01, 0x00, 0x5A, 0x01, 0x02, 0xF7 };
    c.getObjectModel().handleObjectMessage (status);
    std::vector<uint8_t> taken;
    ASSERT_TRUE (c.getTransfers().getRecord().takeReply (taken));
    EXPECT_EQ (taken, status);
    EXPECT_EQ (c.getTransfers().getRecord().getTransferState(), 2012);
}
