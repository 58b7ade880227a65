/*
 * Tests how ObjProgramEditClass reads a program image. Images are built with the modelimages
 * helpers: a fixed header, 318 bytes per layer, an entry area, then an assignment block. Each test
 * first hands an image to setProgramImage, which the image getters need. Queries on getLayerHolder
 * also need parseProgramImage to have run. The byte and bit accessors are checked against hand-set
 * header bytes, and the last test drives spliceBlock on its own.
 */
#include <gtest/gtest.h>

#include "model/ObjProgramEditClass.h"
#include "model/spliceBlock.h"
#include "support/ModelImages.h"

using namespace modelimages;

namespace
{
    // Three entries; after a parse, list 4 is expected to hold three descriptions, with "Reso"
    // second.
    const Bytes area3 = entryBlock ({ { 71, 1, text ("Cutoff") }, { 72, 200, text ("Reso") }, { 13, 2, text ("Drive") } });
    // Four assignments; assignment 0 is expected to read "Cutoff", the text area3 gives the entry
    // that also uses 71.
    const Bytes assigns2 = assignBlock ({ { 4, 71, 10, 127 }, { 2, 72, -1, 13 }, { 1, 13, 3, 127 },
                                          { 0, 1, 1, 1 } });
}

TEST (ProgramEdit, AreasAndTablesForEveryLayerCount)
{
    // The set runs from no layers up to 32, so the start offset is checked at both ends.
    for (int layers : { 0, 1, 3, 8, 32 })
    {
        SCOPED_TRACE (layers);
        const auto image = programImage (layers, area3, assigns2);
        ObjProgramEditClass edit;
        edit.setProgramImage (image);

        // Every layer count, 32 included, puts the area right after the 318-byte layers.
        EXPECT_EQ (edit.getLayerCount(), layers);
        // For example, 3 layers put the area at 250 + 954 = 1204.
        EXPECT_EQ (edit.getVptAreaStart(), 250 + 318 * layers);
        EXPECT_EQ (edit.getVptAreaSize(), (int) area3.size());
        EXPECT_EQ (edit.getPostVptBlockSize(), (int) assigns2.size());
        EXPECT_EQ (ProgramImage::vptArea (image), area3);
        EXPECT_EQ (ProgramImage::postVptBlock (image), assigns2);

        // The holder's tables are only filled by this parse, not by setProgramImage.
        edit.parseProgramImage();
        auto& h = edit.getLayerHolder();
        EXPECT_EQ (h.getListCount (4), 3);
        EXPECT_EQ (h.getDescription (4, 1), "Reso");
        EXPECT_EQ (h.getController (4, 1), -1);
        EXPECT_EQ (h.getAssignCount(), 4);
        EXPECT_EQ (h.getAssignText (0), "Cutoff");
        // Here the display row count equals the assignment count.
        EXPECT_EQ (h.getDisplayRowCount(), 4);
    }
}

// Each case first loads a parsed 2-layer program, so an empty result can only come from the second
// parse clearing the tables.
TEST (ProgramEdit, NoAreaClearsThePreviousProgramsTables)
{
    struct Case { const char* name; Bytes image; int areaStart; };
    auto negative = programImage (0, area3, assigns2);
    // Byte 60 holds the layer count, read as signed here.
    negative[60] = 0xFE;                                   // -2 layers
    auto beyond = programImage (3, {}, {});
    // With 3 layers the area would start at 1204, which is exactly the image size, so no area is
    // found.
    beyond.resize (250 + 318 * 3);                         // the area would start at the image's end
    auto emptyArea = programImage (1, entryBlock ({}), assigns2);

    const Case cases[] = {
        { "negative layer count", negative, -1 },
        { "area beyond the image", beyond, -1 },
        { "count 0", emptyArea, 250 + 318 },
        { "image of 60 bytes", Bytes (60, 7), -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ObjProgramEditClass edit;
        edit.setProgramImage (programImage (2, area3, assigns2));
        edit.parseProgramImage();
        // Confirms the tables are filled before the case's image replaces them.
        ASSERT_EQ (edit.getLayerHolder().getListCount (4), 3);

        edit.setProgramImage (c.image);
        edit.parseProgramImage();
        // A count-0 area still has a start (568) even though it yields no entries.
        EXPECT_EQ (edit.getVptAreaStart(), c.areaStart);
        EXPECT_EQ (edit.getLayerHolder().getListCount (4), 0);
        EXPECT_EQ (edit.getLayerHolder().getAssignCount(), 0);
        EXPECT_EQ (edit.getLayerHolder().getDescription (4, 0), "");
        EXPECT_EQ (edit.getLayerHolder().getAssignText (0), "");
    }

    // A count-0 area is 4 bytes and its assignment block follows right after it.
    const auto image = programImage (1, entryBlock ({}), assigns2);
    // A count-0 entry block is 4 bytes, so the post block starts at 568 + 4 = 572.
    EXPECT_EQ (ProgramImage::vptAreaSize (image), 4);
    EXPECT_EQ (ProgramImage::postVptBlockStart (image), 250 + 318 + 4);
    EXPECT_EQ (ProgramImage::postVptBlock (image), assigns2);

    // An image of 60 bytes or fewer reads as layer count 0 (byte 60 unread).
    Bytes small (61, 0);
    small[60] = 3;
    EXPECT_EQ (ProgramImage::layerCount (small), 3);
    small.resize (60);
    // At 60 bytes, index 60 is past the end, so the count falls back to 0.
    EXPECT_EQ (ProgramImage::layerCount (small), 0);
}

TEST (ProgramEdit, FieldsNameCommonAndCategory)
{
    auto image = programImage (0, area3, {}, "Warm Pad");
    // The name starts at byte 0, so overwriting the 'm' of "Warm Pad" leaves "War Pad".
    image[3] = 0x85;                 // skipped in the name
    // Byte 157 picks the architecture name; only its case is changed between the two checks.
    image[157] = 'x';
    ObjProgramEditClass edit;
    edit.setProgramImage (image);
    EXPECT_EQ (edit.getProgramName(), "War Pad");
    EXPECT_TRUE (edit.isOrganProgram());
    EXPECT_EQ (ProgramImage::architectureName (image), "QD7");
    image[157] = 'X';
    EXPECT_EQ (ProgramImage::architectureName (image), "IRBE");
    EXPECT_EQ (edit.getCategory(), 5);

    const auto common = edit.getCommonBytes();
    // The common block is 133 bytes copied from image offset 25, so common index 35 is image byte
    // 60.
    ASSERT_EQ (common.size(), 133u);
    const auto held = edit.getProgramImage();
    EXPECT_TRUE (std::equal (common.begin(), common.end(), held.begin() + 25));
    EXPECT_EQ (edit.getCommonByteArray()[35], image[60]);

    // Short images: the common block is padded with zeros, the category needs 31 bytes.
    edit.setProgramImage (Bytes (40, 9));
    const auto shortCommon = edit.getCommonBytes();
    EXPECT_EQ (shortCommon[14], 9);
    EXPECT_EQ (shortCommon[15], 0);
    EXPECT_EQ (edit.getCategory(), 9);
    edit.setProgramImage (Bytes (30, 9));
    // At 30 bytes the image is one byte short of what the category needs, so it reads 0.
    EXPECT_EQ (edit.getCategory(), 0);
}

TEST (ProgramEdit, BitAndSendAccessors)
{
    ObjProgramEditClass edit;
    Bytes image (200, 0);
    image[108] = 0xF3;
    image[111] = 0x80;
    image[61] = 0x00;
    edit.setProgramImage (image);

    // 0xF3 with bit 2 set gives 0xF7.
    edit.setByte108Bit (2, 1);
    EXPECT_EQ (edit.getImageByte (108), 0xF7);
    edit.setByte108Bit (2, 0);
    EXPECT_EQ (edit.getImageByte (108), 0xF3);
    edit.setByte108Bit (3, 1);                     // only bits 0 to 2
    EXPECT_EQ (edit.getImageByte (108), 0xF3);

    // The low 7 bits take 100 (0x64) and the top bit 0x80 is kept, giving 0xE4.
    edit.setByte111Low (100);
    EXPECT_EQ (edit.getImageByte (111), 0xE4);
    EXPECT_EQ (edit.getByte111Low(), 100);
    EXPECT_EQ (edit.getByte111Top(), 1);
    edit.setByte111Top (0);
    EXPECT_EQ (edit.getImageByte (111), 0x64);

    // Top bit 0x80 plus 120 (0x78) gives 0xF8.
    edit.setByte112Top (1);
    edit.setByte112Low (120);
    EXPECT_EQ (edit.getImageByte (112), 0xF8);
    edit.setByte61Bit (4, 1);
    edit.setByte61Bit (0, 1);
    // Bits 4 and 0 of a zero byte give 0x11.
    EXPECT_EQ (edit.getImageByte (61), 0x11);

    // Writes beyond the image are skipped, reads there give 0.
    edit.setProgramImage (Bytes (100, 0));
    // Byte 111 lies past a 100-byte image, so this write is dropped and the size stays 100.
    edit.setByte111Low (5);
    edit.setImageByte (500, 1);
    edit.setImageByte (-1, 1);
    EXPECT_EQ (edit.getImageSize(), 100);
    EXPECT_EQ (edit.getByte111Low(), 0);
}

TEST (ProgramEdit, SegmentsParseIntoTheirLists)
{
    ObjProgramEditClass edit;
    const auto seg = entryBlock ({ { 5, 7, text ("Mix") }, { 6, 8, text ("Time") } });
    // Between them the three parsers fill lists 1, 2 and 3 with two entries each.
    edit.parseAux1Segment (seg);
    edit.parseAux2Segment (seg);
    edit.parseInsertSegment (seg);
    for (int k : { 1, 2, 3 })
        EXPECT_EQ (edit.getLayerHolder().getListCount (k), 2);

    edit.parseAux1Segment (Bytes (9, 0));           // 9 bytes or fewer: untouched
    EXPECT_EQ (edit.getLayerHolder().getListCount (1), 2);
    edit.parseAux1Segment (Bytes (12, 0));          // 10 to 19: emptied
    EXPECT_EQ (edit.getLayerHolder().getListCount (1), 0);
}

TEST (SpliceBlock, HeadInsertedTail)
{
    struct Case { Bytes block; int head, removed; Bytes inserted, expected; };
    // Each case gives the bytes kept before the cut, the count removed there, and the bytes put in
    // their place.
    const Case cases[] = {
        { { 1, 2, 3, 4, 5 }, 2, 1, { 9, 9 }, { 1, 2, 9, 9, 4, 5 } },
        { { 1, 2, 3 }, 0, 0, { 7 }, { 7, 1, 2, 3 } },
        { { 1, 2, 3 }, 3, 0, { 7 }, { 1, 2, 3, 7 } },
        { { 1, 2, 3 }, 1, 2, {}, { 1 } },
        { { 1, 2, 3 }, 2, 50, { 8 }, { 1, 2, 8 } },      // a removal past the end is cut to the block
        { { 1, 2, 3 }, 10, 1, { 8 }, { 1, 2, 3, 8 } },
        { {}, 0, 0, {}, {} },
    };
    for (const auto& c : cases)
    {
        auto b = c.block;
        // A head past the end appends, as the case with head 10 shows.
        spliceBlock (b, c.head, c.removed, c.inserted);
        EXPECT_EQ (b, c.expected);
    }
    Bytes self { 1, 2, 3 };
    // The inserted bytes are the block's own original {1,2,3}: removing the 2 at index 1 and
    // inserting them there gives {1,1,2,3,3}.
    spliceBlock (self, 1, 1, self);                     // inserting the block into itself
    EXPECT_EQ (self, (Bytes { 1, 1, 2, 3, 3 }));
}
