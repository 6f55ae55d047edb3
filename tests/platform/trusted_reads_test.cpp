// Reads in a directory that other users may write: a link is followed only when its owner is the
// reader, root or the directory's owner; a FIFO or device is never read and never blocks; a
// command file needs a trusted owner and no group or other write bit; what is refused counts as
// absent and is told once. The links of other users need root to make.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/files.h"
#include "tests/support/run_time_error.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kOther = 47102;
constexpr uid_t kSysop = 47103;

struct Reports {
    std::vector<std::string> lines;
    Reports() {
        dos::SetRefusalReport([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~Reports() { dos::SetRefusalReport(nullptr); }
};

std::optional<std::string> ReadText(const std::string& path,
                                    dos::ReadTrust trust = dos::ReadTrust::Data) {
    auto reader = dos::TextReader::TryOpen(path, trust);
    if (!reader) return std::nullopt;
    std::string line;
    reader->ReadLine(line);
    return line;
}

std::optional<std::string> ReadRecord(const std::string& path) {
    auto file = dos::RecordFile::TryOpenRead(path, 4);
    if (!file) return std::nullopt;
    std::string record(4, '\0');
    file->Read(record.data());
    return record;
}

void Link(const std::string& target, const std::string& at, uid_t owner) {
    fs::create_symlink(target, at);
    ASSERT_EQ(::lchown(at.c_str(), owner, static_cast<gid_t>(-1)), 0);
}

TEST(TrustedReads, ALinkIsFollowedOnlyWhenATrustedUserMadeIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "links of other users need root";
    struct Case {
        const char* what;
        uid_t linkOwner;
        bool followed;
    };
    const Case cases[] = {
        {"the reader's own", 0, true},
        {"the directory owner's", kSysop, true},
        {"another user's", kOther, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ScratchDir home;
        home.Write("secret", "SECRET\r\n");
        ASSERT_EQ(::chown(dir.Path().c_str(), kSysop, 0), 0);
        Link(home / "secret", dir / "BBSHELP1.ANS", c.linkOwner);
        Reports reports;
        const std::optional<std::string> text = ReadText(dir / "bbshelp1.ans");
        const std::optional<std::string> record = ReadRecord(dir / "BBSHELP1.ANS");
        if (c.followed) {
            EXPECT_EQ(text, "SECRET");
            EXPECT_EQ(record, "SECR");
            EXPECT_TRUE(reports.lines.empty());
        } else {
            EXPECT_EQ(text, std::nullopt);
            EXPECT_EQ(record, std::nullopt);
            // The throwing open is the run-time error of a file that is not there.
            EXPECT_EQ(RunTimeErrorOf([&] { dos::TextReader::Open(dir / "BBSHELP1.ANS"); }),
                      dos::kFileNotFound);
            // Told once, naming the file and the link's owner.
            ASSERT_EQ(reports.lines.size(), 1u);
            EXPECT_NE(reports.lines[0].find(dir / "BBSHELP1.ANS"), std::string::npos);
            EXPECT_NE(reports.lines[0].find(std::to_string(kOther)), std::string::npos);
        }
    }
}

TEST(TrustedReads, EveryLinkOfAChainIsJudged) {
    if (::geteuid() != 0) GTEST_SKIP() << "links of other users need root";
    ScratchDir dir;
    ScratchDir home;
    home.Write("secret", "SECRET\r\n");
    // The sysop's link leads to another user's link in the shared directory.
    Link(home / "secret", dir / "planted", kOther);
    Link("planted", dir / "QUILLARD.CLR", 0);
    Reports reports;
    EXPECT_EQ(ReadRecord(dir / "QUILLARD.CLR"), std::nullopt);
    EXPECT_EQ(reports.lines.size(), 1u);
    // A chain of trusted links reads the file.
    fs::remove(dir / "planted");
    Link(home / "secret", dir / "planted", 0);
    EXPECT_EQ(ReadRecord(dir / "QUILLARD.CLR"), "SECR");
}

TEST(TrustedReads, OnlyARegularFileIsReadAndNothingBlocks) {
    ScratchDir dir;
    ASSERT_EQ(::mkfifo((dir / "QUILLARD.BBS").c_str(), 0660), 0);
    fs::create_directory(dir / "BBS_TEMP.BBS");
    Reports reports;
    // Each of these would hang in open or read on a FIFO nobody writes to.
    EXPECT_EQ(ReadRecord(dir / "quillard.bbs"), std::nullopt);
    EXPECT_EQ(ReadText(dir / "QUILLARD.BBS"), std::nullopt);
    EXPECT_EQ(RunTimeErrorOf([&] { dos::RecordFile::OpenRead(dir / "QUILLARD.BBS", 4); }),
              dos::kFileNotFound);
    // The check before a command passes it as absent, for the command's own "not found".
    EXPECT_EQ(RunTimeErrorOf([&] { dos::CheckReadableIfPresent(dir / "QUILLARD.BBS"); }), 0);
    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_NE(reports.lines[0].find("not a regular file"), std::string::npos);
    // A directory is absent as it always was, and not worth a line.
    EXPECT_EQ(ReadRecord(dir / "bbs_temp.bbs"), std::nullopt);
    EXPECT_EQ(reports.lines.size(), 1u);
    // /dev/null is not a regular file either.
    EXPECT_EQ(ReadText("/dev/null"), std::nullopt);
}

TEST(TrustedReads, ACommandFileNeedsATrustedOwnerAndNoOneElseWriting) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
    struct Case {
        const char* what;
        uid_t owner;
        mode_t mode;
        bool read;
    };
    const Case cases[] = {
        {"the reader's", 0, 0644, true},
        {"the directory owner's", kSysop, 0644, true},
        {"the directory owner's, private", kSysop, 0600, true},
        {"another user's", kOther, 0644, false},
        {"group-writable", 0, 0664, false},
        {"writable by others", kSysop, 0646, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ASSERT_EQ(::chown(dir.Path().c_str(), kSysop, 0), 0);
        dir.Write("QUILLARD.XFR", "#Zmodem\r\n");
        ASSERT_EQ(::chown((dir / "QUILLARD.XFR").c_str(), c.owner, 0), 0);
        ASSERT_EQ(::chmod((dir / "QUILLARD.XFR").c_str(), c.mode), 0);
        Reports reports;
        EXPECT_EQ(ReadText(dir / "quillard.xfr", dos::ReadTrust::Command).has_value(), c.read);
        EXPECT_EQ(reports.lines.size(), c.read ? 0u : 1u);
        // As data, anyone's regular file is read.
        EXPECT_EQ(ReadText(dir / "QUILLARD.XFR"), "#Zmodem");
    }
}

} // namespace
