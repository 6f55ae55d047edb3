// Files in a directory that other users may write: a link or a stale file planted under a name
// the programs write is removed, never followed; what is renamed into the listing's place is the
// file written; a replaced file keeps its mode; a download sends only what this call made.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "platform/files.h"
#include "tests/support/run_time_error.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// A private file elsewhere, as the link's target: it must keep its bytes.
struct Victim {
    ScratchDir home;
    std::string path = home / "authorized_keys";
    Victim() { home.Write("authorized_keys", "ssh-ed25519 AAAA owner\n"); }
    std::string Bytes() const { return home.Read("authorized_keys"); }
};

bool IsLink(const std::string& path) {
    return fs::is_symlink(fs::symlink_status(path));
}

bool IsRegular(const std::string& path) {
    return fs::is_regular_file(fs::symlink_status(path));
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

struct Writer {
    const char* what;
    std::function<void(const std::string&)> write;
};

const Writer kWriters[] = {
    {"record file",
     [](const std::string& path) {
         dos::RecordFile file = dos::RecordFile::Create(path, 4);
         file.Write("REC1");
         file.Close();
     }},
    {"text file",
     [](const std::string& path) {
         dos::TextWriter file = dos::TextWriter::Create(path);
         file.WriteLine("REC1");
         file.Close();
     }},
};

TEST(SharedDirectory, CreatingRemovesLinksUnderTheNameAndItsVariants) {
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.what);
        // The exact name, a variant, both, and a link that points nowhere yet.
        struct Planted {
            std::vector<std::string> links;
            bool dangling;
        };
        const Planted cases[] = {
            {{"BBSRCH001.BBS"}, false},
            {{"bbsrch001.bbs"}, false},
            {{"BBSRCH001.BBS", "BBSRCH001.BBs"}, false},
            {{"BBSRCH001.BBs"}, true},
        };
        for (const Planted& planted : cases) {
            ScratchDir dir;
            Victim victim;
            const std::string target =
                planted.dangling ? victim.home / "made-by-link" : victim.path;
            for (const std::string& link : planted.links) fs::create_symlink(target, dir / link);
            writer.write(dir / "BBSRCH001.BBS");
            EXPECT_EQ(victim.Bytes(), "ssh-ed25519 AAAA owner\n");
            EXPECT_FALSE(fs::exists(victim.home / "made-by-link"));
            // The name as the program spells it, a regular file, and no link left beside it.
            EXPECT_TRUE(IsRegular(dir / "BBSRCH001.BBS"));
            EXPECT_EQ(dir.Read("BBSRCH001.BBS").substr(0, 4), "REC1");
            for (const std::string& link : planted.links) {
                if (link == "BBSRCH001.BBS") continue;
                EXPECT_FALSE(fs::exists(fs::symlink_status(dir / link)));
            }
        }
    }
}

TEST(SharedDirectory, AReplacedFileKeepsItsModeAFirstOneFollowsTheUmask) {
    const mode_t saved = ::umask(022);
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.what);
        ScratchDir dir;
        writer.write(dir / "QUILLARD.CLR");
        EXPECT_EQ(ModeOf(dir / "QUILLARD.CLR"), 0644u);
        ::chmod((dir / "QUILLARD.CLR").c_str(), 0640);
        writer.write(dir / "QUILLARD.CLR");
        EXPECT_EQ(ModeOf(dir / "QUILLARD.CLR"), 0640u);
        // A set-id bit on the old file is never carried to the new one.
        ::chmod((dir / "QUILLARD.CLR").c_str(), 04660);
        writer.write(dir / "QUILLARD.CLR");
        EXPECT_EQ(ModeOf(dir / "QUILLARD.CLR"), 0660u);
    }
    ::umask(saved);
}

// The listing's replacement, as ReplaceListing drives it.
void ReplaceWith(const std::string& temp, const std::string& listing, const char* bytes) {
    dos::RecordFile file = dos::RecordFile::Create(temp, 4);
    file.Write(bytes);
    dos::CommitReplacement(file, listing);
}

TEST(SharedDirectory, TheRenamePutsTheWrittenFileInTheListingsPlaceWithItsMode) {
    const mode_t saved = ::umask(022);
    {
        ScratchDir dir;
        Victim victim;
        dir.Write("QUILLARD.BBS", "OLD1");
        ::chmod((dir / "QUILLARD.BBS").c_str(), 0640);
        fs::create_symlink(victim.path, dir / "temporv2.dat");
        fs::create_symlink(victim.path, dir / "TEMPORV2.DAT");
        ReplaceWith(dir / "temporv2.dat", dir / "QUILLARD.BBS", "NEW1");
        EXPECT_EQ(victim.Bytes(), "ssh-ed25519 AAAA owner\n");
        EXPECT_TRUE(IsRegular(dir / "QUILLARD.BBS"));
        EXPECT_EQ(dir.Read("QUILLARD.BBS"), "NEW1");
        EXPECT_EQ(ModeOf(dir / "QUILLARD.BBS"), 0640u);
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "temporv2.dat")));
    }
    {
        // No listing, a link under another spelling of its name: the new listing is a regular
        // file under the name as spelled, with the umask's mode, and the link is gone.
        ScratchDir dir;
        Victim victim;
        fs::create_symlink(victim.path, dir / "quillard.bbs");
        ReplaceWith(dir / "temporv.dat", dir / "QUILLARD.BBS", "NEW1");
        EXPECT_EQ(victim.Bytes(), "ssh-ed25519 AAAA owner\n");
        EXPECT_TRUE(IsRegular(dir / "QUILLARD.BBS"));
        EXPECT_EQ(ModeOf(dir / "QUILLARD.BBS"), 0644u);
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "quillard.bbs")));
    }
    ::umask(saved);
}

TEST(SharedDirectory, AWholeTextReplacementKeepsThePagesMode) {
    const mode_t saved = ::umask(022);
    ScratchDir dir;
    dir.Write("list.html", "old");
    ::chmod((dir / "list.html").c_str(), 0640);
    {
        dos::TextReplacement page(dir / "LIST.HTML");
        page.Writer().Write("new");
        page.Commit();
    }
    EXPECT_EQ(dir.Read("list.html"), "new");
    EXPECT_EQ(ModeOf(dir / "list.html"), 0640u);
    ::umask(saved);
}

TEST(SharedDirectory, ATemporaryFileTakenOverWhileWrittenIsNeverRenamed) {
    ScratchDir dir;
    Victim victim;
    dir.Write("QUILLARD.BBS", "OLD1");
    dos::RecordFile file = dos::RecordFile::Create(dir / "temporv.dat", 4);
    file.Write("NEW1");
    // Another user swaps the name for a link while the file is being written.
    fs::remove(dir / "temporv.dat");
    fs::create_symlink(victim.path, dir / "temporv.dat");
    EXPECT_EQ(RunTimeErrorOf([&] { dos::CommitReplacement(file, dir / "QUILLARD.BBS"); }),
              dos::kAccessDenied);
    EXPECT_TRUE(IsRegular(dir / "QUILLARD.BBS"));
    EXPECT_EQ(dir.Read("QUILLARD.BBS"), "OLD1");
    EXPECT_EQ(victim.Bytes(), "ssh-ed25519 AAAA owner\n");
}

TEST(SharedDirectory, ALogAppendedToThroughALinkIsAnError) {
    ScratchDir dir;
    Victim victim;
    fs::create_symlink(victim.path, dir / "QUILL001.ERR");
    fs::create_symlink(victim.home / "made-by-link", dir / "QUILL001.LOG");
    EXPECT_EQ(RunTimeErrorOf([&] { dos::TextWriter::TryAppend(dir / "QUILL001.ERR"); }),
              dos::kAccessDenied);
    EXPECT_EQ(RunTimeErrorOf([&] { dos::TextWriter::TryAppend(dir / "quill001.log"); }),
              dos::kAccessDenied);
    EXPECT_EQ(RunTimeErrorOf([&] { dos::RecordFile::OpenUpdate(dir / "QUILL001.ERR", 1); }),
              dos::kAccessDenied);
    EXPECT_EQ(victim.Bytes(), "ssh-ed25519 AAAA owner\n");
    EXPECT_FALSE(fs::exists(victim.home / "made-by-link"));
    // No log at all is not an error: it is made with its header.
    EXPECT_FALSE(dos::TextWriter::TryAppend(dir / "QUILL002.ERR"));
}

TEST(SharedDirectory, ALogIsAppendedToOnlyWhenItIsARegularFileOfOneName) {
    ScratchDir dir;
    ASSERT_EQ(::mkfifo((dir / "QUILL001.ERR").c_str(), 0660), 0);
    dir.Write("QUILL002.ERR", "Error Log\r\n");
    fs::create_hard_link(dir / "QUILL002.ERR", dir / "elsewhere");
    // Neither blocks: a FIFO nobody reads would hold the end of a call for good.
    EXPECT_EQ(RunTimeErrorOf([&] { dos::TextWriter::TryAppend(dir / "QUILL001.ERR"); }),
              dos::kAccessDenied);
    EXPECT_EQ(RunTimeErrorOf([&] { dos::TextWriter::TryAppend(dir / "QUILL002.ERR"); }),
              dos::kAccessDenied);
    EXPECT_EQ(dir.Read("elsewhere"), "Error Log\r\n");
    // The sysop reads why on the local screen: a FIFO is no permission problem.
    for (const char* name : {"QUILL001.ERR", "QUILL002.ERR"}) {
        try {
            dos::TextWriter::TryAppend(dir / name);
            ADD_FAILURE() << name;
        } catch (const dos::RunTimeError& e) {
            EXPECT_EQ(e.Reason(), "not a regular file with one name") << name;
        }
    }
}

TEST(SharedDirectory, TheLockIsNeverOpenedThroughALink) {
    for (const char* name : {"QUILLARD.LCK", "quillard.lck"}) {
        SCOPED_TRACE(name);
        ScratchDir dir;
        Victim victim;
        fs::create_symlink(victim.path, dir / name);
        {
            std::optional<dos::FileLock> lock =
                dos::FileLock::Acquire(dir / "QUILLARD.LCK", std::chrono::milliseconds(100));
            EXPECT_TRUE(lock);
        }
        EXPECT_EQ(victim.Bytes(), "ssh-ed25519 AAAA owner\n");
        EXPECT_FALSE(IsLink(dir / name));
    }
}

TEST(SharedDirectory, OnlyAFileMadeInThisCallIsFoundForSending) {
    const auto since = std::chrono::system_clock::now();
    ScratchDir dir;
    Victim victim;
    struct Case {
        const char* what;
        std::function<void()> plant;
        bool found;
    };
    const Case cases[] = {
        {"made now in other capitals", [&] { dir.Write("BBSLIST.zip", "PK"); }, true},
        {"a link", [&] { fs::create_symlink(victim.path, dir / "BBSLIST.ZIP"); }, false},
        {"a second name of an older file",
         [&] { fs::create_hard_link(victim.path, dir / "BBSLIST.ZIP"); }, false},
        {"an older file",
         [&] {
             dir.Write("BBSLIST.ZIP", "PK");
             const utimbuf old{1000000000, 1000000000};
             ::utime((dir / "BBSLIST.ZIP").c_str(), &old);
         },
         false},
        {"nothing", [] {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dos::DeleteWithVariants(dir / "BBSLIST.ZIP");
        c.plant();
        EXPECT_EQ(dos::FindFileMadeSince(dir / "BBSLIST.ZIP", since).has_value(), c.found);
    }
    EXPECT_EQ(victim.Bytes(), "ssh-ed25519 AAAA owner\n");
}

// The lookup that every open, delete and rename goes through.
TEST(SharedDirectory, NameLookupAndRemovalOfVariants) {
    struct Case {
        std::vector<std::string> files;
        std::string asked;
        std::string found;
    };
    const Case cases[] = {
        {{}, "QUILLARD.BBS", "QUILLARD.BBS"},
        {{"quillard.bbs"}, "QUILLARD.BBS", "quillard.bbs"},
        {{"quillard.bbs", "QUILLARD.BBS"}, "QUILLARD.BBS", "QUILLARD.BBS"},
        {{"quillard.bbs", "Quillard.Bbs", "QUILLARD.bbs"}, "QUILLARD.BBs", "QUILLARD.bbs"},
        // Only a to z fold: a name that differs in any other byte is another name.
        {{"QUILLARD.BB\x81"}, "QUILLARD.BB\x9a", "QUILLARD.BB\x9a"},
        {{"QUILLARD.BBS1"}, "QUILLARD.BBS", "QUILLARD.BBS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        ScratchDir dir;
        for (const std::string& file : c.files) dir.Write(file, "x");
        EXPECT_EQ(dos::ResolveName(dir / c.asked), dir / c.found);
        // Backslashes are the DOS separator.
        std::string dos = dir / c.asked;
        std::replace(dos.begin(), dos.end(), '/', '\\');
        EXPECT_EQ(dos::ResolveName(dos), dir / c.found);
        int matching = 0;
        for (const std::string& file : c.files) {
            matching +=
                file.size() == c.asked.size() && strcasecmp(file.c_str(), c.asked.c_str()) == 0;
        }
        EXPECT_EQ(dos::DeleteWithVariants(dir / c.asked), matching);
        EXPECT_EQ(static_cast<std::size_t>(
                      std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator())),
                  c.files.size() - static_cast<std::size_t>(matching));
    }
    // A directory under the name is left alone.
    ScratchDir dir;
    fs::create_directory(dir / "BBSLIST.ZIP");
    EXPECT_EQ(dos::DeleteWithVariants(dir / "bbslist.zip"), 0);
    EXPECT_TRUE(fs::is_directory(dir / "BBSLIST.ZIP"));
}

} // namespace
