// Whole records copied from one record file to another by the kernel: they must land where
// buffered writes would have put them, whole records only.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(RecordCopy, TheRestOfAFileAfterWhatWasWrittenWholeRecordsOnly) {
    ScratchDir dir;
    // Five 4-byte records and two bytes of a sixth.
    dir.Write("from.dat", "AAAABBBBCCCCDDDDEEEEff");
    dos::RecordFile from = dos::RecordFile::OpenRead(dir / "from.dat", 4);
    char record[4];
    from.Read(record); // read ahead into the buffer; the copy starts after A all the same
    dos::RecordFile to = dos::RecordFile::Create(dir / "to.dat", 4);
    to.Write("1111"); // still in the buffer: it must come first
    EXPECT_EQ(from.CopyRestTo(to), 4u);
    EXPECT_TRUE(from.Eof());
    to.Write("2222");
    to.Close();
    EXPECT_EQ(dir.Read("to.dat"), "1111BBBBCCCCDDDDEEEE2222");

    // At the end, or from an empty file, nothing is copied.
    dos::RecordFile again = dos::RecordFile::Create(dir / "again.dat", 4);
    EXPECT_EQ(from.CopyRestTo(again), 0u);
    dir.Write("empty.dat", "");
    dos::RecordFile empty = dos::RecordFile::OpenRead(dir / "empty.dat", 4);
    EXPECT_EQ(empty.CopyRestTo(again), 0u);
    again.Close();
    EXPECT_EQ(dir.Read("again.dat"), "");
}

} // namespace
