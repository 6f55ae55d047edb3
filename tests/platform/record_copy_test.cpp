// Whole records copied from one record file to another by the kernel, or written as one block:
// they must land where buffered writes would have put them, whole records only.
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

TEST(RecordCopy, ABlockOfRecordsLandsWhereRecordByRecordWritesWould) {
    ScratchDir dir;
    // Blocks smaller and larger than the file's buffer, between single writes, and after a read
    // that filled the buffer ahead of the position.
    std::string block;
    for (int k = 0; k < 40000; ++k) block += std::to_string(100000 + k).substr(1, 4);
    dir.Write("old.dat", "xxxxyyyyzzzz");
    for (bool readFirst : {false, true}) {
        dos::RecordFile file = readFirst ? dos::RecordFile::OpenUpdate(dir / "old.dat", 4)
                                         : dos::RecordFile::Create(dir / "new.dat", 4);
        char record[4];
        if (readFirst) file.Read(record); // "xxxx"; what follows is written over
        file.Write("AAAA");
        file.WriteMany(block.data(), 3);
        file.WriteMany(block.data(), block.size() / 4);
        file.Write("BBBB");
        file.WriteMany(block.data(), 0);
        file.Close();
        EXPECT_EQ(dir.Read(readFirst ? "old.dat" : "new.dat"),
                  std::string(readFirst ? "xxxx" : "") + "AAAA" + block.substr(0, 12) + block +
                      "BBBB");
    }
}

} // namespace
