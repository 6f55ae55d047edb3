// QUILLARD.XFR as the door reads it: the kinds of lines, the nine-entry menus, the lines that
// belong to no entry, the cuts, and the placeholders.
#include <gtest/gtest.h>

#include "door/transfer_definitions.h"
#include "tests/support/scratch_dir.h"

namespace {

// COM2 and a connection reported as "14400 BAUD".
const TransferValues kCaller{1, "14400 BAUD", "C:\\LISTS\\BBS"};

TransferDefinitions Parse(const std::vector<std::string>& lines,
                          const TransferValues& values = kCaller) {
    return ParseTransferDefinitions(lines, values);
}

TEST(TransferDefinitions, ProtocolPlaceholdersTakeThePortFromOneAndTheSpeedDigits) {
    TransferDefinitions d = Parse({"#Zmodem", "@SEND.EXE -p*P -s*B"});
    ASSERT_EQ(d.Protocols.size(), 1u);
    EXPECT_EQ(d.Protocols[0].Name, "Zmodem");
    EXPECT_TRUE(d.Protocols[0].HasCommand);
    EXPECT_EQ(d.Protocols[0].Program, "SEND.EXE");
    // The command line begins with the blank that ended the program name.
    EXPECT_EQ(TransferCommandLine(d.Protocols[0], "C:\\LISTS\\BBS.LST"),
              " -p2 -s14400 C:\\LISTS\\BBS.LST");
    EXPECT_TRUE(d.Archivers.empty());
}

TEST(TransferDefinitions, ArchiverTakesTheBaseName) {
    TransferDefinitions d = Parse({"[ZIP", "+PKPACK.EXE -a *F"});
    ASSERT_EQ(d.Archivers.size(), 1u);
    EXPECT_EQ(d.Archivers[0].Name, "ZIP");
    EXPECT_EQ(d.Archivers[0].Program, "PKPACK.EXE");
    EXPECT_EQ(TransferCommandLine(d.Archivers[0], "C:\\LISTS\\BBS.LST"),
              " -a C:\\LISTS\\BBS C:\\LISTS\\BBS.LST");
    EXPECT_TRUE(d.Protocols.empty());
}

TEST(TransferDefinitions, PlaceholdersAreReplacedOnceAndOnlyInTheirKind) {
    struct Case {
        std::vector<std::string> lines;
        std::string protocolParameters, archiverParameters;
    } cases[] = {
        {{"#P", "@p *P *P *B *B", "[ZIP", "+a *F *F"}, " 2 *P 14400 *B", " C:\\LISTS\\BBS *F"},
        // *F means nothing to a protocol, *P and *B nothing to an archiver.
        {{"#P", "@p *F", "[ZIP", "+a *P *B"}, " *F", " *P *B"},
        // Without a placeholder the parameters stay as they are.
        {{"#P", "@p -q", "[ZIP", "+a -r -9"}, " -q", " -r -9"},
    };
    for (const Case& c : cases) {
        TransferDefinitions d = Parse(c.lines);
        EXPECT_EQ(d.Protocols.at(0).Parameters, c.protocolParameters) << c.lines[1];
        EXPECT_EQ(d.Archivers.at(0).Parameters, c.archiverParameters) << c.lines[3];
    }
    // A speed without a blank is taken whole; a local caller's port (-1) gives 0.
    TransferDefinitions local = Parse({"#P", "@p *P *B"}, {-1, "38400", "BBS"});
    EXPECT_EQ(local.Protocols[0].Parameters, " 0 38400");
}

TEST(TransferDefinitions, NineOfEachKindAndNoCommandWithoutItsEntry) {
    std::vector<std::string> lines = {"@orphan.exe -x", "+orphan.exe -y"};
    for (int k = 1; k <= 10; ++k) {
        lines.push_back("#Protocol " + std::to_string(k));
        lines.push_back("@send" + std::to_string(k));
        lines.push_back("[A" + std::to_string(k - 1));
        lines.push_back("+pack" + std::to_string(k));
    }
    TransferDefinitions d = Parse(lines);
    ASSERT_EQ(d.Protocols.size(), 9u);
    ASSERT_EQ(d.Archivers.size(), 9u);
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(d.Protocols[k].Name, "Protocol " + std::to_string(k + 1));
        EXPECT_EQ(d.Protocols[k].Program, "send" + std::to_string(k + 1));
        EXPECT_EQ(d.Archivers[k].Name, "A" + std::to_string(k));
        EXPECT_EQ(d.Archivers[k].Program, "pack" + std::to_string(k + 1));
    }
    // The tenth entries' command lines do not overwrite the ninth's.
    EXPECT_EQ(d.Protocols[8].Program, "send9");
    EXPECT_EQ(d.Archivers[8].Program, "pack9");
}

TEST(TransferDefinitions, LinesOfOtherKindsAndTheCuts) {
    const std::string longName(100, 'N');
    const std::string longParameters(100, 'x');
    TransferDefinitions d = Parse({
        "; a comment",
        "",
        " #indented is no protocol",
        "#" + longName,
        "@prog " + longParameters,
        "#Bare",
        "@just-a-program",
        "#No command",
        "[ZIPX",
        "[",
    });
    ASSERT_EQ(d.Protocols.size(), 3u);
    EXPECT_EQ(d.Protocols[0].Name, std::string(75, 'N'));
    EXPECT_EQ(d.Protocols[0].Parameters, " " + std::string(74, 'x'));
    EXPECT_EQ(d.Protocols[1].Program, "just-a-program");
    EXPECT_EQ(d.Protocols[1].Parameters, "");
    EXPECT_FALSE(d.Protocols[2].HasCommand);
    ASSERT_EQ(d.Archivers.size(), 2u);
    EXPECT_EQ(d.Archivers[0].Name, "ZIP");
    EXPECT_EQ(d.Archivers[1].Name, "");
    EXPECT_FALSE(d.Archivers[0].HasCommand);
}

TEST(TransferDefinitions, ReadsTheFileWithDosLineEndsAndAnyCase) {
    ScratchDir dir;
    EXPECT_FALSE(ReadTransferDefinitions(dir / "QUILLARD.XFR", kCaller));
    dir.Write("quillard.xfr", "#Zmodem\r\n@sz -b *B\r\n[ZIP\r\n+zip -j *F\r\n#" +
                                  std::string(300, 'L') + "\r\n@last\r\n");
    std::optional<TransferDefinitions> d = ReadTransferDefinitions(dir / "QUILLARD.XFR", kCaller);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->Protocols.size(), 2u);
    EXPECT_EQ(d->Protocols[0].Parameters, " -b 14400");
    EXPECT_EQ(d->Archivers.at(0).Parameters, " -j C:\\LISTS\\BBS");
    // A line is read up to 255 characters; the next line is the next line.
    EXPECT_EQ(d->Protocols[1].Name, std::string(75, 'L'));
    EXPECT_EQ(d->Protocols[1].Program, "last");
}

} // namespace
